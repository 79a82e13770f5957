// The audio decoder's benchmark program: synthesises beacon recordings,
// decodes them, and sweeps the SNR for one condition, scoring our decoder
// and multimon-ng on the same files. bench/audio drives it.
//
//   audio_bench synth OUT [options]     write a recording (and OUT.frames)
//   audio_bench decode FILE [--signs] [--iq] [--pitch HZ] [--wpm N]
//     --signs: a line a sign (its time, pitch, speed, SNR, confidence and,
//     for a frame's digit, the most likely reading)
//   audio_bench sweep CONDITION [--frames N] [--repeats N] [--no-multimon] [--work DIR] [--at SNR,SNR,...] [--bar P] [--frame-bar P] [--keep]
//     prints a summary line, then the calibration of the digits', fields' and
//     frames' confidences pooled over the points
//   audio_bench noise SECONDS [--rate HZ]
//   audio_bench score FILE FRAMES [--no-multimon]   (FRAMES: a line "... QIRE xx xx ..." per frame sent)
#include "qire/audio/recording_reader.h"
#include "qire/morse/cw_decoder.h"
#include "qire/reception/receiver.h"
#include "qire/synth/beacon_pass.h"
#include "qire/synth/beacon_synth.h"
#include "qire/synth/recording_writer.h"
#include "qire/test/calibration.h"
#include "qire/test/frame_score.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace qire;

namespace {

// The command line after the command word. Values stay as text until a command asks for them, and
// no command checks for keys it doesn't know, so a misspelt option is silently ignored.
struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    bool Has(const std::string& key) const { return options.count(key) > 0; }
    // The fallback serves only an absent option. Text that is present goes through atof, so a
    // value that is not a number reads as 0.
    double Number(const std::string& key, double fallback) const
    {
        const auto it = options.find(key);
        return it == options.end() ? fallback : std::atof(it->second.c_str());
    }
    std::string Text(const std::string& key, const std::string& fallback) const
    {
        const auto it = options.find(key);
        return it == options.end() ? fallback : it->second;
    }
};

// Splits the arguments into options and positional words. An option takes the next word as its
// value unless it is last, another option follows, or it is one of the four named here. So "--snr
// -6" stores "-6", since a single dash starts no option, while "--signs a.wav" stores "1" and
// leaves a.wav positional. A new option without a value belongs in that list if a file name may
// follow it. A repeated option keeps its last value.
Args Parse(int argc, char** argv)
{
    // argv[0] is the program and argv[1] the command, which main() reads itself.
    Args args;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) == 0) {
            const bool flag = i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0 ||
                              a == "--signs" || a == "--iq" || a == "--no-multimon" || a == "--no-extras";
            args.options[a.substr(2)] = flag ? "1" : argv[++i];
        } else {
            args.positional.push_back(a);
        }
    }
    return args;
}

// Names match exactly, in lower case; anything else, "wav" included, gives 16-bit WAV.
synth::FileKind KindOf(const std::string& name)
{
    if (name == "flac") return synth::FileKind::Flac;
    if (name == "ogg") return synth::FileKind::OggVorbis;
    if (name == "opus") return synth::FileKind::OggOpus;
    if (name == "mp3") return synth::FileKind::Mp3;
    if (name == "float") return synth::FileKind::WavFloat;
    return synth::FileKind::Wav16;
}

// The signs, and their texts joined in order. An error can stand beside signs: a recording that
// breaks off keeps what was decoded before the break.
struct Decoded {
    std::string text;
    std::vector<morse::DecodedSign> signs;
    audio::ReadError error = audio::ReadError::None;
};

// Runs one recording through the bare CwDecoder, without the receiver around it, so that a caller
// gets the single signs with their confidences and can choose the settings.
Decoded DecodeFile(const std::string& path, const morse::DecoderSettings& settings)
{
    Decoded result;
    // The reader resamples to the rate the decoder is set up for; were the two to differ, pitch
    // and speed would be measured wrongly.
    audio::RecordingReader reader(settings.WorkingRate);
    result.error = reader.Open(path, settings.IQ ? audio::ChannelUse::IQ : audio::ChannelUse::Mixed);
    if (result.error != audio::ReadError::None)
        return result;
    morse::CwDecoder decoder(settings);
    std::vector<std::complex<float>> block(4096);
    // Read returns 0 only after the last sample, and may fill less than a block just before, so
    // only the first n samples are passed on.
    while (const std::size_t n = reader.Read(block))
        decoder.Process(std::span(block.data(), n), result.signs);
    // Must follow the last Process, since the decoder learns only here that no more samples come.
    decoder.Finish(result.signs);
    // Error() tells whether the end was clean only once Read has returned 0, so it is asked after
    // the loop.
    result.error = reader.Error();
    for (const auto& s : result.signs)
        result.text += s.Text;
    return result;
}

// A recording through the receiver, as qire-decode reads it (other
// stations' decoders included): its text.
std::string ReceiveFile(const std::string& path)
{
    audio::RecordingReader reader(audio::WorkingRate);
    if (reader.Open(path) != audio::ReadError::None)
        return {};
    // The receiver hands over its text through the second callback, piece by piece. The frame
    // callback does nothing, because scoring works on text. The text must outlive the receiver,
    // which holds a reference to it.
    std::string text;
    reception::Receiver receiver({}, [](const Frame&, const HeardAt&) {}, [&](std::string_view t) { text += t; });
    std::vector<std::complex<float>> block(4096);
    while (const std::size_t n = reader.Read(block))
        receiver.Process(std::span(block.data(), n));
    receiver.Finish();
    return text;
}

// multimon-ng reads raw 16-bit mono at 22050 Hz: our reader resamples.
std::string MultimonText(const std::string& path, const std::string& work)
{
    // The name is the same for each recording, so two runs at the same time need different work
    // folders.
    const std::string raw = work + "/multimon.raw";
    {
        audio::RecordingReader reader(22050);
        if (reader.Open(path) != audio::ReadError::None)
            return {};
        // The stream lives in this inner block so that it is flushed and closed before the command
        // below reads the file.
        std::ofstream out(raw, std::ios::binary);
        std::vector<std::complex<float>> block(8192);
        std::vector<std::int16_t> pcm(block.size());
        // Clamping comes before the conversion: a loud sample of 1.2 would otherwise become 39320,
        // beyond what 16 bits hold, where 1.0 becomes 32767. Each sample takes two bytes, hence n
        // * 2.
        while (const std::size_t n = reader.Read(block)) {
            for (std::size_t i = 0; i < n; ++i)
                pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(block[i].real(), -1.0f, 1.0f) * 32767.0f));
            out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(n * 2));
        }
    }
    const std::string command = "multimon-ng -q -c -a MORSE_CW -t raw " + raw + " 2>/dev/null";
    std::string text;
    // If the pipe cannot be opened the text stays empty, which then scores as nothing received.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            std::string line = buffer;
            // Cuts the ten characters of the "MORSE_CW: " prefix, so that only the decoded text is
            // left to score.
            if (line.rfind("MORSE_CW: ", 0) == 0)
                line = line.substr(10);
            text += line;
        }
        pclose(pipe);
    }
    std::remove(raw.c_str());
    return text;
}

// The defaults give a steady 22 WPM tone at 700 Hz in noise at 0 dB SNR; --clean leaves the noise
// out.
synth::ToneSettings ToneFrom(const Args& args)
{
    synth::ToneSettings tone;
    tone.Wpm = args.Number("wpm", 22);
    tone.PitchHz = args.Number("pitch", 700);
    tone.SampleRate = static_cast<int>(args.Number("rate", 8000));
    tone.SnrDb = args.Number("snr", 0);
    tone.Noise = !args.Has("clean");
    tone.DriftHz = args.Number("drift", 0);
    tone.DriftMaxRateHzPerS = args.Number("drift-rate", 0);
    tone.FadeDepthDb = args.Number("fade", 0);
    tone.FadeRateHz = args.Number("fade-rate", 0.1);
    tone.IQ = args.Has("iq");
    tone.Seed = static_cast<std::uint64_t>(args.Number("seed", 1));
    return tone;
}

// Writes the recording and, beside it, the text that was sent, which the score command can read as
// its FRAMES file. Like the other commands it returns 2 for a missing argument and 1 when a file
// fails.
int Synth(const Args& args)
{
    if (args.positional.empty())
        return 2;
    const std::string out = args.positional[0];
    // --pass-seed picks the frames and --seed the noise. Without --pass-seed both follow --seed,
    // so giving it keeps the frames the same while the noise varies.
    const auto pass = synth::RandomPass(static_cast<std::uint64_t>(args.Number("pass-seed", args.Number("seed", 1))),
                                        static_cast<int>(args.Number("frames", 4)), !args.Has("no-extras"));
    const synth::ToneSettings tone = ToneFrom(args);
    synth::BeaconSynth beacon(pass.Text, tone);
    if (!synth::WriteRecording(out, beacon, tone.SampleRate, KindOf(args.Text("kind", "wav")),
                               args.Number("quality", 0.4))) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    std::ofstream(out + ".frames") << pass.Text;
    return 0;
}

// Pitch and speed are set only when given; otherwise the decoder's own defaults stay.
morse::DecoderSettings DecoderFrom(const Args& args)
{
    morse::DecoderSettings settings;
    settings.WorkingRate = audio::WorkingRate;
    settings.IQ = args.Has("iq");
    if (args.Has("pitch"))
        settings.PitchHz = args.Number("pitch", 0);
    if (args.Has("wpm"))
        settings.Wpm = args.Number("wpm", 0);
    // --bar sets both bars, and --frame-bar is read after it so that it can override the frame's
    // alone: "--bar 0.9 --frame-bar 0.7" gives 0.9 for signs and 0.7 for frames. In the other
    // order --bar would undo it.
    if (args.Has("bar"))
        settings.ConfidenceBar = settings.FrameConfidenceBar = args.Number("bar", settings.FrameConfidenceBar);
    if (args.Has("frame-bar"))
        settings.FrameConfidenceBar = args.Number("frame-bar", settings.FrameConfidenceBar);
    return settings;
}

int Decode(const Args& args)
{
    if (args.positional.empty())
        return 2;
    const Decoded d = DecodeFile(args.positional[0], DecoderFrom(args));
    // An error counts as failure only when nothing was decoded. A truncated recording with some
    // signs is printed and returns 0.
    if (d.error != audio::ReadError::None && d.signs.empty()) {
        std::fprintf(stderr, "%s: %s\n", args.positional[0].c_str(), audio::ReadErrorKey(d.error));
        return 1;
    }
    if (args.Has("signs")) {
        // The line break between texts is a sign too and is shown as \n, so that each sign keeps
        // to one line. A sign without a likely reading shows "-".
        for (const auto& s : d.signs)
            std::printf("%-2s %9.3f %9.3f %7.1f Hz %5.1f WPM %6.1f dB %.6f %c\n", s.Text == "\n" ? "\\n" : s.Text.c_str(),
                        s.StartSeconds, s.EndSeconds, s.PitchHz, s.Wpm, s.SnrDb, s.Confidence, s.Likely ? s.Likely : '-');
    } else {
        std::fputs(d.text.c_str(), stdout);
    }
    return 0;
}

// Scores a recording made elsewhere (another keyer, impairments of real
// reception) against the frames it holds: ours and multimon-ng's.
int Score(const Args& args)
{
    if (args.positional.size() < 2)
        return 2;
    std::vector<synth::FrameBytes> sent;
    std::ifstream list(args.positional[1]);
    for (std::string line; std::getline(list, line);) {
        // Lines without "QIRE " are skipped. In the others the bytes start five characters on and
        // stand three apart, two hex digits and a space: "QIRE 89 CF" is read at offsets 5 and 8.
        // Such a line must hold all the bytes of a frame, or substr or stoi throws.
        const std::size_t at = line.find("QIRE ");
        if (at == std::string::npos)
            continue;
        synth::FrameBytes bytes{};
        std::size_t pos = at + 5;
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(std::stoi(line.substr(pos, 2), nullptr, 16));
            pos += 3;
        }
        sent.push_back(bytes);
    }
    const std::string& path = args.positional[0];
    const test::FrameScore ours = test::ScoreText(ReceiveFile(path), sent);
    std::printf("sent=%d ours=%d ours_wrong=%d ours_partial=%d ours_partial_wrong=%d", ours.Sent, ours.Whole,
                ours.Wrong, ours.Partial, ours.PartialWrong);
    if (!args.Has("no-multimon")) {
        // A folder of its own beside the recording, removed afterwards with everything in it.
        const std::string work = path + ".work";
        std::filesystem::create_directories(work);
        const test::FrameScore theirs = test::ScoreText(MultimonText(path, work), sent);
        std::filesystem::remove_all(work);
        std::printf(" multimon=%d multimon_wrong=%d", theirs.Whole, theirs.Wrong);
    }
    std::printf("\n");
    return 0;
}

// What a sweep holds fixed while the SNR changes. ConditionNamed fills it by position, so the
// order of the fields matters: drift-qsb is 22 WPM, 16000 Hz, 300 Hz of drift at up to 3 Hz/s and
// a 10 dB fade.
struct Condition {
    double wpm = 22;
    int rate = 16000;
    double drift = 0;
    double driftRate = 0;
    double fade = 0;
};

std::optional<Condition> ConditionNamed(const std::string& name)
{
    if (name == "steady22") return Condition{};
    if (name == "drift-qsb") return Condition{22, 16000, 300, 3, 10};
    if (name == "wpm14") return Condition{14, 16000, 0, 0, 0};
    if (name == "wpm32") return Condition{32, 16000, 0, 0, 0};
    if (name == "rate8k") return Condition{22, 8000, 0, 0, 0};
    if (name == "rate48k") return Condition{22, 48000, 0, 0, 0};
    return std::nullopt;
}

// The scores at one SNR. Ours and best are summed over the passes and compare like with like;
// theirs comes from a single pass.
struct Point {
    test::FrameScore ours;
    test::FrameScore best;  // our most likely reading, every sign shown however unsure
    test::FrameScore theirs;
    bool theirsRun = false;
    int passes = 0;  // of ours, each of `frames` frames, pooled
};

// Sums the counts, so that a share taken afterwards weighs each frame alike, whichever pass it
// came from. A new count in FrameScore has to be added here to be pooled.
void Add(test::FrameScore& into, const test::FrameScore& s)
{
    into.Sent += s.Sent;
    into.Whole += s.Whole;
    into.Wrong += s.Wrong;
    into.Partial += s.Partial;
    into.PartialWrong += s.PartialWrong;
    into.Garbled += s.Garbled;
    into.FieldsRight += s.FieldsRight;
    into.FieldsWrong += s.FieldsWrong;
}

int Sweep(const Args& args)
{
    if (args.positional.empty())
        return 2;
    const std::string name = args.positional[0];
    const auto condition = ConditionNamed(name);
    if (!condition) {
        std::fprintf(stderr, "unknown condition %s\n", name.c_str());
        return 2;
    }
    const int frames = static_cast<int>(args.Number("frames", 24));
    const bool multimon = !args.Has("no-multimon");
    const std::string work = args.Text("work", "/tmp");
    // The error code keeps create_directories from throwing; a folder that can't be used shows up
    // when the recording is written.
    std::error_code made;
    std::filesystem::create_directories(work, made);
    const double top = args.Number("from", 10);
    const double bottom = args.Number("to", -16);
    // Keyed by SNR in ascending order, which the search for the 90 % points relies on. A map also
    // keeps references to its points valid while others are added, as run returns one. Lookups
    // need the exact same double, which whole dB steps give.
    std::map<double, Point> points;
    test::Calibration calibration;  // pooled over the sweep's points
    double worst = 0.0;             // the largest share of wrong "ok" frames of one pass

    // Decodes one pass at `snr` (the n-th there: each its own frames and
    // noise) and adds its scores to the point's.
    auto run = [&](double snr, bool ours, bool theirs) -> Point& {
        Point& p = points[snr];
        // Moves the seeds on for each further pass of ours: at 10 dB the frames' seed is 1100,
        // then 101100, then 201100. A run for multimon-ng alone adds nothing, so it gets the very
        // recording our first pass had. The condition is not part of the seed, so all conditions
        // send the same frames at a given SNR.
        const std::uint64_t again = 100000u * static_cast<std::uint64_t>(ours ? p.passes : 0);
        const auto pass =
            synth::RandomPass(static_cast<std::uint64_t>(1000 + std::lround(snr * 10)) + again, frames, true);
        synth::ToneSettings tone;
        tone.Wpm = condition->wpm;
        tone.SampleRate = condition->rate;
        tone.SnrDb = snr;
        tone.PitchHz = 650 + 10 * std::lround(snr);  // a different tone at each point
        tone.DriftHz = condition->drift;
        tone.DriftMaxRateHzPerS = condition->driftRate;
        tone.FadeDepthDb = condition->fade;
        tone.Seed = static_cast<std::uint64_t>(5000 + std::lround(snr * 10)) + again;
        const std::string path = work + "/" + name + ".wav";
        synth::BeaconSynth beacon(pass.Text, tone);
        if (!synth::WriteRecording(path, beacon, tone.SampleRate, synth::FileKind::Wav16)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(1);
        }
        if (ours) {
            const morse::DecoderSettings settings = DecoderFrom(args);
            const Decoded decoded = DecodeFile(path, settings);
            const test::FrameScore score = test::ScoreText(decoded.text, pass.Frames);
            // 1.2 / WPM is the length of a dot in seconds, by the usual PARIS count: about 0.055 s
            // at 22 WPM. With the lead time it places the sent frames in time, to be matched with
            // the signs.
            calibration.Add(decoded.signs, test::SentFrames(pass, tone.LeadSeconds, 1.2 / tone.Wpm));
            // What the confidence bars cost: the same recording with every
            // sign shown. Where every frame came out whole it is the same.
            test::FrameScore best = score;
            // The second decoding costs as much as the first, so it is run only when a frame is
            // missing.
            if (score.Whole < score.Sent) {
                morse::DecoderSettings unbarred = settings;
                unbarred.ConfidenceBar = unbarred.FrameConfidenceBar = 0.0;
                best = test::ScoreText(DecodeFile(path, unbarred).text, pass.Frames);
            }
            Add(p.ours, score);
            Add(p.best, best);
            ++p.passes;
            // With --frames 0 nothing is sent, and the share would divide by zero.
            if (score.Sent > 0)
                worst = std::max(worst, static_cast<double>(score.Wrong) / score.Sent);
            // Progress goes to stderr; stdout carries only the summary and the calibration table.
            std::fprintf(stderr, "%s %+5.1f dB (pass %d): ours %2d/%d whole %d wrong, %d partial %d partial wrong, "
                         "fields %d/%d right %d wrong (most likely reading right %d)",
                         name.c_str(), snr, p.passes, score.Whole, frames, score.Wrong, score.Partial,
                         score.PartialWrong, score.FieldsRight, 11 * score.Sent, score.FieldsWrong, best.Whole);
        } else {
            std::fprintf(stderr, "%s %+5.1f dB:", name.c_str(), snr);
        }
        if (theirs) {
            // Assigned, not added: the sweep asks for multimon-ng at most once for a point.
            p.theirs = test::ScoreText(MultimonText(path, work), pass.Frames);
            p.theirsRun = true;
        }
        if (args.Has("keep")) {
            // The recording and its frames stay, for a look at what went wrong.
            char kept[64];
            // The first pass at 4 dB is kept as steady22_+4.0, the second as steady22_+4.0_2, so
            // that repeats don't overwrite one another.
            if (p.passes > 1)
                std::snprintf(kept, sizeof kept, "/%s_%+.1f_%d", name.c_str(), snr, p.passes);
            else
                std::snprintf(kept, sizeof kept, "/%s_%+.1f", name.c_str(), snr);
            std::filesystem::rename(path, work + kept + ".wav");
            std::ofstream framesOut(work + kept + ".frames");
            framesOut << pass.Text;
        } else {
            std::remove(path.c_str());
        }
        if (theirs)
            std::fprintf(stderr, ", multimon-ng %2d whole %d wrong", p.theirs.Whole, p.theirs.Wrong);
        std::fprintf(stderr, "\n");
        return p;
    };

    // Given points only (ours), for comparing changes quickly.
    if (args.Has("at")) {
        std::string list = args.Text("at", "");
        int whole = 0, wrong = 0, sent = 0, best = 0, partial = 0, partialWrong = 0, fieldsRight = 0, fieldsWrong = 0;
        for (std::size_t from = 0; from < list.size();) {
            // Without another comma, find gives npos and min turns it into the end of the list.
            // For "4,2.5" the pieces are 0 to 1 and 2 to 5; then from is 6 and the loop ends.
            const std::size_t comma = std::min(list.find(',', from), list.size());
            const Point& p = run(std::atof(list.substr(from, comma - from).c_str()), true, false);
            whole += p.ours.Whole;
            wrong += p.ours.Wrong;
            partial += p.ours.Partial;
            partialWrong += p.ours.PartialWrong;
            sent += p.ours.Sent;
            best += p.best.Whole;
            fieldsRight += p.ours.FieldsRight;
            fieldsWrong += p.ours.FieldsWrong;
            from = comma + 1;
        }
        std::printf("%s points=%s whole=%d wrong=%d partial=%d partial_wrong=%d sent=%d best=%d fields_right=%d "
                    "fields_wrong=%d fields_sent=%d\n%s", name.c_str(), list.c_str(), whole, wrong, partial,
                    partialWrong, sent, best, fieldsRight, fieldsWrong, 11 * sent, calibration.Table().c_str());
        return 0;
    }
    // 2 dB steps down from the top until both have failed twice in a row.
    int oursFailed = 0, theirsFailed = multimon ? 0 : 2;
    // The small margin keeps the bottom point when repeated subtraction lands a hair below it.
    // From 10 to -16 there are at most 14 points.
    for (double snr = top; snr >= bottom - 1e-9 && (oursFailed < 2 || theirsFailed < 2); snr -= 2.0) {
        Point& p = run(snr, oursFailed < 2, theirsFailed < 2);
        // Once ours has failed twice it is no longer run, so its Whole stays 0 and the count only
        // grows: it can't start again lower down while multimon-ng goes on.
        oursFailed = p.ours.Whole == 0 ? oursFailed + 1 : 0;
        if (p.theirsRun)
            theirsFailed = p.theirs.Whole == 0 ? theirsFailed + 1 : 0;
    }
    enum class Reading { Ours, Best, Theirs, Fields };
    // Walks down from the highest SNR and stops at the first point under 90 %, so a lucky result
    // below a bad one doesn't count. With 24 frames a point, 22 whole pass (220 against 216) and
    // 21 don't. Fields are counted the same way, eleven to a frame: 238 of 264 pass. Whole-number
    // arithmetic avoids rounding at the limit. The result is empty when the topmost point already
    // fails.
    auto ninety = [&](Reading reading) -> std::optional<double> {
        // The lowest SNR from which every point above has 90 % of frames whole.
        std::optional<double> lowest;
        for (auto it = points.rbegin(); it != points.rend(); ++it) {
            const auto& s = reading == Reading::Best ? it->second.best
                            : reading == Reading::Theirs ? it->second.theirs
                                                         : it->second.ours;
            // A point where this reading was not taken says nothing either way.
            if (reading == Reading::Theirs ? !it->second.theirsRun : s.Sent == 0)
                continue;
            // Fields: those shown with their right value, of all sent.
            if (reading == Reading::Fields ? s.FieldsRight * 10 < s.Sent * 11 * 9 : s.Whole * 10 < s.Sent * 9)
                break;
            lowest = it->first;
        }
        return lowest;
    };
    // 1 dB steps around each 90 % point.
    for (Reading reading : {Reading::Ours, Reading::Best, Reading::Fields, Reading::Theirs}) {
        // Theirs has to stay last in the list: its run creates a point without a reading of ours,
        // and the count test below would then keep ours from being taken there.
        const bool ours = reading != Reading::Theirs;
        if (!ours && !multimon)
            continue;
        // The sweep left a gap of 2 dB: if 2 dB passes and 0 dB fails, 1 dB is still open and is
        // measured now.
        const auto at = ninety(reading);
        if (at && *at - 1.0 >= bottom && !points.count(*at - 1.0))
            run(*at - 1.0, ours, !ours);
        else if (at && points.count(*at - 1.0) && !ours && !points[*at - 1.0].theirsRun)
            run(*at - 1.0, false, true);
    }
    // One pass of 100 frames decides a point only to a few frames: a fluke
    // of three in a hundred at the point below the 90 % point (or at it)
    // moves it by a dB. Both are decoded on `repeats` more passes each,
    // their frames pooled, and again where that moved the point.
    const int repeats = static_cast<int>(args.Number("repeats", 0));
    for (int round = 0; round < 4 && repeats > 0; ++round) {
        // Asked anew each round, since the pooled passes may have moved the point. With --repeats
        // 2 and 24 frames it is judged on 72 frames, of which 65 must be whole. The rounds end
        // when both points have their passes, or after four if the point keeps moving.
        const auto at = ninety(Reading::Ours);
        if (!at)
            break;
        bool more = false;
        for (const double snr : {*at, *at - 1.0}) {
            if (snr < bottom - 1e-9)
                continue;
            while (points[snr].passes < 1 + repeats) {
                run(snr, true, false);
                more = true;
            }
        }
        if (!more)
            break;
    }
    int sent = 0, wrong = 0, shownOk = 0, partial = 0, partialWrong = 0, fieldsWrong = 0, fieldsShown = 0;
    for (const auto& [snr, p] : points) {
        sent += p.ours.Sent;
        wrong += p.ours.Wrong;
        // Frames shown as whole, right or wrong: what a user would have taken for good.
        shownOk += p.ours.Whole + p.ours.Wrong;
        partial += p.ours.Partial;
        partialWrong += p.ours.PartialWrong;
        fieldsWrong += p.ours.FieldsWrong;
        fieldsShown += p.ours.FieldsRight + p.ours.FieldsWrong;
    }
    // Taken again here because the repeated passes can shift the 90 % points.
    const auto ours90 = ninety(Reading::Ours);
    const auto best90 = ninety(Reading::Best);
    const auto fields90 = ninety(Reading::Fields);
    const auto theirs90 = multimon ? ninety(Reading::Theirs) : std::nullopt;
    std::printf("%s ours90=%s wrong=%d/%d shown_ok=%d worst_point_wrong=%.3f partial=%d partial_wrong=%d multimon90=%s "
                "best90=%s fields90=%s fields_wrong=%d/%d\n%s",
                name.c_str(), ours90 ? std::to_string(*ours90).c_str() : "none", wrong, sent, shownOk, worst, partial,
                partialWrong,
                theirs90 ? std::to_string(*theirs90).c_str() : "none",
                best90 ? std::to_string(*best90).c_str() : "none",
                fields90 ? std::to_string(*fields90).c_str() : "none", fieldsWrong, fieldsShown,
                calibration.Table().c_str());
    return 0;
}

// Measures false frames: the decoder hears noise alone, and whatever frames it reports were never
// sent.
int Noise(const Args& args)
{
    if (args.positional.empty())
        return 2;
    const double seconds = std::atof(args.positional[0].c_str());
    synth::ToneSettings tone;
    tone.SampleRate = audio::WorkingRate;
    // With an empty text the lead is the whole recording, so it lasts as long as asked.
    tone.LeadSeconds = seconds;
    tone.TailSeconds = 0;
    tone.Seed = static_cast<std::uint64_t>(args.Number("seed", 99));
    synth::BeaconSynth beacon("", tone);
    // The empty Args give the decoder's default settings, whatever options the command line holds.
    morse::CwDecoder decoder(DecoderFrom(Args{}));
    std::vector<morse::DecodedSign> signs;
    std::vector<float> block(audio::WorkingRate);
    std::vector<std::complex<float>> samples(block.size());
    while (const std::size_t n = beacon.Render(block)) {
        for (std::size_t i = 0; i < n; ++i)
            samples[i] = {block[i], 0.0f};
        decoder.Process(std::span(samples.data(), n), signs);
    }
    decoder.Finish(signs);
    std::string text;
    for (const auto& s : signs)
        text += s.Text;
    // The list of sent frames is empty, so the frames found are the sum of the wrong, partly wrong
    // and garbled ones.
    const auto score = test::ScoreText(text, {});
    std::printf("noise %.0f s: %zu signs, %d frames found (%d decoded, %d partial, %d garbled)\n", seconds,
                signs.size(), score.Wrong + score.PartialWrong + score.Garbled, score.Wrong, score.PartialWrong,
                score.Garbled);
    return 0;
}

}  // namespace

// Returns the command's own status: 0 when done, 1 when a file could not be read or written, 2 for
// a command line it can't use.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: audio_bench synth|decode|sweep|noise|score ...\n");
        return 2;
    }
    const std::string command = argv[1];
    const Args args = Parse(argc, argv);
    if (command == "synth") return Synth(args);
    if (command == "decode") return Decode(args);
    if (command == "sweep") return Sweep(args);
    if (command == "score") return Score(args);
    if (command == "noise") return Noise(args);
    std::fprintf(stderr, "unknown command %s\n", command.c_str());
    return 2;
}
