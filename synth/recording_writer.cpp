// libsndfile output formats for the synthesiser.
#include "qire/synth/recording_writer.h"

#include <sndfile.h>

#include <vector>

namespace qire::synth {

namespace {

// Streams a synthesiser into an audio file through libsndfile. WriteRecording opens the file in
// the format FormatOf selects, sets quality, tags and clipping before the first samples, then
// alternates Render and write until Render returns 0 or a write falls short.
int FormatOf(FileKind kind)
{
    switch (kind) {
    case FileKind::Wav16: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case FileKind::WavFloat: return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    case FileKind::Flac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case FileKind::OggVorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case FileKind::OggOpus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case FileKind::Mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    return 0;
}

}  // namespace

// Writing starts at the synthesiser's current position, so frames rendered earlier are not in the
// file. sampleRate only labels the file and nothing is resampled: it must equal synth.SampleRate()
// for pitch and speed to hold.
bool WriteRecording(const std::string& path, BeaconSynth& synth, int sampleRate, FileKind kind, double vorbisQuality,
                    const RecordingTags& tags)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = synth.Channels();
    info.format = FormatOf(kind);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    if (kind == FileKind::OggVorbis)
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &vorbisQuality, sizeof vorbisQuality);
    if (!tags.BextDate.empty()) {
        SF_BROADCAST_INFO bext{};
        // copy stops at the field size and adds no terminator; a ten-character date fills its
        // field exactly.
        tags.BextDate.copy(bext.origination_date, sizeof bext.origination_date);
        tags.BextTime.copy(bext.origination_time, sizeof bext.origination_time);
        if (sf_command(file, SFC_SET_BROADCAST_INFO, &bext, sizeof bext) != SF_TRUE) {
            sf_close(file);
            return false;
        }
    }
    if (!tags.Date.empty() && sf_set_string(file, SF_STR_DATE, tags.Date.c_str()) != 0) {
        sf_close(file);
        return false;
    }
    // Integer formats clip rather than wrap.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    std::vector<float> block(8192 * static_cast<std::size_t>(synth.Channels()));
    bool ok = true;
    for (std::size_t n; ok && (n = synth.Render(block)) > 0;)
        ok = sf_writef_float(file, block.data(), static_cast<sf_count_t>(n)) == static_cast<sf_count_t>(n);
    // sf_close stands first so that the file is closed even after a failed write.
    return sf_close(file) == 0 && ok;
}

}  // namespace qire::synth
