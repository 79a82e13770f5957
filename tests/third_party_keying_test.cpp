// Keying made by ebook2cw, a Morse generator of another make, with noise
// of our own added: plain CW without a beacon frame is read as text,
// beacon frames are read whole, and text read without a frame's own
// decoding never becomes a frame.
#include "qire/audio/recording_reader.h"
#include "qire/telemetry/frame_builder.h"
#include "qire/morse/cw_decoder.h"
#include "qire/test/audio_decoding.h"
#include "qire/test/files.h"
#include "qire/test/temp_dir_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class ThirdPartyKeying : public qire::test::TempDirTest {
protected:
    // `text` keyed by ebook2cw at 8 kHz on 700 Hz (extra options: speed),
    // with white noise added so that the key-down tone is `snrDb` over the
    // noise in 2500 Hz (none where it is infinite).
    std::vector<std::complex<float>> Keyed(const std::string& text, const std::string& options, double snrDb)
    {
        {
            qire::test::WriteFile(dir_ / "in.txt", text + "\n");
        }
        const std::string command = std::string(QIRE_EBOOK2CW) + " -O -s 8000 -f 700 " + options + " -o '" +
                                    (dir_ / "out").string() + "' '" + (dir_ / "in.txt").string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        qire::audio::RecordingReader reader(8000);
        EXPECT_EQ(reader.Open((dir_ / "out0000.ogg").string()), qire::audio::ReadError::None);
        std::vector<std::complex<float>> all = qire::test::ReadAll(reader, 1 << 14);
        // The tone's power: half its peak squared (ebook2cw keys one level).
        double peak = 0.0;
        for (const auto& s : all)
            peak = std::max(peak, double(std::abs(s.real())));
        EXPECT_GT(peak, 0.0);
        if (std::isinf(snrDb))
            return all;
        const double sigma = std::sqrt(0.5 * peak * peak / std::pow(10.0, snrDb / 10.0) * 4000.0 / 2500.0);
        std::mt19937 random(7);
        std::normal_distribution<double> gauss(0.0, sigma);
        for (auto& s : all)
            s = {float(s.real() + gauss(random)), 0.0f};
        return all;
    }

    using Decoded = qire::test::Decoded;

    static Decoded Decode(const std::vector<std::complex<float>>& samples)
    {
        return qire::test::DecodeSamples(std::span<const std::complex<float>>(samples));
    }
};

TEST_F(ThirdPartyKeying, PlainCwWithoutAFrameIsReadAsText)
{
    const std::string call = "CQ CQ CQ DE DL1ABC DL1ABC PSE K";
    const Decoded d = Decode(Keyed(call, "-w 20", 10.0));
    EXPECT_EQ(d.Text, call + "\n");
    EXPECT_TRUE(d.Frames.empty());
}

// Plain CW is read on a clock of its own, its dot measured on a few
// seconds of keying: a fraction of a percent off, it drifts from the
// keying past half a dot within a few words (ebook2cw's elements are also
// a tenth of a dot longer than its gaps). Read on it as measured, a dot
// between slots was left out ("DE" read "TEE", "DL1ABC" "DL1ABTT", "599"
// "EI99"); keying read run by run whose first word the recording's start
// cut gave the rest of it as a word ("CQ" as "Q"); text before a marker
// the search only suspected (clean keying at 15 WPM) was read on that
// marker's clock, a third too slow, as other words. A word shown without
// "?" is one that was sent.
TEST_F(ThirdPartyKeying, PlainCwShowsOnlyWordsThatWereSent)
{
    const std::string text = "CQ CQ CQ DE DL1ABC DL1ABC K DL1ABC DE K0FH K0FH UR RST 599 599 BK TNX FER QSO 73 SK";
    std::istringstream words(text);
    const std::set<std::string> sent{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    const struct {
        const char* Speed;
        double SnrDb;
    } cases[] = {{"-w 22", 0.0}, {"-w 22", 5.0}, {"-w 22", 10.0}, {"-w 28", INFINITY}, {"-w 15", INFINITY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Speed) + " at " + std::to_string(c.SnrDb) + " dB");
        const Decoded d = Decode(Keyed(text, c.Speed, c.SnrDb));
        std::istringstream shown(d.Text);
        int right = 0;
        for (std::string word; shown >> word;)
            if (word.find('?') == std::string::npos) {
                EXPECT_TRUE(sent.contains(word)) << word << " in " << d.Text;
                right += sent.contains(word) ? 1 : 0;
            }
        EXPECT_GE(right, 6) << d.Text;
    }
}

// At the usual speed near the noise, far slower or faster than usual (the
// speed is then taken from the keying heard), and with Farnsworth gaps
// (letters at 25 WPM, gaps as at 15); the last frame ends a few seconds
// before the recording does.
TEST_F(ThirdPartyKeying, BeaconFramesAreReadWholeAtAnySpeed)
{
    const std::vector<std::string> sent = {"QIRE 51 A7 7C C2 41 B1 4A EC C3 0D 70", "QIRE 80 FE ED E4 03 63 B0 19 74 E4 7F",
                                           "QIRE 0F 1E 2D 3C 4B 5A 69 78 87 96 A5"};
    std::string text = "VVV DE QX0TLM";
    for (const std::string& frame : sent)
        text += " DE QX0TLM " + frame + " HI HI";
    const struct {
        const char* Speed;
        double SnrDb;
    } cases[] = {{"-w 22", 0.0}, {"-w 8", 10.0}, {"-w 45", 10.0}, {"-w 25 -e 15", 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Speed);
        const Decoded d = Decode(Keyed(text, c.Speed, c.SnrDb));
        ASSERT_EQ(d.Frames.size(), sent.size()) << d.Text;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_TRUE(d.Frames[i].Record.Decoded()) << d.Text;
            EXPECT_EQ(d.Frames[i].Record.Text, sent[i]);
        }
    }
}

// Fields keyed after a bare "QIRE" (no call before it, so no marker to
// find) are read as text, and that text holds no frame.
TEST_F(ThirdPartyKeying, TextReadWithoutAMarkerMakesNoFrame)
{
    const Decoded d = Decode(Keyed("QIRE 51 A7 7C C2 41 B1 4A EC C3 0D 70 HI HI", "-w 20", 10.0));
    EXPECT_NE(d.Text.find("???? 51 A7 7C C2 41 B1 4A EC C3 0D 70"), std::string::npos) << d.Text;
    EXPECT_TRUE(d.Frames.empty()) << d.Text;
}

}  // namespace
