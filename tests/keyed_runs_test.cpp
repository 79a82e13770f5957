// Keying read run by run: jittered keying with long dashes is read as
// sent, and a run that fits none of the keying's lengths (a dash as long
// as two dots, a gap between a letter's and a word's, a fade inside a
// dash) leaves its letter or its word gap unsure, never another one.
#include "qire/morse/keyed_runs.h"
#include "qire/morse/baseband_ring.h"
#include "qire/morse/tone_front_end.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using qire::morse::BasebandRing;
using qire::morse::KeyedRunsReading;
using qire::morse::ReadKeyedRuns;

constexpr double Rate = qire::morse::ToneFrontEnd::BasebandRate;
constexpr double Dot = 1.2 / 22.0 * Rate;  // 22 WPM, in baseband samples

// The signs these tests key, from the ITU table (not the decoder's).
const std::map<char, std::string> kCodes = {
    {'A', ".-"},    {'C', "-.-."},  {'D', "-.."},   {'E', "."},     {'H', "...."}, {'I', ".."},
    {'L', ".-.."},  {'M', "--"},    {'Q', "--.-"},  {'R', ".-."},   {'T', "-"},    {'X', "-..-"},
    {'0', "-----"}, {'3', "...--"}, {'5', "....."}, {'6', "-...."}, {'B', "-..."},
};

// Runs (key down or up, in dots) of `text`: dashes `dash` dots, each run
// `jitter` (relative) off its length.
struct KeyRun {
    bool Down;
    double Dots;
};
std::vector<KeyRun> Keyed(const std::string& text, double dash, double jitter, std::mt19937& random)
{
    std::normal_distribution<double> gauss;
    std::vector<KeyRun> runs{{false, 10.0}};
    auto add = [&](bool down, double dots) { runs.push_back({down, dots * std::max(0.2, 1.0 + jitter * gauss(random))}); };
    bool first = true;
    for (const char c : text) {
        if (c == ' ') {
            add(false, 7.0);
            first = true;
            continue;
        }
        if (!first)
            add(false, 3.0);
        first = false;
        const std::string& code = kCodes.at(c);
        for (std::size_t e = 0; e < code.size(); ++e) {
            if (e > 0)
                add(false, 1.0);
            add(true, code[e] == '.' ? 1.0 : dash);
        }
    }
    runs.push_back({false, 10.0});
    return runs;
}

// The runs as baseband with noise of power 1 a sample: key-down slots hold
// `signal` times the noise's energy over it. `fade` scales the amplitude
// of the key-down run numbered so (from 0), in its middle third.
struct Fade {
    std::size_t Run = 0;
    double Amplitude = 1.0;
};
BasebandRing History(const std::vector<KeyRun>& runs, double signal, std::mt19937& random, Fade fade = {})
{
    std::normal_distribution<double> gauss(0.0, std::sqrt(0.5));
    const double amplitude = std::sqrt(signal / Dot);
    std::vector<std::complex<float>> baseband;
    std::size_t down = 0;
    for (const KeyRun& run : runs) {
        const auto n = static_cast<std::size_t>(run.Dots * Dot);
        for (std::size_t i = 0; i < n; ++i) {
            double a = run.Down ? amplitude : 0.0;
            if (run.Down && down == fade.Run && i > n / 3 && i < 2 * n / 3)
                a *= fade.Amplitude;
            baseband.emplace_back(static_cast<float>(a + gauss(random)), static_cast<float>(gauss(random)));
        }
        down += run.Down ? 1 : 0;
    }
    BasebandRing history;
    history.Append(baseband, std::vector<float>(baseband.size(), 700.0f));
    return history;
}

KeyedRunsReading Read(const BasebandRing& history, double signal)
{
    return ReadKeyedRuns(history, 0.0, static_cast<double>(history.End()), Dot, Dot, signal);
}

// The letters read, "?" for each unsure one, blanks at word gaps.
std::string Shown(const KeyedRunsReading& reading)
{
    std::string text;
    for (const auto& sign : reading.Signs)
        text += !sign.Letter ? ' ' : sign.Confidence >= 0.95 ? sign.Letter : '?';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

TEST(KeyedRuns, JitteredKeyingWithLongDashesIsReadAsSent)
{
    const std::string sent = "DE QX0TLM QIRE 5A 3C 6B HI HI";
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 random(seed);
        const std::vector<KeyRun> runs = Keyed(sent, 3.5, 0.1, random);
        const KeyedRunsReading reading = Read(History(runs, 100.0, random), 100.0);
        ASSERT_TRUE(reading.Read) << seed;
        EXPECT_EQ(Shown(reading), sent) << seed;
        for (const auto& sign : reading.Signs) {
            if (sign.Letter && &sign != &reading.Signs.back()) {
                EXPECT_GE(sign.WordAfter, 0.95) << seed << " " << sign.Letter;
            }
        }
        EXPECT_NEAR(reading.Dot / Dot, 1.0, 0.05) << seed;
        EXPECT_NEAR(reading.DashDots, 3.5, 0.3) << seed;
    }
}

// One run of steady keying bent so that it fits none of the keying's
// lengths: the letter it is in (or the word gap it is) must not be read
// sure as anything else.
struct BentRun {
    const char* name;
    std::size_t run;    // index into the keyed runs
    double dots;        // its length instead
    double fade;        // or its middle faded to this amplitude
    std::size_t letter; // the letter (index among the letters read) it touches
    bool gap;           // a gap: the word it ends or not is unsure
};

class KeyedRunsBent : public testing::TestWithParam<BentRun> {};

TEST_P(KeyedRunsBent, MakeTheirLetterUnsure)
{
    const BentRun& c = GetParam();
    const std::string sent = "HI HI DE QX0TLM QIRE 5A 3C 6B HI HI";
    std::mt19937 random(7);
    std::vector<KeyRun> runs = Keyed(sent, 3.0, 0.0, random);
    std::size_t downs = 0;
    for (std::size_t r = 0; r < c.run; ++r)
        downs += runs[r].Down ? 1 : 0;
    if (c.dots > 0.0)
        runs[c.run].Dots = c.dots;
    const KeyedRunsReading reading = Read(History(runs, 300.0, random, {downs, c.fade}), 300.0);
    ASSERT_TRUE(reading.Read);
    std::vector<const qire::morse::KeyedSign*> letters;
    for (const auto& sign : reading.Signs)
        if (sign.Letter)
            letters.push_back(&sign);
    ASSERT_GT(letters.size(), c.letter);
    const auto& touched = *letters[c.letter];
    if (c.gap)
        EXPECT_LT(touched.WordAfter, 0.95) << Shown(reading);
    else
        EXPECT_LT(touched.Confidence * touched.GapAfter, 0.95) << Shown(reading);
    // The word before it reads as sent.
    EXPECT_EQ(Shown(reading).substr(0, 3), "HI ");
}

// Runs: 0 the lead-in; H 1..7, gap 8, I 9..11, word gap 12, H 13..19,
// gap 20, I 21..23, word gap 24, D 25..29 (dash 25), gap 30, E 31.
INSTANTIATE_TEST_SUITE_P(Runs, KeyedRunsBent,
                         testing::Values(BentRun{"DashAsLongAsTwoDots", 25, 1.8, 1.0, 4, false},
                                         BentRun{"DotAsLongAsTwoDots", 21, 1.8, 1.0, 3, false},
                                         BentRun{"GapBetweenLetterAndWord", 20, 4.6, 1.0, 2, true},
                                         BentRun{"FadeInsideADash", 25, 0.0, 0.35, 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
