// Random frames written down the way a Morse reader writes them, then read
// back through every input path: log lines, pasted text and log files. A
// whole frame gives back exactly its eleven bytes and their values; a frame
// with a dropped, an added or an unreadable sign is never taken for one, and
// one with a sign written "?" gives back its other ten bytes as a partial frame.
#include "qire/telemetry/beacon_line.h"
#include "qire/telemetry/line_splitter.h"
#include "qire/telemetry/load.h"
#include "qire/loading/log_loading.h"

#include "qire/test/temp_dir_fixture.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace qire {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kSeeds = 300;

// The output of std::mt19937 is fixed for a seed (unlike the standard
// distributions), so every run and every library writes the same texts.
class Dice {
public:
    explicit Dice(unsigned seed) : engine_(seed) {}

    std::size_t Below(std::size_t n) { return engine_() % n; }
    bool OneIn(std::size_t n) { return Below(n) == 0; }
    template <typename T, std::size_t N>
    const T& Pick(const T (&items)[N])
    {
        return items[Below(N)];
    }

private:
    std::mt19937 engine_;
};

enum class Damage { None, DroppedSign, AddedSign, UnreadableSign, UnknownSign };

struct Frame {
    std::array<std::uint8_t, 11> Bytes{};
    Damage Harm = Damage::None;
};

FrameState StateFor(Damage harm)
{
    switch (harm) {
    case Damage::None:
        return FrameState::Decoded;
    case Damage::UnreadableSign:
        return FrameState::Garbled;
    case Damage::UnknownSign:
        return FrameState::Partial;
    default:
        return FrameState::Incomplete;
    }
}

// Every letter in upper or lower case at random.
std::string MixedCase(std::string_view text, Dice& dice)
{
    std::string mixed(text);
    for (char& c : mixed) {
        if (c >= 'A' && c <= 'Z' && dice.OneIn(2))
            c = static_cast<char>(c - 'A' + 'a');
    }
    return mixed;
}

std::string Blanks(Dice& dice)
{
    return dice.OneIn(4) ? "  " : " ";
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The signs of the data: 22 hexadecimal digits, less one, one more, one
// misread as a sign that is no digit, or one written "?".
std::string DataSigns(const Frame& frame, Dice& dice)
{
    std::string signs;
    for (std::uint8_t b : frame.Bytes) {
        signs += kHexDigits[b >> 4];
        signs += kHexDigits[b & 15];
    }
    switch (frame.Harm) {
    case Damage::None:
        break;
    case Damage::DroppedSign:
        signs.erase(dice.Below(signs.size()), 1);
        break;
    case Damage::AddedSign:
        signs.insert(dice.Below(signs.size() + 1), 1, kHexDigits[dice.Below(16)]);
        break;
    case Damage::UnreadableSign:
        signs[dice.Below(signs.size())] = "TX"[dice.Below(2)];
        break;
    case Damage::UnknownSign:
        signs[dice.Below(signs.size())] = '?';
        break;
    }
    return MixedCase(signs, dice);
}

// One frame as a reader writes it: the callsign and keywords before and
// after, the marker, the signs two by two (now and then run together).
std::string WrittenFrame(const Frame& frame, Dice& dice)
{
    static const char* const kBefore[] = {"", "DE QX0TLM", "QX0TLM", "DE QX0TLM DIGI ON", "DIGI OFF", "DE"};
    static const char* const kAfter[] = {"", "DIGI ON", "DIGI OFF", "DE QX0TLM", "QX0TLM DIGI OFF", "OFF"};
    std::string text = MixedCase(dice.Pick(kBefore), dice);
    if (!text.empty())
        text += Blanks(dice);
    text += MixedCase("QIRE", dice) + Blanks(dice);
    const std::string signs = DataSigns(frame, dice);
    const bool runTogether = dice.OneIn(8);
    for (std::size_t i = 0; i < signs.size(); i += 2) {
        if (i > 0 && !runTogether)
            text += Blanks(dice);
        text += signs.substr(i, 2);
    }
    std::string_view afterWords = dice.Pick(kAfter);
    // A last byte DE with the callsign after it reads as the next frame's
    // "DE QX0TLM": the beacon never sends the callsign without its DE.
    const bool endsInDe = signs.size() >= 2 && (signs[signs.size() - 2] | 0x20) == 'd' && (signs.back() | 0x20) == 'e';
    if (endsInDe && afterWords.starts_with("QX0TLM"))
        afterWords = "DIGI OFF";
    const std::string after = MixedCase(afterWords, dice);
    if (!after.empty())
        text += Blanks(dice) + after;
    return text;
}

std::string LineEnd(Dice& dice)
{
    static const char* const kEnds[] = {"\r\n", "\n", "\r"};
    return dice.Pick(kEnds);
}

// One reception: its frames, and the same frames written as a log (a line
// each, between lines that are no frame) and as pasted text (several frames
// to a line, with either separator).
struct Reception {
    std::vector<Frame> Frames;
    std::string Log;
    std::string Pasted;
    int FramesOnSharedLines = 0;  // pasted frames with another frame on their line
};

Reception Receive(unsigned seed)
{
    Dice dice(seed);
    Reception r;
    r.Frames.resize(1 + dice.Below(12));
    for (Frame& frame : r.Frames) {
        for (std::uint8_t& b : frame.Bytes)
            b = static_cast<std::uint8_t>(dice.Below(256));
        if (dice.OneIn(4))
            frame.Bytes[dice.Below(11)] = 0xDE;  // a data byte that is also a noise word
        if (dice.OneIn(3))
            frame.Harm = static_cast<Damage>(1 + dice.Below(4));
    }

    static const char* const kOtherLines[] = {"CQ CQ DE QX0TLM K", "", "DIGI ON", "73 de qx0tlm", "HIHI"};
    for (const Frame& frame : r.Frames) {
        if (dice.OneIn(4))
            r.Log += MixedCase(dice.Pick(kOtherLines), dice) + LineEnd(dice);
        r.Log += WrittenFrame(frame, dice);
        if (dice.OneIn(2))
            r.Log += Blanks(dice) + MixedCase("HIHI", dice);
        r.Log += LineEnd(dice);
    }

    // Separators in pasted text are what the reader writes: upper case.
    static const char* const kSeparators[] = {" HI HI ", " HIHI ", "HIHI", "  HI HI  "};
    int onLine = 0;
    for (std::size_t i = 0; i < r.Frames.size(); ++i) {
        r.Pasted += WrittenFrame(r.Frames[i], dice);
        ++onLine;
        const bool lineEnds = i + 1 == r.Frames.size() || dice.OneIn(3);
        if (!lineEnds || dice.OneIn(2))
            r.Pasted += dice.Pick(kSeparators);
        if (lineEnds) {
            r.Pasted += LineEnd(dice);
            r.FramesOnSharedLines += onLine > 1 ? onLine : 0;
            onLine = 0;
        }
    }
    return r;
}

std::string FrameText(const Frame& frame)
{
    std::string text = "QIRE";
    for (std::uint8_t b : frame.Bytes) {
        text += ' ';
        text += kHexDigits[b >> 4];
        text += kHexDigits[b & 15];
    }
    return text;
}

// The load holds exactly the received frames: whole ones with their bytes
// and values, partial ones with the values of the ten fields read, the other
// damaged ones counted but not decoded.
void ExpectLoadOf(const TelemetryState& state, const Reception& r)
{
    ASSERT_EQ(state.FrameCount, static_cast<std::int64_t>(r.Frames.size()));
    for (std::size_t i = 0; i < r.Frames.size(); ++i) {
        const Frame& frame = r.Frames[i];
        const FrameRecord& record = state.FrameStore(static_cast<std::int64_t>(i + 1));
        ASSERT_EQ(record.State, StateFor(frame.Harm)) << "frame " << i + 1 << ": " << record.Text;
        if (frame.Harm != Damage::None && frame.Harm != Damage::UnknownSign)
            continue;
        if (frame.Harm == Damage::None) {
            ASSERT_EQ(record.Text, FrameText(frame)) << "frame " << i + 1;
        }
        ASSERT_EQ(record.KnownFieldCount(), frame.Harm == Damage::None ? 11 : 10) << record.Text;
        ASSERT_EQ(record.Value[0], 0.0);
        for (std::size_t k = 1; k <= 11; ++k) {
            // The unknown field is the one whose text holds the "?".
            const std::string_view field = std::string_view(record.Text).substr(2 + 3 * k, 2);
            ASSERT_EQ(record.Known(k), field.find('?') == std::string_view::npos) << record.Text;
            if (record.Known(k)) {
                ASSERT_EQ(record.Value[k], CalibratedValue(static_cast<int>(k), frame.Bytes[k - 1]))
                    << "frame " << i + 1 << ", channel " << k;
            }
        }
    }
}

enum class Path { LogLines, PastedText, PastedSignBySign, LogFile };

struct PathCase {
    const char* name;
    Path path;

    friend void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }
};

class RoundTripTest : public test::TempDirTest, public testing::WithParamInterface<PathCase> {
protected:
    TelemetryState Decode(const Reception& r)
    {
        TelemetryState state;
        switch (GetParam().path) {
        case Path::LogLines:
            BeginLoad(state);
            ForEachLine(r.Log, [&](std::string_view line) { DecodeBeaconLine(state, line, LogSeparatorWord); });
            break;
        case Path::PastedText:
            ShowLoadInStore(LoadOfText("", r.Pasted, TextKind::Pasted), state);
            break;
        case Path::PastedSignBySign: {
            // As a live decoder gives it: one character at a time.
            qire::Load load;
            FrameBuilder builder(TextKind::Pasted);
            auto add = [&](const qire::Frame& frame) { load.Add(frame); };
            for (std::size_t i = 0; i < r.Pasted.size(); ++i)
                builder.Feed(std::string_view(r.Pasted).substr(i, 1), add);
            builder.Finish(add);
            ShowLoadInStore(load, state);
            break;
        }
        case Path::LogFile: {
            const fs::path log = dir_ / "pass.log";
            std::ofstream(log, std::ios::binary | std::ios::trunc) << r.Log;
            const LogLoadResult loaded = LoadLogFile(state, log.string());
            EXPECT_TRUE(loaded) << FileResultText(loaded.Log);
            EXPECT_TRUE(loaded.Report) << FileResultText(loaded.Report.Failure);
            break;
        }
        }
        return state;
    }
};

TEST_P(RoundTripTest, GivesBackTheFramesReceived)
{
    std::array<int, 5> damages{};
    int deBytes = 0;
    int framesOnSharedLines = 0;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        const Reception r = Receive(seed);
        SCOPED_TRACE(testing::Message() << "seed " << seed << "\nlog:\n" << r.Log << "\npasted:\n" << r.Pasted);
        ExpectLoadOf(Decode(r), r);
        if (HasFatalFailure())
            return;

        for (const Frame& frame : r.Frames) {
            ++damages[static_cast<std::size_t>(frame.Harm)];
            const bool hasDe = std::find(frame.Bytes.begin(), frame.Bytes.end(), 0xDE) != frame.Bytes.end();
            deBytes += frame.Harm == Damage::None && hasDe;
        }
        framesOnSharedLines += r.FramesOnSharedLines;
    }
    // The texts exercise what they are meant to.
    for (std::size_t harm = 0; harm < damages.size(); ++harm)
        EXPECT_GT(damages[harm], 100) << "damage " << harm;
    EXPECT_GT(deBytes, 50);
    EXPECT_GT(framesOnSharedLines, 500);
}

const PathCase kPaths[] = {
    {"LogLines", Path::LogLines},
    {"PastedText", Path::PastedText},
    {"PastedSignBySign", Path::PastedSignBySign},
    {"LogFile", Path::LogFile},
};

INSTANTIATE_TEST_SUITE_P(Paths, RoundTripTest, testing::ValuesIn(kPaths),
                         [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qire
