// Keying that the decoder's model does not expect, made here with nothing
// shared with the decoder or the synthesiser: a literal ITU table and a
// keyer of its own. The alphabet is checked against that table; and
// frames keyed with long dashes, Farnsworth gaps or jittered elements may
// come out garbled, but a frame shown whole is always the frame sent.
#include "qire/telemetry/frame_builder.h"
#include "qire/morse/cw_decoder.h"
#include "qire/morse/morse_alphabet.h"
#include "qire/reception/receiver.h"
#include "qire/test/audio_decoding.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <algorithm>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ITU-R M.1677-1: letters and figures.
const std::map<char, std::string> kItu = {
    {'A', ".-"},    {'B', "-..."},  {'C', "-.-."},  {'D', "-.."},   {'E', "."},     {'F', "..-."},
    {'G', "--."},   {'H', "...."},  {'I', ".."},    {'J', ".---"},  {'K', "-.-"},   {'L', ".-.."},
    {'M', "--"},    {'N', "-."},    {'O', "---"},   {'P', ".--."},  {'Q', "--.-"},  {'R', ".-."},
    {'S', "..."},   {'T', "-"},     {'U', "..-"},   {'V', "...-"},  {'W', ".--"},   {'X', "-..-"},
    {'Y', "-.--"},  {'Z', "--.."},  {'0', "-----"}, {'1', ".----"}, {'2', "..---"}, {'3', "...--"},
    {'4', "....-"}, {'5', "....."}, {'6', "-...."}, {'7', "--..."}, {'8', "---.."}, {'9', "----."},
};

TEST(ForeignKeying, AlphabetIsTheItuTable)
{
    for (const auto& [letter, code] : kItu) {
        EXPECT_EQ(qire::morse::CodeOf(letter), code) << letter;
        EXPECT_EQ(qire::morse::CodeOf(char(std::tolower(letter))), code) << letter;
    }
}

struct Keying {
    const char* name;
    double dash = 3.0;       // dots
    double gapStretch = 1.0; // letter and word gaps, as Farnsworth senders stretch them
    double jitter = 0.0;     // relative, per element and gap
};

// A steady line in the receiver's passband (a carrier, a birdie, hum).
struct SteadyLine {
    double hz;
    double dbOverBeacon;
};

// Another station in the passband, keying its own text (repeated) at its
// own pitch and speed all through the audio.
struct OtherStation {
    double hz;
    double dbOverBeacon;
    double wpm;
    std::string text;
};

// Key-down and key-up runs, in seconds, of `text` keyed as `k` says. A
// "_" is a gap of five dots, as long from a letter gap as from a word gap
// (a hand that hesitates).
std::vector<std::pair<bool, double>> Runs(const std::string& text, double wpm, const Keying& k, std::mt19937& random)
{
    const double dot = 1.2 / wpm;
    std::normal_distribution<double> gauss;
    std::vector<std::pair<bool, double>> runs;
    auto add = [&](bool on, double seconds) { runs.emplace_back(on, seconds * std::max(0.2, 1.0 + k.jitter * gauss(random))); };
    bool firstInWord = true;
    for (char c : text) {
        if (c == ' ' || c == '_') {
            add(false, (c == ' ' ? 7 : 5) * dot * k.gapStretch);
            firstInWord = true;
            continue;
        }
        if (!firstInWord)
            add(false, 3 * dot * k.gapStretch);
        firstInWord = false;
        const std::string& code = kItu.at(c);
        for (std::size_t e = 0; e < code.size(); ++e) {
            if (e > 0)
                add(false, dot);
            add(true, code[e] == '.' ? dot : k.dash * dot);
        }
    }
    return runs;
}

// `runs` as one key state per sample, `count` samples (key up after them).
std::vector<bool> KeyStates(const std::vector<std::pair<bool, double>>& runs, double rate, std::size_t count)
{
    std::vector<bool> states;
    for (const auto& [on, seconds] : runs)
        states.insert(states.end(), std::size_t(seconds * rate), on);
    states.resize(count, false);
    return states;
}

// What reaches the receiver beside the keying: steady lines, clicks, other
// stations, a tumbling sender's fading in nulls `spinHz` times a second
// (two lobes of an antenna pattern a turn, nulls `nullDb` deep between
// them), and the SNR in 2500 Hz.
struct Reception {
    std::vector<SteadyLine> lines = {};
    double clicksPerSecond = 0.0;
    std::vector<OtherStation> others = {};
    double spinHz = 0.0;
    double nullDb = 20.0;
    double snrDb = 10.0;
};

// Text keyed at 22 WPM on 700 Hz at 8 kHz, received as `r` says.
std::vector<float> KeyText(const std::string& text, const Keying& k, unsigned seed, const Reception& r = {})
{
    const auto& [lines, clicksPerSecond, others, spinHz, nullDb, snrDb] = r;
    constexpr double Rate = 8000.0;
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss;
    std::vector<std::pair<bool, double>> runs{{false, 1.0}};
    for (const auto& run : Runs(text, 22.0, k, random))
        runs.push_back(run);
    runs.emplace_back(false, 2.0);
    double seconds = 0.0;
    for (const auto& run : runs)
        seconds += run.second;
    const auto count = std::size_t(seconds * Rate);
    const std::vector<bool> beacon = KeyStates(runs, Rate, count);
    std::vector<std::vector<bool>> otherKeys;
    for (const OtherStation& other : others) {
        std::string repeated;
        while (repeated.size() * 1.2 / other.wpm * 8 < seconds)  // a sign takes at most 8 dots or so
            repeated += other.text + " ";
        otherKeys.push_back(KeyStates(Runs(repeated, other.wpm, Keying{"Other"}, random), Rate, count));
    }
    const double amplitude = std::sqrt(2.0 * std::pow(10.0, snrDb / 10.0));  // over noise power 1 ...
    const double sigma = 1.0 / std::sqrt(2500.0 / (Rate / 2.0)); // ... in 2500 Hz
    std::vector<float> audio;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / Rate;
        double tone = beacon[i] ? amplitude * std::sin(2.0 * std::numbers::pi * 700.0 * t) : 0.0;
        if (spinHz > 0.0)
            tone *= std::max(std::pow(10.0, -nullDb / 20.0), std::pow(std::abs(std::cos(std::numbers::pi * spinHz * t)), 1.5));
        for (const SteadyLine& line : lines)
            tone += amplitude * std::pow(10.0, line.dbOverBeacon / 20.0) * std::sin(2.0 * std::numbers::pi * line.hz * t);
        for (std::size_t o = 0; o < others.size(); ++o)
            if (otherKeys[o][i])
                tone += amplitude * std::pow(10.0, others[o].dbOverBeacon / 20.0) *
                        std::sin(2.0 * std::numbers::pi * others[o].hz * t);
        // A click: one sample 40 dB over the beacon's peak.
        if (clicksPerSecond > 0.0 && std::uniform_real_distribution<double>()(random) < clicksPerSecond / Rate)
            tone += (random() % 2 ? 100.0 : -100.0) * amplitude;
        audio.push_back(float(0.05 * (tone + sigma * gauss(random))));
    }
    return audio;
}

// Frames as the beacon sends them, "HI HI" after each, keyed as KeyText does.
std::vector<float> KeyFrames(const std::vector<std::string>& frames, const Keying& k, unsigned seed,
                             const Reception& r = {})
{
    std::string text;
    for (const std::string& frame : frames)
        text += "DE QX0TLM " + frame + " HI HI ";
    return KeyText(text, k, seed, r);
}

// `count` frames of random bytes ("QIRE 5C ..."), from `seed`.
std::vector<std::string> RandomFrames(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::vector<std::string> frames;
    for (int f = 0; f < count; ++f) {
        std::string frame = "QIRE";
        for (int b = 0; b < 11; ++b) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", unsigned(random() % 256));
            frame += hex;
        }
        frames.push_back(frame);
    }
    return frames;
}

// Every frame shown whole must be one sent. Returns how many were.
int WholeFramesSent(const qire::test::Decoded& decoded, const std::vector<std::string>& sent)
{
    const std::set<std::string> right(sent.begin(), sent.end());
    int whole = 0;
    for (const qire::Frame& frame : decoded.Frames)
        if (frame.Record.Decoded()) {
            EXPECT_TRUE(right.count(frame.Record.Text)) << "shown whole but not sent: " << frame.Record.Text;
            ++whole;
        }
    return whole;
}

// Six random frames keyed so (seed `frames` for their bytes, `noise` for
// the audio), decoded: every frame shown whole must be one sent. Returns
// how many were.
int WholeFramesChecked(const Keying& keying, unsigned frames, unsigned noise)
{
    const std::vector<std::string> sent = RandomFrames(frames, 6);
    const std::vector<float> audio = KeyFrames(sent, keying, noise);
    return WholeFramesSent(qire::test::DecodeSamples(std::span<const float>(audio), 4000), sent);
}

class ForeignKeyingFrames : public testing::TestWithParam<Keying> {};

TEST_P(ForeignKeyingFrames, ShownWholeOnlyWhenRight)
{
    WholeFramesChecked(GetParam(), 11, 3);
}

// A sender whose dashes are not three dots long (a keyer so set, a narrow
// filter): its dash length is heard on the keying and fitted on the
// marker, and the frames are read on it. A sender whose elements wander a
// little (jitter): the fields are read with each element free to drift.
// One whose elements wander far (a tenth of their length): its marker and
// fields are read run by run; so are the fields of one between (5 %) where
// the grid loses their places. At least five of six frames come out whole.
class BentKeyingFrames : public testing::TestWithParam<Keying> {};

TEST_P(BentKeyingFrames, AreReadWhole)
{
    EXPECT_GE(WholeFramesChecked(GetParam(), 5, 7), 5);
}

INSTANTIATE_TEST_SUITE_P(Keyings, BentKeyingFrames,
                         testing::Values(Keying{"ShortDashes", 2.7}, Keying{"LongDashes", 3.5},
                                         Keying{"LongestDashes", 4.0}, Keying{"Jitter2Percent", 3.0, 1.0, 0.02},
                                         Keying{"Jitter3Percent", 3.0, 1.0, 0.03},
                                         Keying{"Jitter5Percent", 3.0, 1.0, 0.05},
                                         Keying{"Jitter10Percent", 3.0, 1.0, 0.1},
                                         Keying{"LongDashesJitter10Percent", 3.5, 1.0, 0.1},
                                         Keying{"FarnsworthJitter10Percent", 3.0, 1.5, 0.1}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Keyings, ForeignKeyingFrames,
                         testing::Values(Keying{"Exact"}, Keying{"LongDashes", 3.2}, Keying{"LongerDashesJittered", 3.5, 1.0, 0.1},
                                         Keying{"Farnsworth", 3.0, 1.12}, Keying{"Jitter", 3.0, 1.0, 0.03},
                                         Keying{"MoreJitter", 3.0, 1.0, 0.05}),
                         [](const auto& info) { return std::string(info.param.name); });

std::string DecodedText(const std::vector<float>& audio)
{
    return qire::test::DecodeSamples(std::span<const float>(audio)).Text;
}

// Exact keying from a keyer of another make is read whole.
TEST(ForeignKeying, ExactKeyingIsReadWhole)
{
    const std::vector<std::string> sent = {"QIRE 51 A7 7C C2 41 B1 4A EC C3 0D 70", "QIRE 80 FE ED E4 03 63 B0 19 74 E4 7F"};
    const std::string text = DecodedText(KeyFrames(sent, Keying{"Exact"}, 5));
    for (const std::string& frame : sent)
        EXPECT_NE(text.find(frame), std::string::npos) << text;
}

// Farnsworth sending: the letters at 22 WPM, the gaps between letters and
// words stretched as for a slower speed (2.75 times: 25 WPM letters at 15
// WPM). The stretch is heard in the keying and the marker fitted to it;
// the words between frames are read with those gaps too (and with plain
// gaps, 1.0, as before). At 0 dB with gaps 1.4 times as long, the words'
// reading once slipped past its last slot, back onto it, and went on
// there for ever (memory without bound).
TEST(ForeignKeying, FarnsworthGapsAreReadWhole)
{
    const std::vector<std::string> sent = {"QIRE 51 A7 7C C2 41 B1 4A EC C3 0D 70", "QIRE 80 FE ED E4 03 63 B0 19 74 E4 7F",
                                           "QIRE 0F 3C 99 D2 6B 00 E1 58 A4 27 C6"};
    for (const double stretch : {1.0, 1.5, 2.0, 2.75}) {
        const std::string text = DecodedText(KeyFrames(sent, Keying{"Farnsworth", 3.0, stretch}, 5));
        for (const std::string& frame : sent)
            EXPECT_NE(text.find(frame + "\nHI HI"), std::string::npos) << stretch << ": " << text;
    }
    const std::vector<std::string> weak = RandomFrames(12, 4);
    const std::string text = DecodedText(KeyFrames(weak, Keying{"Farnsworth", 3.0, 1.4}, 12, {.snrDb = 0.0}));
    for (const std::string& frame : weak)
        EXPECT_NE(text.find(frame + "\nHI HI"), std::string::npos) << text;
}

// Every frame sent came out, each field shown is the one sent, and at
// least `least` fields of each are shown.
void ExpectKnownFieldsRight(const qire::test::Decoded& decoded, const std::vector<std::string>& sent, int least)
{
    ASSERT_EQ(decoded.Frames.size(), sent.size()) << decoded.Text;
    for (std::size_t f = 0; f < sent.size(); ++f) {
        const std::string& got = decoded.Frames[f].Record.Text;
        ASSERT_EQ(got.size(), sent[f].size()) << got;
        int known = 0;
        for (std::size_t at = 5; at < got.size(); at += 3) {
            const std::string field = got.substr(at, 2);
            if (field.find('?') != std::string::npos)
                continue;
            ++known;
            EXPECT_EQ(field, sent[f].substr(at, 2)) << got;
        }
        EXPECT_GE(known, least) << got;
    }
}

// A tumbling sender fades in nulls (1.5 a second, 20 dB deep) far too
// fast for a level taken over a few letters: the level follows the turn,
// found by folding the marker's key-down slots on its period. Every frame
// comes out, nearly every field with its value; a sign deep in a null may
// be unsure, never wrong.
// (A slower turn with deeper nulls, one a second 30 dB deep, of a sender
// 20 dB over the noise, holds the marker's slots in a null for longer
// and leaves the tone well over the noise in them: its frames are found
// too, and most fields come out.)
TEST(ForeignKeying, SpinFadedFramesKeepTheirFields)
{
    const std::vector<std::string> sent = {"QIRE 51 A7 7C C2 41 B1 4A EC C3 0D 70", "QIRE 80 FE ED E4 03 63 B0 19 74 E4 7F",
                                           "QIRE 0F 3C 99 D2 6B 00 E1 58 A4 27 C6"};
    // The words between frames follow the turn too: a letter shown is one
    // that was sent ("HI HI"), a letter in a null is "?" or not shown.
    auto expectOnlyHiBetween = [](const std::string& text) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("QIRE") != std::string::npos)
                continue;
            for (const char c : line)
                EXPECT_TRUE(c == 'H' || c == 'I' || c == ' ' || c == '?') << line;
        }
    };
    const std::vector<float> audio = KeyFrames(sent, Keying{"Exact"}, 5, {.spinHz = 1.5});
    const qire::test::Decoded decoded = qire::test::DecodeSamples(std::span<const float>(audio), 4000);
    ExpectKnownFieldsRight(decoded, sent, 9);
    expectOnlyHiBetween(decoded.Text);
    const std::vector<float> slower = KeyFrames(sent, Keying{"Exact"}, 6, {.spinHz = 1.0, .nullDb = 30.0, .snrDb = 20.0});
    const qire::test::Decoded slow = qire::test::DecodeSamples(std::span<const float>(slower), 4000);
    ExpectKnownFieldsRight(slow, sent, 8);
    expectOnlyHiBetween(slow.Text);
}

// Digits keyed alike but for one slot (B and 5, F and 5, C and 6) with
// that slot in a null of a turn twice a second: a strong sender's slot
// there still holds a good part of its level, and the pair is told apart;
// at a one-in-a-hundred chance that it sounds key-up, each such digit
// stayed at 0.99 and these frames came out partial (1 whole of 8).
TEST(ForeignKeying, SpinNullsBetweenDigitsKeyedAlikeLeaveFramesWhole)
{
    int whole = 0;
    for (const unsigned seed : {2u, 7u}) {
        const std::vector<std::string> sent = RandomFrames(seed, 4);
        const std::vector<float> audio = KeyFrames(sent, Keying{"Exact"}, seed, {.spinHz = 2.0, .snrDb = 10.0});
        SCOPED_TRACE(seed);
        whole += WholeFramesSent(qire::test::DecodeSamples(std::span<const float>(audio), 4000), sent);
    }
    EXPECT_GE(whole, 3);
}

// A slow turn (one null in two seconds, 30 dB deep) holds most of a letter
// in its null. What the null leaves of it can be another letter with a
// long gap after it ("5" heard as its first dot, "E"); the keying's runs
// know nothing of the turn and took such a letter for sure: these frames
// were shown whole with a wrong byte ("05" as "0E", "7C" as "7E").
// Four random frames (from `seed`) under a slow turn, one null in two
// seconds 30 dB deep: every frame is found, every one shown whole was sent.
void ExpectSlowSpinFramesFoundAndRight(unsigned seed, double snrDb)
{
    const std::vector<std::string> sent = RandomFrames(seed, 4);
    const std::vector<float> audio =
        KeyFrames(sent, Keying{"Exact"}, seed, {.spinHz = 0.5, .nullDb = 30.0, .snrDb = snrDb});
    const qire::test::Decoded decoded = qire::test::DecodeSamples(std::span<const float>(audio), 4000);
    SCOPED_TRACE(seed);
    WholeFramesSent(decoded, sent);
    EXPECT_EQ(decoded.Frames.size(), sent.size()) << decoded.Text;
}

TEST(ForeignKeying, SlowSpinNullsDoNotMakeFramesOfShortenedLetters)
{
    for (const unsigned seed : {251u, 320u})
        ExpectSlowSpinFramesFoundAndRight(seed, 0.0);
}

// On a slow turn's edges (one null in two seconds, 30 dB deep) the level
// falls tenfold within a few slots, and the turn, folded over a couple of
// dozen turns, knows its edges only so well: one level per point of it,
// taken mostly from the loud side, called a dash's quiet slot there key-up
// and read "7" (--...) as a sure "3" (...--), "2" (..---) as "8" (---..):
// these frames were shown whole with a wrong byte.
TEST(ForeignKeying, SlowSpinNullEdgesDoNotMakeSureSigns)
{
    ExpectSlowSpinFramesFoundAndRight(170, 0.0);
    ExpectSlowSpinFramesFoundAndRight(125, 10.0);
}

// A station keying without frames (a call, its words) is read whole; when
// it tumbles (nulls 1.5 or 2 times a second), its words wait until the
// turn is heard and are read on it: a word shown without "?" is a word
// that was sent, never one that the nulls cut out of other signs.
TEST(ForeignKeying, SpinFadedCallsAreNotReadAsOtherWords)
{
    const std::string call = "CQ CQ CQ DE DL1ABC DL1ABC PSE K TEST TEST VVV DE DL1ABC K";
    const std::set<std::string> sent = {"CQ", "DE", "DL1ABC", "PSE", "K", "TEST", "VVV"};
    EXPECT_EQ(DecodedText(KeyText(call + " ", Keying{"Exact"}, 7)), call + "\n");
    for (const double spinHz : {1.5, 2.0}) {
        const std::string text = DecodedText(KeyText(call + " " + call + " ", Keying{"Exact"}, 7, {.spinHz = spinHz}));
        std::istringstream words(text);
        for (std::string word; words >> word;) {
            if (word.find('?') == std::string::npos) {
                EXPECT_TRUE(sent.contains(word)) << spinHz << " Hz: " << word << " in " << text;
            }
        }
    }
}

// Frames read run by run come out the same however the audio is cut into
// blocks (as a sound card, a file or the window's reader cut it): what the
// keying's measurements steer may not hang on when they were taken.
TEST(ForeignKeying, HandKeyedFramesDoNotDependOnTheBlocks)
{
    const std::vector<std::string> sent = {"QIRE 51 A7 7C C2 41 B1 4A EC C3 0D 70", "QIRE 80 FE ED E4 03 63 B0 19 74 E4 7F",
                                           "QIRE 0F 3C 99 D2 6B 00 E1 58 A4 27 C6"};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const std::vector<float> audio = KeyFrames(sent, Keying{"Hand", 3.5, 1.0, 0.1}, seed);
        const std::string whole = qire::test::DecodeSamples(std::span<const float>(audio), 4096).Text;
        for (const std::size_t block : {37u, 1000u, 3333u})
            EXPECT_EQ(qire::test::DecodeSamples(std::span<const float>(audio), block).Text, whole) << seed << " " << block;
    }
}

// Read run by run, a gap between two fields that could as well be a gap
// between letters is placed by the frame's format (two letters a field):
// the fields after it are not lost.
TEST(ForeignKeying, HandKeyedFieldsArePlacedByTheirFormat)
{
    const std::vector<std::string> keyed = {"QIRE 51 A7_7C C2 41 B1 4A EC C3 0D 70", "QIRE 80 FE ED E4 03 63 B0_19 74 E4 7F",
                                            "QIRE 0F_3C 99 D2 6B 00 E1 58 A4 27 C6"};
    std::vector<std::string> sent = keyed;
    for (std::string& frame : sent)
        std::replace(frame.begin(), frame.end(), '_', ' ');
    ExpectKnownFieldsRight(
        qire::test::DecodeSamples(std::span<const float>(KeyFrames(keyed, Keying{"Hand", 3.5, 1.0, 0.1}, 3)), 4000), sent,
        10);
}

// A call keyed by a hand whose elements wander a tenth of their length
// (dashes of three and 3.5 dots) is read run by run: every word shown
// without "?" was sent, and most of them are shown. On a clock the call
// came out as other words, sure ("V UV D TKD MOTLTT" for "VVV DE QX0TLM").
TEST(ForeignKeying, HandKeyedCallsAreNotReadAsOtherWords)
{
    const std::string call = "CQ CQ CQ DE DL1ABC DL1ABC PSE K TEST TEST VVV DE DL1ABC K";
    const std::set<std::string> sent = {"CQ", "DE", "DL1ABC", "PSE", "K", "TEST", "VVV"};
    for (const double dash : {3.0, 3.5}) {
        const std::string text = DecodedText(KeyText(call + " " + call + " ", Keying{"Hand", dash, 1.0, 0.1}, 7));
        std::istringstream words(text);
        int shown = 0;
        for (std::string word; words >> word;) {
            if (word.find('?') == std::string::npos) {
                EXPECT_TRUE(sent.contains(word)) << dash << ": " << word << " in " << text;
                ++shown;
            }
        }
        EXPECT_GE(shown, 15) << dash << ": " << text;
    }
}

// A line that is not keyed is never taken for the beacon, however much
// stronger: a carrier 300 Hz away, mains hum's harmonics.
TEST(ForeignKeying, SteadyLinesStrongerThanTheBeaconAreNotTakenForIt)
{
    const std::vector<std::string> sent = {"QIRE 51 A7 7C C2 41 B1 4A EC C3 0D 70", "QIRE 80 FE ED E4 03 63 B0 19 74 E4 7F"};
    const std::vector<std::vector<SteadyLine>> cases = {
        {{1000.0, 10.0}},
        {{250.0, 6.0}, {350.0, 3.0}, {450.0, 6.0}, {550.0, 0.0}, {650.0, -3.0}, {750.0, -6.0}},
    };
    for (const auto& lines : cases) {
        const std::string text = DecodedText(KeyFrames(sent, Keying{"Exact"}, 5, {.lines = lines}));
        for (const std::string& frame : sent)
            EXPECT_NE(text.find(frame), std::string::npos) << lines.front().hz << " Hz: " << text;
    }
}

// Clicks (one sample each, 40 dB over the beacon, three a second) are
// blanked: the frames under them are read whole.
TEST(ForeignKeying, ClicksDoNotHideTheFrames)
{
    const std::vector<std::string> sent = {"QIRE 51 A7 7C C2 41 B1 4A EC C3 0D 70", "QIRE 80 FE ED E4 03 63 B0 19 74 E4 7F"};
    const std::string text = DecodedText(KeyFrames(sent, Keying{"Exact"}, 5, {.clicksPerSecond = 3.0}));
    for (const std::string& frame : sent)
        EXPECT_NE(text.find(frame), std::string::npos) << text;
}

// The frames of `audio` (at 8 kHz) as the receiver gives them: it also
// decodes keyed tones other than the strongest.
std::vector<std::string> ReceivedFrames(const std::vector<float>& audio)
{
    std::vector<std::string> frames;
    qire::reception::Receiver receiver({}, [&](const qire::Frame& frame, const qire::HeardAt&) {
        frames.push_back(frame.Record.Text);
    });
    std::vector<std::complex<float>> samples(audio.begin(), audio.end());
    for (std::size_t at = 0; at < samples.size(); at += 4000)
        receiver.Process(std::span(samples.data() + at, std::min<std::size_t>(4000, samples.size() - at)));
    receiver.Finish();
    return frames;
}

// The beacon is not the strongest keyed tone: another station calls CQ
// 150 Hz away, 6 dB stronger, or a second beacon is louder. Each beacon's
// frames are read whole, each once.
TEST(ForeignKeying, EveryBeaconIsReadBesideStrongerStations)
{
    const std::vector<std::string> sent = {"QIRE 51 A7 7C C2 41 B1 4A EC C3 0D 70", "QIRE 80 FE ED E4 03 63 B0 19 74 E4 7F"};
    const std::string second = "QIRE 0C 3D 90 11 5A 66 07 B8 F2 2E 49";
    struct Case {
        const char* name;
        OtherStation other;
        bool secondBeacon;
    };
    const std::vector<Case> cases = {
        {"CQ", {850.0, 6.0, 20.0, "CQ CQ DE DL1ABC DL1ABC K"}, false},
        {"SecondBeacon", {1300.0, 3.0, 18.0, "DE QX0TLM " + second + " HI HI"}, true},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> frames = ReceivedFrames(KeyFrames(sent, Keying{"Exact"}, 5, {.others = {c.other}}));
        std::string all;
        for (const std::string& frame : frames)
            all += frame + "\n";
        for (const std::string& frame : sent)
            EXPECT_EQ(std::count(frames.begin(), frames.end(), frame), 1) << c.name << ": " << all;
        if (c.secondBeacon) {
            EXPECT_GE(std::count(frames.begin(), frames.end(), second), 1) << c.name << ": " << all;
        }
        for (const std::string& frame : frames)
            EXPECT_TRUE(std::count(sent.begin(), sent.end(), frame) || frame == second || frame.find('?') != std::string::npos)
                << c.name << ": shown whole but not sent: " << frame;
    }
}

}  // namespace
