// Reading recordings: every container and codec the reader promises, any
// rate, mixed channels and I/Q, and the bad files it must refuse cleanly.
#include "qire/audio/audio_content.h"
#include "qire/audio/recording_reader.h"
#include "qire/synth/beacon_synth.h"
#include "qire/synth/recording_writer.h"
#include "qire/test/audio_decoding.h"
#include "qire/test/files.h"
#include "qire/test/temp_dir_fixture.h"
#include "qire/test/wav_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace {

using qire::audio::ChannelUse;
using qire::audio::ReadError;
using qire::audio::RecordingReader;
using qire::synth::FileKind;
using qire::test::ReadAll;
using qire::test::WavHeader;

// A directory per test, and the paths of files in it.
class AudioFileTest : public qire::test::TempDirTest {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
};

// Bytes of a literal, zeros included.
template <std::size_t N>
std::string Bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}

// Power of the samples at a frequency (a single DFT bin), relative to all.
double ShareAt(const std::vector<std::complex<float>>& x, double hz, double rate)
{
    std::complex<double> bin{};
    double total = 0.0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        bin += std::complex<double>(x[n]) * std::polar(1.0, -2.0 * std::numbers::pi * hz * static_cast<double>(n) / rate);
        total += std::norm(x[n]);
    }
    return std::norm(bin) / (total * static_cast<double>(x.size()));
}

struct FormatCase {
    const char* name;
    FileKind kind;
    const char* extension;
    int rate;
    bool iq;  // two channels
};

class ReadsFormat : public AudioFileTest, public ::testing::WithParamInterface<FormatCase> {};

// A clean keyed tone written in each format comes back at the working rate
// with its tone where it was (for I/Q, on the side of zero it was on).
TEST_P(ReadsFormat, ToneComesBackAtWorkingRate)
{
    const FormatCase& c = GetParam();
    qire::synth::ToneSettings tone;
    tone.SampleRate = c.rate;
    tone.PitchHz = c.iq ? -600.0 : 600.0;
    tone.Noise = false;
    tone.IQ = c.iq;
    tone.LeadSeconds = tone.TailSeconds = 0.2;
    qire::synth::BeaconSynth beacon("TTT", tone);
    const double seconds = static_cast<double>(beacon.TotalFrames()) / c.rate;
    const std::string path = Path(std::string("tone.") + c.extension);
    ASSERT_TRUE(qire::synth::WriteRecording(path, beacon, c.rate, c.kind));

    RecordingReader reader(8000);
    ASSERT_EQ(reader.Open(path, c.iq ? ChannelUse::IQ : ChannelUse::Mixed), ReadError::None);
    EXPECT_EQ(reader.Info().SampleRate, c.rate);
    EXPECT_EQ(reader.Info().Channels, c.iq ? 2 : 1);
    const auto samples = ReadAll(reader);
    EXPECT_EQ(reader.Error(), ReadError::None);
    // Lossy codecs pad a little at the ends.
    EXPECT_NEAR(static_cast<double>(samples.size()) / 8000.0, seconds, 0.08);
    const double wanted = ShareAt(samples, tone.PitchHz, 8000);
    // A real tone has half its power on each side of zero.
    EXPECT_GT(wanted, c.iq ? 0.3 : 0.15) << "the tone is not at " << tone.PitchHz << " Hz";
    if (c.iq) {
        EXPECT_LT(ShareAt(samples, 600.0, 8000), 0.01 * wanted) << "I/Q came back mirrored";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ReadsFormat,
    ::testing::Values(FormatCase{"Wav16At4k", FileKind::Wav16, "wav", 4000, false},
                      FormatCase{"Wav16At8k", FileKind::Wav16, "wav", 8000, false},
                      FormatCase{"WavFloatAt192k", FileKind::WavFloat, "wav", 192000, false},
                      FormatCase{"WavFloatAt384k", FileKind::WavFloat, "wav", 384000, false},
                      FormatCase{"FlacAt44k1", FileKind::Flac, "flac", 44100, false},
                      FormatCase{"OggVorbisAt48k", FileKind::OggVorbis, "ogg", 48000, false},
                      FormatCase{"OggOpusAt48k", FileKind::OggOpus, "opus", 48000, false},
                      FormatCase{"Mp3At22k05", FileKind::Mp3, "mp3", 22050, false},
                      FormatCase{"IqWavAt48k", FileKind::Wav16, "wav", 48000, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Two channels, read as audio, are averaged.
TEST_F(AudioFileTest, StereoIsMixed)
{
    qire::synth::ToneSettings tone;
    tone.Noise = false;
    tone.IQ = true;  // I = cos, Q = sin: their mean is a real tone
    tone.PitchHz = 500;
    qire::synth::BeaconSynth beacon("T", tone);
    const std::string path = Path("stereo.wav");
    ASSERT_TRUE(qire::synth::WriteRecording(path, beacon, tone.SampleRate, FileKind::WavFloat));
    RecordingReader reader;
    ASSERT_EQ(reader.Open(path), ReadError::None);
    const auto samples = ReadAll(reader);
    ASSERT_FALSE(samples.empty());
    for (const auto& s : samples)
        ASSERT_EQ(s.imag(), 0.0f);
    // One short dash in the recording: a small but clear share.
    EXPECT_GT(ShareAt(samples, 500.0, 8000), 0.02);
    EXPECT_LT(ShareAt(samples, 900.0, 8000), 0.001);
}

struct BadCase {
    const char* name;
    std::string bytes;
    ChannelUse use;
    ReadError expected;
};

class RefusesBadRecording : public AudioFileTest, public ::testing::WithParamInterface<BadCase> {};

// Each bad file gives its own error, from Open or at the end of reading,
// and never an exception.
TEST_P(RefusesBadRecording, WithItsReason)
{
    const BadCase& c = GetParam();
    const std::string path = Path("bad.wav");
    qire::test::WriteFile(path, c.bytes);
    RecordingReader reader;
    ReadError error = reader.Open(path, c.use);
    if (error == ReadError::None) {
        ReadAll(reader);
        error = reader.Error();
    }
    EXPECT_EQ(error, c.expected) << qire::audio::ReadErrorKey(error);
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, RefusesBadRecording,
    ::testing::Values(
        BadCase{"ZeroLength", "", ChannelUse::Mixed, ReadError::Empty},
        BadCase{"BeaconText", "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E 9F 4C B4 E2 HIHI\r\n", ChannelUse::Mixed,
                ReadError::NotAudio},
        BadCase{"OneHertzHeader", WavHeader(1, 2000) + std::string(2000, '\1'), ChannelUse::Mixed,
                ReadError::UnsupportedRate},
        BadCase{"HeaderOnly", WavHeader(8000, 0), ChannelUse::Mixed, ReadError::Empty},
        BadCase{"Truncated", WavHeader(8000, 16000) + std::string(3000, '\2'), ChannelUse::Mixed,
                ReadError::Truncated},
        BadCase{"MonoAsIq", WavHeader(8000, 200) + std::string(200, '\3'), ChannelUse::IQ,
                ReadError::NeedsTwoChannels}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioFileTest, MissingFileCannotBeOpened)
{
    RecordingReader reader;
    EXPECT_EQ(reader.Open(Path("no such file.wav")), ReadError::CannotOpen);
    EXPECT_EQ(reader.Open(Path("")), ReadError::CannotOpen);  // a directory
}

struct ContentCase {
    const char* name;
    std::string head;
    bool audio;
};

class RecognisesContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(RecognisesContent, ByFirstBytes)
{
    const std::string& h = GetParam().head;
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(h.data()), h.size());
    EXPECT_EQ(qire::audio::LooksLikeAudio(bytes), GetParam().audio);
}

INSTANTIATE_TEST_SUITE_P(
    Heads, RecognisesContent,
    ::testing::Values(ContentCase{"Wav", WavHeader(8000, 0), true},
                      ContentCase{"Flac", Bytes("fLaC\0\0\0\x22"), true},
                      ContentCase{"Ogg", Bytes("OggS\0\2"), true},
                      ContentCase{"Mp3WithTag", Bytes("ID3\3\0"), true},
                      ContentCase{"Mp3Frame", "\xFF\xFB\x90\x64", true},
                      ContentCase{"BeaconLog", "DE QX0TLM QIRE 89 CF AD", false},
                      ContentCase{"RiffNotWave", Bytes("RIFF\0\0\0\0AVI LIST"), false},
                      ContentCase{"Empty", "", false},
                      ContentCase{"ByteOrderMarkText", "\xEF\xBB\xBFQIRE 00", false},
                      ContentCase{"Utf16LittleEndianText", Bytes("\xFF\xFEQ\0I\0R\0E\0"), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
