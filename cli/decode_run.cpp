/*
 * Decodes the inputs of one command line into frames and writes them out as rows or plain text,
 * and into an archive when --archive or --share calls for one. RunDecoder parses the arguments and
 * hands them to a DecodeRun, whose Run opens the archive, takes the inputs one after another and
 * settles the exit code. Each input goes down a text path or a recording path, and both end in
 * WriteFrame. Output gathers in one buffer, which Flush empties. A failed input is noted and the
 * next one is still decoded, whereas a failed output ends the run.
 */
#include "qire/cli/decode_run.h"

#include "qire/archive/archive.h"
#include "qire/audio/audio_content.h"
#include "qire/audio/recording_reader.h"
#include "qire/cli/options.h"
#include "qire/cli/recording_progress.h"
#include "qire/telemetry/frame_builder.h"
#include "qire/telemetry/text_transcoder.h"
#include "qire/telemetry/utc_time.h"
#include "qire/files/file_result.h"
#include "qire/files/quoted_name.h"
#include "qire/output/frame_writer.h"
#include "qire/reception/receiver.h"
#include "qire/reception/sample_problems.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#ifndef QIRE_VERSION
#define QIRE_VERSION "unknown"
#endif

namespace qire::cli {
namespace {

constexpr std::string_view kProgram = "qire-decode";

// How a message names an input.
std::string InputName(const std::string& name)
{
    return name == "-" ? std::string("standard input") : QuotedName(name);
}

// Keeps references to its three arguments, so they must outlive it. One object serves one Run,
// since the failure flags and the archive counts are not reset.
class DecodeRun {
public:
    DecodeRun(const Options& options, const Streams& streams, const RunSettings& settings)
        : options_(options), streams_(streams), settings_(settings)
    {
        InitChannelTable(channels_);
        writer_ = MakeFrameWriter(options.Format, channels_, settings.DecimalSeparator);
        // At least one byte: a read into an empty buffer would return a count of 0, which
        // DecodeInputOrThrow takes for the end of the input.
        chunk_.resize(settings.ChunkSize > 0 ? settings.ChunkSize : 1);
        // The buffer is flushed only after an append has reached the limit, so the extra 4096
        // bytes let the last row run past it, usually without a reallocation.
        out_.reserve(settings.OutputBufferSize + 4096);
    }

    int Run()
    {
        // Checked before the archive is opened or an input is read, so that a run which cannot
        // share ends without having done anything.
        if (options_.Share && !settings_.Share) {
            WriteError(std::string(kProgram) + ": --share: this build of qire-decode cannot share\n");
            return ExitFailure;
        }
        if (options_.Share && !options_.Archive) {
            archivePath_ = WindowArchivePath();
            // A folder that cannot be created is not reported here: opening the archive in it then
            // fails, and OpenArchive gives the message. The folder is made only for the default
            // path, not for one given with --archive.
            std::error_code ignored;
            std::filesystem::create_directories(std::filesystem::path(archivePath_).parent_path(), ignored);
        } else if (options_.Archive) {
            archivePath_ = *options_.Archive;
        }
        if (!archivePath_.empty() && !OpenArchive())
            return ExitFailure;
        if (writer_)
            writer_->Begin(out_);
        if (options_.Files.empty()) {
            DecodeInput("-");
        } else {
            for (const std::string& file : options_.Files) {
                // Once the output has failed, the remaining inputs are not even opened.
                if (outputFailed_)
                    break;
                DecodeInput(file);
            }
        }
        // The last rows go out before CloseArchive writes its summary, so that a terminal shows
        // them in that order.
        Flush();
        // The archive must be committed and closed before sharing, which gets only its path and
        // the frame ids. If the commit or an earlier add failed, nothing is shared.
        if (archive_ && !CloseArchive())
            return ExitFailure;
        if (options_.Share) {
            // A sharing failure decides the exit code, ahead of a failed output or input.
            if (const int shared = settings_.Share(archivePath_, archivedIds_, streams_.Error); shared != ExitOk)
                return shared;
        }
        if (outputFailed_)
            return ExitFailure;
        return inputFailed_ ? ExitFailure : ExitOk;
    }

private:
    bool OpenArchive()
    {
        archive::OpenError error{};
        archive_ = archive::Archive::Open(archivePath_, error);
        if (archive_)
            return true;
        // The reason given for an open error other than the two told apart below.
        const char* why = "cannot open or create it";
        if (error == archive::OpenError::NotAnArchive)
            why = "not an archive (not an SQLite file, or a damaged one)";
        else if (error == archive::OpenError::TooNew)
            why = "written by a newer version of qire";
        WriteError(std::string(kProgram) + ": archive " + QuotedName(archivePath_) + ": " + why + "\n");
        return false;
    }

    bool CloseArchive()
    {
        // One frame that could not be added makes the whole run count as failed, even when the
        // commit of the others succeeds.
        const bool committed = archive_->Commit() && !archiveFailed_;
        archive_.reset();
        WriteError(std::string(kProgram) + ": archive " + QuotedName(archivePath_) + ": " +
                   std::to_string(archivedNew_) + " frames added, " + std::to_string(archivedKnown_) +
                   " kept already" + (committed ? "" : "; writing failed") + "\n");
        return committed;
    }

    // The frame into the archive, under the file's name without its folders.
    void ArchiveFrame(const Frame& frame, const HeardAt* heard, std::optional<UtcMs> utc)
    {
        archive::ArchivedFrame kept = archive::FromRecord(frame.Record);
        kept.Utc = utc;
        // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
        // kept; "logs/pass.txt" gives "pass.txt".
        kept.Source = file_ == "-" ? std::string("standard input") : file_.substr(file_.find_last_of('/') + 1);
        // Only a frame from a recording has been heard; one from text comes with a null pointer
        // and gets no pitch, speed or signal strength here.
        if (heard) {
            kept.PitchHz = heard->PitchHz;
            kept.Wpm = heard->Wpm;
            kept.SnrDb = heard->SnrDb;
        }
        std::int64_t id = 0;
        const archive::Added added = archive_->Add(kept, &id);
        // A frame the archive had already is shared too: its id is collected just like that of a
        // new one.
        if (added != archive::Added::Failed && options_.Share)
            archivedIds_.push_back(id);
        switch (added) {
        case archive::Added::New:
        case archive::Added::TimeFilled:
            ++archivedNew_;
            break;
        case archive::Added::Duplicate:
            ++archivedKnown_;
            break;
        case archive::Added::Failed:
            archiveFailed_ = true;
            break;
        }
    }

    // Memory that runs out for one input (a line just under the limit on a
    // small machine) ends that input only, with a message.
    void DecodeInput(const std::string& name)
    {
        try {
            DecodeInputOrThrow(name);
        } catch (const std::bad_alloc&) {
            // Reporting also flushes the rows finished before memory ran out, and the loop in Run
            // then goes on with the next input.
            ReportInputProblem(name, "out of memory");
        }
    }

    void DecodeInputOrThrow(const std::string& name)
    {
        // Owns the descriptor of a named file and stays null for standard input; source points at
        // whichever of the two is read.
        std::unique_ptr<ByteSource> file;
        ByteSource* source = &streams_.StandardInput;
        if (name != "-") {
            int error = 0;
            file = OpenFileSource(name, error);
            if (!file) {
                ReportInputError(name, error);
                return;
            }
            source = file.get();
        }

        // Reports of several files: a line names each file before its reports.
        if (options_.Format == OutputFormat::Report && options_.Files.size() > 1) {
            // An empty line goes before each heading but the first. A file that could not be
            // opened has returned above and gets no heading.
            if (namedFiles_++ > 0)
                out_ += "\r\n";
            out_ += "==> " + InputName(name) + " <==\r\n";
        }

        // Each input is one load: frame numbers start again at 1.
        file_ = name;
        // The first chunk is read ahead of the loop because its bytes decide between text and
        // recording. The loop below then starts with this same chunk, so nothing is lost or read
        // twice.
        ReadResult got = source->Read(chunk_.data(), chunk_.size());
        const auto head = std::span(reinterpret_cast<const unsigned char*>(chunk_.data()), got.Count);
        if (got.Error == 0 && (options_.Audio || audio::LooksLikeAudio(head))) {
            // The recording reader opens its input by name, which standard input does not have.
            if (!file) {
                ReportInputProblem(name, "a recording is read from a file, not from standard input");
                return;
            }
            // Closes the descriptor before the recording is opened again by name; source dangles
            // from here on, hence the return right after.
            file.reset();
            DecodeRecording(name);
            return;
        }

        TextTranscoder text;
        // A new builder for each input, so an unfinished line or frame of one file cannot run into
        // the next.
        FrameBuilder builder(options_.Pasted ? TextKind::Pasted : TextKind::Log);
        auto onFrame = [this](const Frame& frame) { WriteFrame(frame, nullptr, frame.Utc); };
        auto feed = [&](std::string_view chunk) {
            // In text format the transcoded text itself is the output, passed on before the
            // builder looks for frames in it.
            if (options_.Format == OutputFormat::Text)
                AppendOutput(chunk);
            builder.Feed(chunk, onFrame);
        };
        // The text was refused or a line ran over the limit: say so.
        auto stopped = [&] {
            // Reports the problem as it tests for it, so a caller must return on true or the same
            // message would come twice. A failed output also gives true, but Flush has already
            // reported that one.
            if (text.NotText())
                ReportInputProblem(name, FileErrorReason(NotText));
            else if (builder.Overlong() != 0)
                ReportInputProblem(name, FileErrorReason(LineTooLong, builder.Overlong()));
            else
                return outputFailed_;
            return true;
        };
        for (;;) {
            if (got.Error != 0) {
                ReportInputError(name, got.Error);
                return;  // a line cut off by the failure is not decoded
            }
            // No error and no bytes is the end of the input; an empty file gets here at once and
            // yields no frames.
            if (got.Count == 0)
                break;
            text.Feed(std::string_view(chunk_.data(), got.Count), feed);
            if (stopped())
                return;
            got = source->Read(chunk_.data(), chunk_.size());
        }
        // Finishing can still feed text or find the input to be no text, so the check is repeated
        // before the builder may decode its last line.
        text.Finish(feed);
        if (!stopped())
            builder.Finish(onFrame);
    }

    // A recording: its Morse decoded sign by sign, the text decoded as
    // pasted text, each frame written as soon as its last sign is in.
    void DecodeRecording(const std::string& name)
    {
        audio::RecordingReader reader;
        const audio::ReadError opened =
            reader.Open(name, options_.IQ ? audio::ChannelUse::IQ : audio::ChannelUse::Mixed);
        if (opened != audio::ReadError::None) {
            ReportInputProblem(name, RecordingErrorText(opened));
            return;
        }
        // Looked up before the decoding starts, since each frame's time is worked out from this
        // start and the moment it was heard.
        const std::optional<UtcMs> start = RecordingStart(name, reader.Info());
        reception::ReceiverSettings settings;
        settings.IQ = options_.IQ;
        settings.PitchHz = options_.PitchHz;
        settings.Wpm = options_.Wpm;
        reception::Receiver receiver(
            settings,
            [this, start](const Frame& frame, const HeardAt& heard) {
                // The pointer to heard is used only during this call: the archive copies its
                // fields out, and the row is written before WriteFrame returns.
                WriteFrame(frame, &heard, reception::HeardUtc(start, heard));
            },
            [this](std::string_view text) {
                if (options_.Format == OutputFormat::Text)
                    AppendOutput(text);
            });

        const audio::RecordingInfo& info = reader.Info();
        // The length in seconds: 480,000 frames at 48,000 a second make 10.0. A frame count of 0
        // gives the length as 0.0.
        RecordingProgress progress(streams_.Error, settings_.ShowProgress, name,
                                   info.Frames > 0 ? double(info.Frames) / info.SampleRate : 0.0);
        std::vector<std::complex<float>> block(4096);
        // Zero samples end the loop both at the end of the recording and on a read error;
        // reader.Error() tells the two apart afterwards.
        while (const std::size_t n = reader.Read(block)) {
            receiver.Process(std::span(block.data(), n));
            if (outputFailed_)
                return;
            progress.Update(reader.SecondsRead());
        }
        // Finished even after a read error, so that frames completed by the last samples come out
        // before the messages about the recording.
        receiver.Finish();
        progress.Done();

        // The reader guarded the samples at the recording's own rate: its
        // report is the recording's.
        const bool failed = reader.Error() != audio::ReadError::None;
        const reception::SampleProblemTexts problems = reception::SampleProblems(reader.Report(), failed);
        if (!problems.Replaced.empty())
            ReportInputProblem(name, problems.Replaced);
        // Each of these reports makes the exit code a failure, although the frames decoded up to
        // then have been written.
        if (failed)
            ReportInputProblem(name, RecordingErrorText(reader.Error()));
        if (!problems.Level.empty())
            ReportInputProblem(name, problems.Level);
    }

    // When the recording started: its metadata, else its name, else --start.
    // Unknown, the CSV and JSON say so with an empty time, and one line on
    // standard error says why.
    std::optional<UtcMs> RecordingStart(const std::string& name, const audio::RecordingInfo& info)
    {
        if (const std::optional<UtcMs> time = RecordingStartUtc(info.StartText, name))
            return time;
        if (options_.Start)
            return options_.Start;
        // Only these two formats get the message, and it goes around ReportInputProblem on
        // purpose: an unknown start does not make the input count as failed.
        if (options_.Format == OutputFormat::Csv || options_.Format == OutputFormat::Json) {
            Flush();
            WriteError(std::string(kProgram) + ": " + InputName(name) +
                       ": start time unknown (not in the recording's metadata nor its name; give --start): "
                       "utc left empty\n");
        }
        return std::nullopt;
    }

    static std::string RecordingErrorText(audio::ReadError error)
    {
        switch (error) {
        case audio::ReadError::None:
            break;
        case audio::ReadError::CannotOpen:
            // The file was opened to look at its first bytes: it is there and readable.
            return "the recording is damaged or not in a format that can be read";
        case audio::ReadError::Empty:
            return "the recording holds no sound";
        case audio::ReadError::NotAudio:
            return "not a recording that can be read (WAV, FLAC, OGG Vorbis or Opus, MP3...)";
        case audio::ReadError::BadHeader:
            return "the recording's header is not valid";
        case audio::ReadError::UnsupportedRate:
            return "the recording's sample rate is outside 4 to 384 kHz";
        case audio::ReadError::NeedsTwoChannels:
            return "--iq needs a recording with two channels";
        case audio::ReadError::Truncated:
            return "the recording ends early (truncated); what was there was decoded";
        case audio::ReadError::DecodeFailed:
            return "the recording could not be decoded to its end; what was read was decoded";
        }
        // Reached for None and for a value outside the enumeration. The switch has no default, so
        // a compiler can warn when a new error is not handled.
        return "cannot read the recording";
    }

    // No frame is kept once written, so there is no limit on their number.
    void WriteFrame(const Frame& frame, const HeardAt* heard, std::optional<UtcMs> utc = std::nullopt)
    {
        // The archive takes the frame before the row is written, and also when there is no writer.
        // After an output failure no more frames are archived, but those already added are still
        // committed.
        if (archive_ && !outputFailed_)
            ArchiveFrame(frame, heard, utc);
        if (outputFailed_ || !writer_)
            return;
        const std::size_t before = out_.size();
        try {
            writer_->Write(out_, FrameRow{file_, frame.Number, frame.Record, heard, utc});
        } catch (const std::bad_alloc&) {
            // With 300 bytes buffered and memory running out at 340, the buffer goes back to 300:
            // the complete rows stay and can be flushed. The rethrow lets DecodeInput end this
            // input.
            out_.resize(before);  // no half row
            throw;
        }
        if (out_.size() >= settings_.OutputBufferSize)
            Flush();
    }

    void AppendOutput(std::string_view text)
    {
        if (outputFailed_)
            return;
        out_ += text;
        if (out_.size() >= settings_.OutputBufferSize)
            Flush();
    }

    void Flush()
    {
        if (out_.empty() || outputFailed_)
            return;
        const int error = streams_.Output.Write(out_);
        // Cleared whether or not the write succeeded, so bytes that may be partly written are not
        // sent a second time.
        out_.clear();
        if (error != 0) {
            // Set before the message is written and never cleared: from here on the functions that
            // add output return early, and the reading loops stop at their next check.
            outputFailed_ = true;
            WriteError(std::string(kProgram) + ": write error: " + std::strerror(error) + "\n");
        }
    }

    void ReportInputError(const std::string& name, int error) { ReportInputProblem(name, std::strerror(error)); }

    void ReportInputProblem(const std::string& name, const std::string& problem)
    {
        // Stays set for the rest of the run, so one bad input among several good ones still gives
        // a failure exit code.
        inputFailed_ = true;
        // What was decoded before goes out first, so that a terminal shows
        // the message after the frames it follows.
        Flush();
        WriteError(std::string(kProgram) + ": " + InputName(name) + ": " + problem + "\n");
    }

    void WriteError(const std::string& message)
    {
        (void)streams_.Error.Write(message);  // nowhere left to report a failure
    }

    const Options& options_;
    const Streams& streams_;
    const RunSettings& settings_;
    ChannelTable channels_{};
    // May be null: then there is no header and no row, and output comes only through AppendOutput
    // and the file headings.
    std::unique_ptr<FrameWriter> writer_;
    // Null when no archive is in use, and again after CloseArchive.
    std::unique_ptr<archive::Archive> archive_;
    std::string archivePath_;                // --archive, or the window's with --share alone
    std::vector<std::int64_t> archivedIds_;  // the frames of this run, for --share
    std::int64_t archivedNew_ = 0;    // frames the archive did not have (or had without a time)
    std::int64_t archivedKnown_ = 0;  // frames it had
    bool archiveFailed_ = false;
    std::vector<char> chunk_;
    std::string out_;
    // The current input as it was named, "-" for standard input; rows carry it whole, the archive
    // without its folders.
    std::string file_;
    int namedFiles_ = 0;  // file name lines written so far
    bool inputFailed_ = false;
    bool outputFailed_ = false;
};

// --help and --version: a failed write is said on standard error.
int WriteText(const Streams& streams, std::string_view text)
{
    const int error = streams.Output.Write(text);
    if (error == 0)
        return ExitOk;
    (void)streams.Error.Write(std::string(kProgram) + ": write error: " + std::strerror(error) + "\n");
    return ExitFailure;
}

}  // namespace

std::string WindowArchivePath()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string folder;
    // An XDG_DATA_HOME that is set but empty counts as unset.
    if (data && *data) {
        folder = data;
    } else {
        const char* home = std::getenv("HOME");
        // With HOME=/home/op the result is /home/op/.local/share/qire/archive.sqlite; without HOME
        // the path starts at the working directory.
        folder = std::string(home ? home : ".") + "/.local/share";
    }
    return folder + "/qire/archive.sqlite";
}

int RunDecoder(std::span<const std::string_view> args, const Streams& streams, const RunSettings& settings)
{
    const ParsedOptions parsed = ParseOptions(args);
    if (!parsed.Ok()) {
        const std::string message = std::string(kProgram) + ": " + parsed.Error + "\nTry '" +
                                    std::string(kProgram) + " --help' for more information.\n";
        (void)streams.Error.Write(message);
        return ExitUsage;
    }
    // A reference into parsed, which lives until this function returns and so outlasts the
    // DecodeRun below.
    const Options& options = parsed.Value;
    // Help and version are answered before a DecodeRun exists, so they touch no input and no
    // archive; with both given, help wins.
    if (options.Help)
        return WriteText(streams, HelpText());
    if (options.Version)
        return WriteText(streams, std::string(kProgram) + " " + QIRE_VERSION + "\n");
    return DecodeRun(options, streams, settings).Run();
}

}  // namespace qire::cli
