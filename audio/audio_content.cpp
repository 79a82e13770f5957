// Magic numbers of the containers libsndfile reads.
#include "qire/audio/audio_content.h"

#include <cstring>

namespace qire::audio {

namespace {

bool StartsWith(std::span<const unsigned char> head, std::size_t at, const char* magic)
{
    const std::size_t n = std::strlen(magic);
    return head.size() >= at + n && std::memcmp(head.data() + at, magic, n) == 0;
}

}  // namespace

bool LooksLikeAudio(std::span<const unsigned char> head)
{
    if ((StartsWith(head, 0, "RIFF") || StartsWith(head, 0, "RF64")) && StartsWith(head, 8, "WAVE"))
        return true;
    if (StartsWith(head, 0, "FORM") && (StartsWith(head, 8, "AIFF") || StartsWith(head, 8, "AIFC")))
        return true;
    if (StartsWith(head, 0, "fLaC") || StartsWith(head, 0, "OggS") || StartsWith(head, 0, ".snd") ||
        StartsWith(head, 0, "caff") || StartsWith(head, 0, "riff") || StartsWith(head, 0, "ID3"))
        return true;
    // A bare MPEG audio frame: 11 sync bits, a valid layer, bitrate and rate.
    // FF FE is also the byte-order mark of UTF-16 text (little endian), and
    // "FF FE Q" reads as a valid MPEG-1 Layer I header: the mark wins, as
    // such streams are all but extinct and MP3 files are Layer III.
    if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xFE)
        return false;
    if (head.size() >= 3 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0) {
        const int version = (head[1] >> 3) & 3;
        const int layer = (head[1] >> 1) & 3;
        const int bitrate = head[2] >> 4;
        const int rate = (head[2] >> 2) & 3;
        return version != 1 && layer != 0 && bitrate != 0 && bitrate != 15 && rate != 3;
    }
    return false;
}

}  // namespace qire::audio
