// libsndfile behind RecordingReader; its samples go through Resampler.
#include "qire/audio/recording_reader.h"

#include "qire/audio/resampler.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace qire::audio {

namespace {
// Counted in frames, not single values: Open sizes both input buffers from it, so Refill must
// never ask for more in one read.
constexpr sf_count_t BlockFrames = 4096;

// libsndfile trims a WAV/AIFF data chunk to what is in the file and notes
// "data : <announced> (should be <present>)" in its log: the file was cut.
bool HeaderAnnouncesMore(SNDFILE* file)
{
    char log[8192] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
    // A note counts only at the start of a log line. "data : 8000 (should be 6000)" returns true
    // because 8000 > 6000; the SSND form is the same note for AIFF.
    for (const char* line = log; line && *line;) {
        long long announced = 0, present = 0;
        if ((std::sscanf(line, "data : %lld (should be %lld)", &announced, &present) == 2 ||
             std::sscanf(line, "SSND : %lld (should be %lld)", &announced, &present) == 2) &&
            announced > present)
            return true;
        line = std::strchr(line, '\n');
        if (line)
            ++line;
    }
    return false;
}

// The bext chunk's origination date and time, "yyyy-mm-dd" and "hh:mm:ss"
// with any separators, as one "yyyy-mm-ddThh:mm:ss"; empty without a chunk
// or with a blank date.
std::string BextStart(SNDFILE* file)
{
    SF_BROADCAST_INFO bext{};
    if (sf_command(file, SFC_GET_BROADCAST_INFO, &bext, sizeof bext) != SF_TRUE)
        return {};
    // The bext fields have a fixed width and need not end in a null byte, so the length is given:
    // 10 characters of date, 8 of time.
    const std::string date(bext.origination_date, sizeof bext.origination_date);
    const std::string time(bext.origination_time, sizeof bext.origination_time);
    // A blank date may be filled with null bytes or spaces. The explicit length 2 keeps the null
    // byte in the set, where a plain literal would end at it.
    if (date.find_first_not_of(std::string_view("\0 ", 2)) == std::string::npos)
        return {};
    // Always 10 + 1 + 8 = 19 characters, so the fixed positions below exist: 4 and 7 in the date,
    // 13 and 16 in the time, with the T at 10.
    std::string text = date + "T" + time;
    for (std::size_t k : {4u, 7u})
        text[k] = '-';
    for (std::size_t k : {13u, 16u})
        text[k] = ':';
    return text;
}

std::string StartText(SNDFILE* file)
{
    std::string text = BextStart(file);
    if (text.empty()) {
        if (const char* date = sf_get_string(file, SF_STR_DATE))
            text = date;
    }
    return text;
}
}

// Owns the open file and its resampler together, so that dropping this one object releases both.
struct RecordingReader::Handles {
    SNDFILE* file = nullptr;
    std::unique_ptr<Resampler> resampler;
    ~Handles()
    {
        if (file)
            sf_close(file);
    }
};

const char* ReadErrorKey(ReadError error)
{
    switch (error) {
    case ReadError::None: return "none";
    case ReadError::CannotOpen: return "cannot-open";
    case ReadError::Empty: return "empty";
    case ReadError::NotAudio: return "not-audio";
    case ReadError::BadHeader: return "bad-header";
    case ReadError::UnsupportedRate: return "unsupported-rate";
    case ReadError::NeedsTwoChannels: return "needs-two-channels";
    case ReadError::Truncated: return "truncated";
    case ReadError::DecodeFailed: return "decode-failed";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new error lacks its key.
    return "unknown";
}

RecordingReader::RecordingReader(int workingRate)
{
    info_.WorkingRate = workingRate;
}

// Defined here because unique_ptr needs the complete Handles to delete it, and the header only
// declares that type.
RecordingReader::~RecordingReader() = default;

// Drops the file and the resampler only. info_ and guard_ stay, so Info() and Report() still
// answer after Open has turned a file down.
void RecordingReader::Close()
{
    handles_.reset();
}

// Resets all reading state first, so one reader can open several recordings in turn. Once the file
// is held in handles_, each refusal calls Close, which leaves Read returning 0.
ReadError RecordingReader::Open(const std::string& path, ChannelUse use)
{
    Close();
    // The working rate comes from the constructor, not from the file, so it has to survive the
    // reset of info_.
    const int workingRate = info_.WorkingRate;
    info_ = RecordingInfo{};
    info_.WorkingRate = workingRate;
    info_.Use = use;
    framesRead_ = 0;
    guard_.reset();
    inputDone_ = drained_ = false;
    // Equal positions mean that no output is waiting, which makes the first Read call Refill.
    outAt_ = outCount_ = 0;
    error_ = ReadError::None;

    // Checked before libsndfile sees the path, so that a directory or an empty file gets its own
    // error instead of a general failure to open.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return error_ = ReadError::CannotOpen;
    if (st.st_size == 0)
        return error_ = ReadError::Empty;

    SF_INFO sf{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sf);
    if (!file) {
        // A failed open leaves no handle to ask, so the error is read with a null one.
        const int code = sf_error(nullptr);
        if (code == SF_ERR_UNRECOGNISED_FORMAT)
            return error_ = ReadError::NotAudio;
        if (code == SF_ERR_MALFORMED_FILE || code == SF_ERR_UNSUPPORTED_ENCODING)
            return error_ = ReadError::BadHeader;
        return error_ = ReadError::CannotOpen;
    }
    handles_ = std::make_unique<Handles>();
    handles_->file = file;
    guard_ = std::make_unique<SampleGuard>(sf.samplerate, sf.channels);
    info_.SampleRate = sf.samplerate;
    info_.Channels = sf.channels;
    // Without seeking, the announced length is not relied on: -1 also turns off the comparison of
    // lengths at the end of the input.
    info_.Frames = sf.seekable ? sf.frames : -1;
    headerLonger_ = HeaderAnnouncesMore(file);
    info_.StartText = StartText(file);

    if (sf.channels < 1 || sf.channels > 64) {
        Close();
        return error_ = ReadError::BadHeader;
    }
    if (sf.samplerate < MinSampleRate || sf.samplerate > MaxSampleRate) {
        Close();
        return error_ = ReadError::UnsupportedRate;
    }
    if (use == ChannelUse::IQ && sf.channels != 2) {
        Close();
        return error_ = ReadError::NeedsTwoChannels;
    }
    // An input that cannot seek passes here even if it holds nothing; Refill reports Empty when
    // its first read brings no frames.
    if (sf.seekable && sf.frames == 0) {
        Close();
        return error_ = ReadError::Empty;
    }

    // Mixing happens before resampling, so a recording with many channels still costs one
    // resampled channel; I/Q keeps its two apart.
    const unsigned outChannels = use == ChannelUse::IQ ? 2 : 1;
    handles_->resampler = std::make_unique<Resampler>(sf.samplerate, workingRate, outChannels);
    if (!handles_->resampler->Ok()) {
        Close();
        return error_ = ReadError::BadHeader;
    }
    fileBlock_.resize(static_cast<std::size_t>(BlockFrames) * static_cast<std::size_t>(sf.channels));
    resamplerIn_.resize(static_cast<std::size_t>(BlockFrames) * outChannels);
    return error_;
}

const SampleReport& RecordingReader::Report() const
{
    // Stands in until a file has been opened, so the returned reference is valid even then. A
    // reference to a guard's report ends with the next Open, which replaces the guard.
    static const SampleReport nothingRead;
    return guard_ ? guard_->Report() : nothingRead;
}

double RecordingReader::SecondsRead() const
{
    // Runs ahead of what Read has handed out, since a whole block is decoded at a time and the
    // resampler holds some of it back.
    return info_.SampleRate > 0 ? static_cast<double>(framesRead_) / info_.SampleRate : 0.0;
}

// Decodes one block from the file and pushes it through the resampler.
// Returns false when nothing more will come.
bool RecordingReader::Refill()
{
    if (!handles_ || drained_)
        return false;
    const std::size_t channels = static_cast<std::size_t>(info_.Channels);
    const std::size_t outChannels = info_.Use == ChannelUse::IQ ? 2 : 1;
    sf_count_t got = 0;
    if (!inputDone_) {
        got = sf_readf_float(handles_->file, fileBlock_.data(), BlockFrames);
        // A short block is not yet the end; only a read that brings nothing is. Samples before a
        // cut are therefore still delivered, and the error is set afterwards.
        if (got <= 0) {
            inputDone_ = true;
            // A negative count would lower framesRead_ and turn into a huge size in the casts
            // below.
            got = 0;
            // The codec's own error comes first, as it also leaves the frame count short;
            // Truncated comes before Empty, so a cut file without any frames counts as truncated.
            if (sf_error(handles_->file) != SF_ERR_NO_ERROR)
                error_ = ReadError::DecodeFailed;
            else if (headerLonger_ || (info_.Frames > 0 && framesRead_ < info_.Frames))
                error_ = ReadError::Truncated;
            else if (framesRead_ == 0)
                error_ = ReadError::Empty;
        }
        framesRead_ += got;
        // Must come before mixing: one NaN in one channel would make the whole average NaN, and
        // the resampler would spread it further.
        guard_->Clean(std::span(fileBlock_.data(), static_cast<std::size_t>(got) * channels));
        for (sf_count_t f = 0; f < got; ++f) {
            const float* frame = fileBlock_.data() + static_cast<std::size_t>(f) * channels;
            if (outChannels == 2) {
                resamplerIn_[2 * static_cast<std::size_t>(f)] = frame[0];
                resamplerIn_[2 * static_cast<std::size_t>(f) + 1] = frame[1];
            } else {
                // Dividing by the channel count keeps the mix within the range of its inputs: 0.5
                // and 0.25 give 0.375.
                float sum = 0.0f;
                for (std::size_t c = 0; c < channels; ++c)
                    sum += frame[c];
                resamplerIn_[static_cast<std::size_t>(f)] = sum / static_cast<float>(channels);
            }
        }
    }
    outAt_ = 0;
    resamplerOut_.clear();
    // Once the input is done, each call flushes, until a flush yields no frames and sets drained_.
    const bool resampled =
        inputDone_ ? handles_->resampler->Flush(resamplerOut_)
                   : handles_->resampler->Process(
                         std::span(resamplerIn_.data(), static_cast<std::size_t>(got) * outChannels), resamplerOut_);
    if (!resampled) {
        error_ = ReadError::DecodeFailed;
        drained_ = true;
        return false;
    }
    outCount_ = resamplerOut_.size() / outChannels;
    if (inputDone_ && outCount_ == 0)
        drained_ = true;
    // A block may yield nothing yet while the resampler fills up. That still returns true, so that
    // Read asks again instead of taking it for the end.
    return outCount_ > 0 || !drained_;
}

std::size_t RecordingReader::Read(std::span<std::complex<float>> out)
{
    const bool iq = info_.Use == ChannelUse::IQ;
    std::size_t written = 0;
    while (written < out.size()) {
        if (outAt_ == outCount_) {
            if (!Refill())
                break;
            // Goes back to the test, because a successful Refill may have left no output.
            continue;
        }
        // Takes the smaller of the room left and the frames waiting; the rest stays in
        // resamplerOut_ for the next call, so callers may use any buffer size.
        const std::size_t n = std::min(out.size() - written, outCount_ - outAt_);
        for (std::size_t i = 0; i < n; ++i, ++outAt_) {
            out[written + i] = iq ? std::complex<float>(resamplerOut_[2 * outAt_], resamplerOut_[2 * outAt_ + 1])
                                  : std::complex<float>(resamplerOut_[outAt_], 0.0f);
        }
        written += n;
    }
    return written;
}

}  // namespace qire::audio
