// The audio decoder on small synthesised passes: frames found whole at the
// speeds, pitches, rates and drifts it promises; pitch, speed and timing of
// each sign measured; and nothing wrong, nothing from noise.
#include "qire/morse/cw_decoder.h"
#include "qire/morse/morse_alphabet.h"
#include "qire/synth/beacon_pass.h"
#include "qire/synth/beacon_synth.h"
#include "qire/test/audio_decoding.h"
#include "qire/test/frame_score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using qire::morse::CwDecoder;
using qire::morse::DecodedSign;
using qire::morse::DecoderSettings;
using qire::synth::ToneSettings;
using qire::test::FeedSynth;
using qire::test::TextOf;
using qire::test::WorkingDecoderSettings;

// The signs of `text` as the synthesiser keys it with `tone`, through a
// decoder at the working rate, finished.
std::vector<DecodedSign> DecodedSynth(const std::string& text, const ToneSettings& tone)
{
    qire::synth::BeaconSynth beacon(text, tone);
    CwDecoder decoder(WorkingDecoderSettings());
    std::vector<DecodedSign> signs;
    FeedSynth(beacon, decoder, signs);
    decoder.Finish(signs);
    return signs;
}

struct PassCase {
    const char* name;
    double wpm;
    double pitch;
    double snr;
    double drift = 0;      // Hz over the pass
    double driftRate = 0;  // Hz/s at the steepest
    double fade = 0;       // dB
    bool iq = false;
    int frames = 2;
    bool noise = true;  // false: digital silence between the signs
};

class DecodesPass : public ::testing::TestWithParam<PassCase> {};

// Every frame sent comes out whole; the signs carry the pitch, speed and
// time at which they were sent.
TEST_P(DecodesPass, FramesWholeWithPitchSpeedAndTiming)
{
    const PassCase& c = GetParam();
    const auto pass = qire::synth::RandomPass(42, c.frames, false);
    ToneSettings tone;
    tone.Wpm = c.wpm;
    tone.PitchHz = c.pitch;
    tone.SnrDb = c.snr;
    tone.DriftHz = c.drift;
    tone.DriftMaxRateHzPerS = c.driftRate;
    tone.FadeDepthDb = c.fade;
    tone.IQ = c.iq;
    tone.Noise = c.noise;
    tone.Seed = 5;
    qire::synth::BeaconSynth beacon(pass.Text, tone);
    DecoderSettings settings = WorkingDecoderSettings();
    settings.IQ = c.iq;
    CwDecoder decoder(settings);
    std::vector<DecodedSign> signs;
    FeedSynth(beacon, decoder, signs);
    decoder.Finish(signs);

    const auto score = qire::test::ScoreText(TextOf(signs), pass.Frames);
    EXPECT_EQ(score.Whole, c.frames) << TextOf(signs);
    EXPECT_EQ(score.Wrong, 0);

    // The first sign is the first frame's "D", sent at slot 0.
    ASSERT_FALSE(signs.empty());
    const DecodedSign& d = signs.front();
    EXPECT_EQ(d.Text, "D");
    const double dot = 1.2 / c.wpm;
    EXPECT_NEAR(d.StartSeconds, beacon.SlotStart(0), dot / 2);
    EXPECT_NEAR(d.EndSeconds - d.StartSeconds, 7 * dot, dot / 2);  // -.. is 7 slots long
    for (const DecodedSign& s : signs) {
        const double middle = 0.5 * (s.StartSeconds + s.EndSeconds);
        ASSERT_NEAR(s.PitchHz, beacon.PitchAt(middle), 4.0) << "at " << middle << " s";
        ASSERT_NEAR(s.Wpm, c.wpm, 0.02 * c.wpm);
    }
    if (c.fade == 0 && c.noise) {
        EXPECT_NEAR(d.SnrDb, c.snr, 2.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Passes, DecodesPass,
    ::testing::Values(PassCase{"Steady22WpmAt700Hz", 22, 700, 0},
                      PassCase{"Slow10WpmLowTone", 10, 250, 0, 0, 0, 0, false, 1},
                      PassCase{"Fast40WpmHighTone", 40, 2400, 0, 0, 0, 0, false, 3},
                      PassCase{"WeakSteady", 22, 900, -6},
                      PassCase{"DriftOf1kHzAt20HzPerS", 25, 1200, 0, 1000, 20},
                      PassCase{"DriftAndFading", 22, 800, -2, 300, 3, 10},
                      // A low pass's Doppler on 435 MHz: 2 kHz, 60 Hz/s at its middle.
                      PassCase{"DopplerOf2kHzAt60HzPerS", 22, 1300, 0, 2000, 60, 0, false, 4},
                      PassCase{"IqBelowZero", 22, -1500, 0, 0, 0, 0, true},
                      // No noise to measure: the slots must not be trusted without bound.
                      PassCase{"WithoutAnyNoise", 22, 700, 0, 0, 0, 0, false, 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The working rate is the audio chain's, given in the settings: a decoder
// made without one is refused rather than dividing by zero.
TEST(DecoderRate, RefusedWithoutAWorkingRate)
{
    EXPECT_THROW(CwDecoder{DecoderSettings{}}, std::invalid_argument);
    EXPECT_NO_THROW(CwDecoder{WorkingDecoderSettings()});
}

// Pinning the pitch and the speed decodes the same, and the pinned values
// are the ones reported.
TEST(DecoderPins, PitchAndSpeedPinned)
{
    const auto pass = qire::synth::RandomPass(7, 1, false);
    ToneSettings tone;
    tone.Wpm = 18;
    tone.PitchHz = 1000;
    tone.SnrDb = -3;
    qire::synth::BeaconSynth beacon(pass.Text, tone);
    DecoderSettings settings = WorkingDecoderSettings();
    settings.PitchHz = 1000;
    settings.Wpm = 18;
    CwDecoder decoder(settings);
    std::vector<DecodedSign> signs;
    FeedSynth(beacon, decoder, signs);
    decoder.Finish(signs);
    EXPECT_EQ(qire::test::ScoreText(TextOf(signs), pass.Frames).Whole, 1);
    ASSERT_FALSE(signs.empty());
    EXPECT_EQ(signs.front().PitchHz, 1000.0);
}

struct WordsCase {
    const char* name;
    const char* sent;
    const char* decoded;
    double fadeDb = 0;  // QSB depth, 0.1 Hz, deepest at the start
};

class DecodesWords : public ::testing::TestWithParam<WordsCase> {};

constexpr const char* CallsSent = "VVV VVV\nCQ CQ CQ DE QX0TLM QX0TLM K\n"
                                  "DE QX0TLM QIRE 01 23 45 67 89 AB CD EF 10 32 54 HI HI\n"
                                  "CQ CQ CQ DE QX0TLM QX0TLM K\n"
                                  "DE QX0TLM QIRE 76 98 BA DC FE 00 11 22 33 44 55 HI HI\n";
constexpr const char* CallsDecoded = "VVV VVV CQ CQ CQ DE QX0TLM QX0TLM K\n"
                                     "DE QX0TLM QIRE 01 23 45 67 89 AB CD EF 10 32 54\n"
                                     "HI HI CQ CQ CQ DE QX0TLM QX0TLM K\n"
                                     "DE QX0TLM QIRE 76 98 BA DC FE 00 11 22 33 44 55\nHI HI\n";

// The words around frames are decoded over the whole alphabet and come out
// on lines of their own, so the frame lines stay whole. The recording starts
// with noise, so the first words do not start with it.
TEST_P(DecodesWords, AroundFramesOnLinesOfTheirOwn)
{
    ToneSettings tone;
    tone.SnrDb = 0;
    tone.LeadSeconds = 8;
    tone.FadeDepthDb = GetParam().fadeDb;
    const std::vector<DecodedSign> signs = DecodedSynth(GetParam().sent, tone);
    EXPECT_EQ(TextOf(signs), GetParam().decoded);
    ASSERT_FALSE(signs.empty());
    EXPECT_NEAR(signs.front().StartSeconds, tone.LeadSeconds, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DecodesWords,
    ::testing::Values(
        WordsCase{"AfterFrames",
                  "DE QX0TLM QIRE 01 23 45 67 89 AB CD EF 10 32 54 DIGI ON HI HI\n"
                  "DE QX0TLM QIRE 76 98 BA DC FE 00 11 22 33 44 55 HI HI\n",
                  "DE QX0TLM QIRE 01 23 45 67 89 AB CD EF 10 32 54\nDIGI ON HI HI\n"
                  "DE QX0TLM QIRE 76 98 BA DC FE 00 11 22 33 44 55\nHI HI\n"},
        // The call that opens a pass, and a call between frames longer than
        // the words after a frame usually are: each whole, on the line
        // before the frame it precedes.
        WordsCase{"CallsBeforeFrames", CallsSent, CallsDecoded},
        // The same through 10 dB of fading: the call before the first frame
        // lies across two of its troughs, 6 dB below the frame's mean level.
        WordsCase{"CallsThroughFades", CallsSent, CallsDecoded, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// In a fade the words after a frame can run on into the next marker, its
// "DE" read as another sign ("HI HI D QX0TLM QIRE 54 C2 03"): they stop at
// the marker's words, so each frame's marker is written once, by the frame.
class MarkerOnce : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(MarkerOnce, WordsStopAtTheNextMarker)
{
    const auto pass = qire::synth::RandomPass(GetParam(), 4, true);
    ToneSettings tone;
    tone.SnrDb = -6;
    tone.FadeDepthDb = 10;
    tone.Seed = GetParam() + 100;
    const std::vector<DecodedSign> signs = DecodedSynth(pass.Text, tone);
    const std::string text = TextOf(signs);
    int frames = 0;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
        const std::string line = text.substr(from, end - from);
        if (line.rfind("DE QX0TLM QIRE ", 0) == 0)
            ++frames;
        else
            EXPECT_EQ(line.find("QX0TLM QIRE"), std::string::npos) << line;
    }
    EXPECT_EQ(frames, 4) << text;
}

// Recordings where the words once ran on into the marker.
INSTANTIATE_TEST_SUITE_P(Fading, MarkerOnce, ::testing::Values(19u, 39u));

// The text does not depend on how the samples are cut into blocks.
TEST(DecoderBlocks, SameTextWhateverTheBlockSize)
{
    const auto pass = qire::synth::RandomPass(3, 1, false);
    ToneSettings tone;
    tone.SnrDb = -5;
    std::string texts[2];
    const std::size_t blocks[2] = {37, 8192};
    for (int i = 0; i < 2; ++i) {
        qire::synth::BeaconSynth beacon(pass.Text, tone);
        CwDecoder decoder(WorkingDecoderSettings());
        std::vector<DecodedSign> signs;
        FeedSynth(beacon, decoder, signs, blocks[i]);
        decoder.Finish(signs);
        texts[i] = TextOf(signs);
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_NE(texts[0].find("QIRE"), std::string::npos);
}

// After a frame at one pitch and speed, a long gap of noise, then another
// station: the second frame is found again.
TEST(DecoderRecovery, NewStationAfterGapIsFound)
{
    const auto first = qire::synth::RandomPass(11, 1, false);
    const auto second = qire::synth::RandomPass(12, 1, false);
    CwDecoder decoder(WorkingDecoderSettings());
    std::vector<DecodedSign> signs;
    ToneSettings a;
    a.PitchHz = 600;
    a.Wpm = 20;
    a.SnrDb = -2;
    a.TailSeconds = 20;  // the gap
    qire::synth::BeaconSynth one(first.Text, a);
    FeedSynth(one, decoder, signs);
    ToneSettings b = a;
    b.PitchHz = 1700;
    b.Wpm = 30;
    b.Seed = 9;
    b.TailSeconds = 1;
    qire::synth::BeaconSynth two(second.Text, b);
    FeedSynth(two, decoder, signs);
    decoder.Finish(signs);
    const std::string text = TextOf(signs);
    EXPECT_EQ(qire::test::ScoreText(text, first.Frames).Whole, 1) << text;
    EXPECT_EQ(qire::test::ScoreText(text, second.Frames).Whole, 1) << text;
}

// Never from noise: a minute of noise gives no sign at all.
TEST(DecoderHonesty, NoiseGivesNothing)
{
    for (std::uint64_t seed : {1u, 2u}) {
        ToneSettings tone;
        tone.LeadSeconds = 60;
        tone.TailSeconds = 0;
        tone.Seed = seed;
        const std::vector<DecodedSign> signs = DecodedSynth("", tone);
        EXPECT_TRUE(signs.empty()) << TextOf(signs);
    }
}

// Never wrong: far below the decoding threshold frames may be garbled or
// missed, but none comes out as a good frame with wrong bytes.
TEST(DecoderHonesty, WeakFramesAreGarbledNotWrong)
{
    int garbled = 0;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        const auto pass = qire::synth::RandomPass(seed, 2, false);
        ToneSettings tone;
        tone.SnrDb = -13;
        tone.Seed = seed;
        const std::vector<DecodedSign> signs = DecodedSynth(pass.Text, tone);
        const auto score = qire::test::ScoreText(TextOf(signs), pass.Frames);
        EXPECT_EQ(score.Wrong, 0) << TextOf(signs);
        garbled += score.Garbled + score.Partial + score.PartialWrong;  // frames not shown whole
        // The fields shown of each frame are sure together: the product of
        // their confidences is at least the frame bar.
        const double bar = DecoderSettings{}.FrameConfidenceBar;
        double together = 1.0;
        int fieldSigns = -1;  // counts the signs after "QIRE"
        std::string last;
        for (const DecodedSign& s : signs) {
            if (s.Text == "\n") {
                EXPECT_GE(together, bar * (1 - 1e-12));
                together = 1.0;
                fieldSigns = -1;
            } else if (fieldSigns >= 0 && s.Text != " " && s.Text != "?") {
                together *= s.Confidence;
            }
            if (last == "R" && s.Text == "E")
                fieldSigns = 0;
            last = s.Text;
        }
    }
    EXPECT_GT(garbled, 0) << "-13 dB should be below the threshold: the case shows nothing";
}

// A 30 dB fade swallows the first fields of a frame that the next marker
// follows straight after: the reading that loses a field in the null and
// takes the next marker's "DE" for the last field fits as well as the
// right one. No field after the null may be shown then, and the frames
// around keep their fields right.
TEST(DecoderHonesty, NoFieldIsPlacedByTheNextMarkersDe)
{
    const auto pass = qire::synth::RandomPass(3010, 4, true);
    ToneSettings tone;
    tone.PitchHz = 750;
    tone.SnrDb = 3;
    tone.DriftHz = 200;
    tone.DriftMaxRateHzPerS = 4;
    tone.FadeDepthDb = 30;
    tone.FadeRateHz = 0.03;
    tone.Seed = 3010;
    const std::vector<DecodedSign> signs = DecodedSynth(pass.Text, tone);
    const auto score = qire::test::ScoreText(TextOf(signs), pass.Frames);
    EXPECT_EQ(score.Wrong + score.PartialWrong, 0) << TextOf(signs);
    EXPECT_EQ(score.FieldsWrong, 0) << TextOf(signs);
    EXPECT_GT(score.FieldsRight, 0) << TextOf(signs);
}

// Slow fading, 10 dB deep, far down in the noise: the quiet in a fade or
// at a word gap inside a frame can pass for its end. A reading of the
// audio heard so far that squeezes the frame's last fields into the fade
// places the fields after it one or two places early, and sure; the whole
// frame, heard to its end, places them right. (Both recordings gave a
// frame with wrong fields so.)
TEST(DecoderHonesty, FieldsAfterAFadeArePlacedOnTheWholeFrame)
{
    for (const std::uint64_t seed : {2u, 12u}) {
        const auto pass = qire::synth::RandomPass(seed, 3, true);
        ToneSettings tone;
        tone.SnrDb = -11;
        tone.FadeDepthDb = 10;
        tone.Seed = seed;
        const std::vector<DecodedSign> signs = DecodedSynth(pass.Text, tone);
        const auto score = qire::test::ScoreText(TextOf(signs), pass.Frames);
        EXPECT_EQ(score.Wrong + score.PartialWrong, 0) << "seed " << seed << "\n" << TextOf(signs);
        EXPECT_EQ(score.FieldsWrong, 0) << "seed " << seed;
        EXPECT_GT(score.FieldsRight, 11) << "seed " << seed << "\n" << TextOf(signs);
    }
}

// A frame that stops six tenths of the way (the satellite set, the receiver
// was switched) is never whole, its missing bytes never filled in: it shows
// at most the fields heard before the end, and those right.
TEST(DecoderHonesty, FrameCutOffHalfWayShowsOnlyWhatWasHeard)
{
    const auto pass = qire::synth::RandomPass(21, 1, false);
    ToneSettings tone;
    tone.SnrDb = 0;
    qire::synth::BeaconSynth beacon(pass.Text, tone);
    ToneSettings quiet = tone;
    quiet.LeadSeconds = 30;
    quiet.TailSeconds = 0;
    quiet.Seed = 77;
    qire::synth::BeaconSynth noise("", quiet);
    CwDecoder decoder(WorkingDecoderSettings());
    std::vector<DecodedSign> signs;
    const auto half = static_cast<std::size_t>(beacon.TotalFrames() * 6 / 10);
    std::vector<float> raw(half);
    beacon.Render(raw);
    std::vector<std::complex<float>> samples(raw.begin(), raw.end());
    decoder.Process(samples, signs);
    FeedSynth(noise, decoder, signs);
    decoder.Finish(signs);
    const auto score = qire::test::ScoreText(TextOf(signs), pass.Frames);
    EXPECT_EQ(score.Whole, 0);
    EXPECT_EQ(score.Wrong, 0) << TextOf(signs);
    EXPECT_EQ(score.PartialWrong, 0) << TextOf(signs);
    EXPECT_EQ(score.Garbled + score.Partial, 1) << TextOf(signs);
}

// A frame followed at once by the next marker, with a short field ("EE")
// early on: an unreadable sign standing for that field and the next digit
// would let the rest be read one field on, ending in the next marker's "DE"
// (valid digits). No sign has gaps of three or seven slots inside it, so
// that reading must not cost the frame its confidence.
TEST(DecoderText, FrameFollowedAtOnceByTheNextMarker)
{
    const std::vector<qire::synth::FrameBytes> frames = {
        {0xFE, 0x65, 0xE5, 0x3D, 0xB9, 0x6C, 0x87, 0xFC, 0xF2, 0x6A, 0x2E},
        {0xA7, 0xEE, 0xD1, 0xC4, 0x36, 0xC6, 0xB4, 0xEF, 0xA3, 0x35, 0xCC},
        {0x88, 0x39, 0xCB, 0x8C, 0x74, 0xD4, 0x0E, 0x84, 0x26, 0xD8, 0xEB},
    };
    const std::string text = qire::synth::FrameText(frames[0]) + "\nHI HI\n" + qire::synth::FrameText(frames[1]) +
                             "\n" + qire::synth::FrameText(frames[2]) + " HI HI\n";
    ToneSettings tone;
    tone.Wpm = 32;
    tone.SnrDb = 4;
    tone.Seed = 2;
    const std::vector<DecodedSign> signs = DecodedSynth(text, tone);
    const auto score = qire::test::ScoreText(TextOf(signs), frames);
    EXPECT_EQ(score.Whole, 3) << TextOf(signs);
}

// A dash whose middle slot does not add up with the rest: the carrier's
// phase turns half a cycle there (as a burst of noise or a fast pitch
// excursion can make it). Slot by slot it is still key-down, so the digit
// must not come out as the sign with two dots in its place (F as 5, B as 5,
// C as 6): it is read right or written "?". The same frame untouched beside
// it comes out whole.
struct TurnedDashCase {
    const char* name;
    qire::synth::FrameBytes bytes;
    std::size_t digit;  // which of the 22 digits has the dash
    char dots;          // the sign it becomes with the middle slot key-up
};

class TurnedDash : public ::testing::TestWithParam<TurnedDashCase> {};

TEST_P(TurnedDash, IsNotReadAsTwoDots)
{
    const TurnedDashCase& c = GetParam();
    const std::string frame = qire::synth::FrameText(c.bytes);
    const std::string text = frame + " HI HI\n" + frame + " HI HI\n";
    ToneSettings tone;
    tone.SnrDb = -3;
    tone.Noise = false;
    const std::vector<float> clean = qire::synth::RenderAll(text, tone);
    ToneSettings quiet = tone;
    quiet.Noise = true;
    quiet.Seed = 11;
    quiet.LeadSeconds = static_cast<double>(clean.size()) / tone.SampleRate;
    quiet.TailSeconds = 0;
    const std::vector<float> noise = qire::synth::RenderAll("", quiet);
    ASSERT_GE(noise.size(), clean.size());

    // The dash's middle slot: where the keying of the first frame differs
    // from the same text with the two-dot sign in its place.
    std::string dotted = text;
    const std::size_t at = frame.size() - 32 + c.digit + c.digit / 2;  // "QIRE " ends 32 before: 11 fields
    const int nibble = c.digit % 2 ? c.bytes[c.digit / 2] & 15 : c.bytes[c.digit / 2] >> 4;
    ASSERT_EQ(frame[at], "0123456789ABCDEF"[nibble]);
    dotted[at] = c.dots;
    const std::vector<bool> keyed = qire::morse::KeyText(text);
    const std::vector<bool> withDots = qire::morse::KeyText(dotted);
    ASSERT_EQ(keyed.size(), withDots.size());
    std::size_t slot = 0;
    while (slot < keyed.size() && keyed[slot] == withDots[slot])
        ++slot;
    ASSERT_LT(slot, keyed.size());
    ASSERT_TRUE(keyed[slot - 1] && keyed[slot] && keyed[slot + 1]) << "not a dash's middle";

    const double dot = 1.2 / tone.Wpm;
    const auto from = static_cast<std::size_t>((tone.LeadSeconds + static_cast<double>(slot) * dot) * tone.SampleRate);
    const auto to = static_cast<std::size_t>((tone.LeadSeconds + static_cast<double>(slot + 1) * dot) * tone.SampleRate);
    std::vector<std::complex<float>> samples(clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i)
        samples[i] = {(i >= from && i < to ? -clean[i] : clean[i]) + noise[i], 0.0f};

    CwDecoder decoder(WorkingDecoderSettings());
    std::vector<DecodedSign> signs;
    decoder.Process(samples, signs);
    decoder.Finish(signs);
    const std::string decoded = TextOf(signs);
    const auto score = qire::test::ScoreText(decoded, {c.bytes});
    EXPECT_EQ(score.Wrong, 0) << decoded;
    EXPECT_GE(score.Whole, 1) << decoded;
    // The turned digit of the first frame: right or "?", never the dots.
    std::string fields;
    for (const DecodedSign& s : signs) {
        if (s.Text == "\n")
            break;
        fields += s.Text;
    }
    const std::size_t quire = fields.find("QIRE");
    ASSERT_NE(quire, std::string::npos) << decoded;
    std::string digits;
    for (char ch : fields.substr(quire + 4))
        if (ch != ' ')
            digits += ch;
    ASSERT_EQ(digits.size(), 22u) << decoded;
    EXPECT_NE(digits[c.digit], c.dots) << decoded;
    EXPECT_TRUE(digits[c.digit] == frame[at] || digits[c.digit] == '?') << decoded;
}

INSTANTIATE_TEST_SUITE_P(
    Digits, TurnedDash,
    ::testing::Values(TurnedDashCase{"FNotFive", {0x3F, 0x12, 0xA4, 0x07, 0x9E, 0xD1, 0x60, 0x2B, 0xC8, 0x55, 0x4E}, 1, '5'},
                      TurnedDashCase{"BNotFive", {0x12, 0xA4, 0xB7, 0x9E, 0xD1, 0x60, 0x2C, 0xC8, 0x33, 0x4E, 0x70}, 4, '5'},
                      TurnedDashCase{"CNotSix", {0x81, 0x2E, 0x7A, 0x90, 0x4C, 0x1D, 0xB3, 0x65, 0x0F, 0xE2, 0x39}, 9, '6'}),
    [](const auto& info) { return std::string(info.param.name); });

struct DelayCase {
    const char* name;
    double wpm;
    double snr;
    std::vector<const char*> trailers;  // one frame per entry, then these words on its line ("" for none)
};

class SignDelay : public ::testing::TestWithParam<DelayCase> {};

// Live use: each frame line comes out within a second of audio after its
// last field was sent, and the words after it within a second after their
// last sign, however much audio follows. Fed in 10 ms blocks; delays are
// counted in audio, never in wall-clock time.
TEST_P(SignDelay, LastSignOutWithinASecond)
{
    const DelayCase& c = GetParam();
    const auto frames = qire::synth::RandomPass(31, static_cast<int>(c.trailers.size()), false).Frames;
    ToneSettings tone;
    tone.Wpm = c.wpm;
    tone.SnrDb = c.snr;
    tone.TailSeconds = 12;
    tone.Seed = 3;
    const double dot = 1.2 / c.wpm;
    // What is sent, what should come out, and when each piece's last sign ended.
    std::string sent, expected;
    std::vector<std::pair<std::string, double>> marks;
    auto sentEnd = [&] { return tone.LeadSeconds + static_cast<double>(qire::morse::KeyText(sent).size()) * dot; };
    for (std::size_t f = 0; f < frames.size(); ++f) {
        sent += qire::synth::FrameText(frames[f]);
        expected += qire::synth::FrameText(frames[f]) + "\n";
        marks.emplace_back(expected, sentEnd());
        if (*c.trailers[f]) {
            sent += std::string(" ") + c.trailers[f];
            expected += c.trailers[f];
            marks.emplace_back(expected, sentEnd());
            expected += "\n";
        }
        sent += "\n";
    }
    qire::synth::BeaconSynth beacon(sent, tone);
    CwDecoder decoder(WorkingDecoderSettings());
    std::vector<DecodedSign> signs;
    std::vector<double> delays(marks.size(), -1.0);
    FeedSynth(beacon, decoder, signs, 80, [&](std::int64_t fed) {
        const std::string text = TextOf(signs);
        for (std::size_t m = 0; m < marks.size(); ++m)
            if (delays[m] < 0 && text.starts_with(marks[m].first))
                delays[m] = static_cast<double>(fed) / tone.SampleRate - marks[m].second;
    });
    decoder.Finish(signs);
    EXPECT_EQ(TextOf(signs), expected);
    for (std::size_t m = 0; m < marks.size(); ++m) {
        EXPECT_GE(delays[m], 0.0) << "piece " << m << " not out before the end, or out before it was sent";
        EXPECT_LE(delays[m], 1.0) << "piece " << m;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, SignDelay,
    ::testing::Values(DelayCase{"FrameThenNoise", 22, 0, {""}},
                      DelayCase{"HiHiThenNoise", 22, 0, {"HI HI"}},
                      DelayCase{"NextFrameFollowsWeak", 22, -4, {"HI HI", "DIGI ON HI HI"}},
                      DelayCase{"Slow14Wpm", 14, 0, {"DIGI OFF"}},
                      DelayCase{"Slowest10Wpm", 10, 0, {"HI HI"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
    const char* name;
    const char* text;
    const char* slots;
};

class KeysText : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeysText, IntoDotSlots)
{
    std::string got;
    for (bool on : qire::morse::KeyText(GetParam().text))
        got += on ? '1' : '0';
    EXPECT_EQ(got, GetParam().slots);
}

INSTANTIATE_TEST_SUITE_P(Texts, KeysText,
                         ::testing::Values(KeyCase{"OneLetter", "A", "10111"},
                                           KeyCase{"LetterGap", "ET", "1000111"},
                                           KeyCase{"WordGapAnyBlank", "E\nT", "10000000111"},
                                           KeyCase{"LowerCaseAndUnknown", "e~e", "10001"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
