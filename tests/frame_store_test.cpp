// The shared state across loads: counting marker lines, which records a load
// writes, and what stays outside the store's 100 records.
#include "qire/telemetry/beacon_line.h"
#include "qire/telemetry/channel_table.h"
#include "qire/telemetry/frame_store.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace qire {
namespace {

// Drives one TelemetryState through one or more loads and checks what its records hold afterwards.
// BeginLoad starts the count anew, then each line recognised as a frame takes the next record,
// numbered from 1, whether or not its bytes decode. Records outlive a load, so a record's State,
// not its values, tells whether it belongs to the current one. The channel table, tested first,
// stands apart from this state.
const char* kFrameA = "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2";
const char* kFrameB = "QIRE 01 02 03 04 05 06 07 08 09 0A 0B";

// Each call is a load of its own; calling it twice on one state shows what the second load leaves
// of the first.
void Load(TelemetryState& state, std::initializer_list<const char*> lines)
{
    BeginLoad(state);
    for (const char* line : lines)
        DecodeBeaconLine(state, line, LogSeparatorWord);
}

TEST(ChannelTable, NamesUnitsAndCaptions)
{
    ChannelTable table;
    InitChannelTable(table);
    // The second call must leave the same entries as the first, not add to them or pad the names
    // again.
    InitChannelTable(table);
    for (const ChannelInfo& channel : table)
        EXPECT_EQ(channel.Name.size(), 19u) << channel.Name;
    EXPECT_EQ(table[0].Name, "DTMF Command       ");
    EXPECT_EQ(table[11].Name, "FET Status         ");
    EXPECT_EQ(table[6].Unit, "\u00B0C");
    EXPECT_EQ(ChannelCaption(table[1]), "3.3 Volts [V]");
    EXPECT_EQ(ChannelCaption(table[7]), "Temp Battery [\u00B0C]");
    EXPECT_EQ(ChannelCaption(table[5]), "Satellite Status");
}

TEST(FrameStore, StartsEmptyAndHoldsOnlyOneToHundred)
{
    TelemetryState state;
    EXPECT_EQ(state.FrameCount, 0);
    for (double v : state.FrameStore(1).Value)
        EXPECT_EQ(v, 0);
    // The zeros above are no measurement: a record that was never written is told apart by its
    // state.
    EXPECT_FALSE(state.FrameStore(1).Decoded());
    EXPECT_NO_THROW(state.FrameStore(100));
    EXPECT_THROW(state.FrameStore(0), std::out_of_range);
    EXPECT_THROW(state.FrameStore(101), std::out_of_range);
}

TEST(FrameStore, MarkerLinesCountAndOnlyWholeFramesAreDecoded)
{
    TelemetryState state;
    // CQ CQ takes no record, so the four lines after it fill records 1 to 4. The third of those
    // has eleven bytes, but 1T is not hex.
    Load(state, {"CQ CQ", kFrameA, "QIRE 01 02 03", "QIRE 00 8A D0 91 86 7F 95 5C 48 1T E0", kFrameB});
    EXPECT_EQ(state.FrameCount, 4);
    EXPECT_TRUE(state.FrameStore(1).Decoded());
    EXPECT_EQ(state.FrameStore(2).State, FrameState::Incomplete);
    EXPECT_EQ(state.FrameStore(2).Text, "QIRE010203");
    EXPECT_EQ(state.FrameStore(3).State, FrameState::Garbled);
    EXPECT_TRUE(state.FrameStore(4).Decoded());
    EXPECT_EQ(state.FrameStore(4).Text, "QIRE 01 02 03 04 05 06 07 08 09 0A 0B");
    EXPECT_EQ(state.FrameStore(5).State, FrameState::NotInLoad);
}

TEST(FrameStore, PartialFrameKeepsItsKnownValuesOnly)
{
    TelemetryState state;
    // Fills record 2 with a whole frame first, so that the partial frame has to replace a record
    // whose fields were all known.
    Load(state, {kFrameA, kFrameA});
    Load(state, {kFrameB, "QIRE 01 ?2 03 04 05 06 07 08 09 0A ?B"});
    const FrameRecord& partial = state.FrameStore(2);
    EXPECT_EQ(partial.State, FrameState::Partial);
    EXPECT_EQ(partial.Text, "QIRE 01 ?2 03 04 05 06 07 08 09 0A ?B");
    // Fields count from 1, one for each byte: ?2 and ?B hide fields 2 and 11, and 11 - 2 = 9 stay
    // known.
    EXPECT_EQ(partial.KnownFieldCount(), 9);
    EXPECT_TRUE(partial.Known(1));
    EXPECT_FALSE(partial.Known(2));
    EXPECT_FALSE(partial.Known(11));
    EXPECT_NEAR(partial.Value[1], 0.0241568, 1e-12);
    // A record outside the load knows nothing, whatever its mask held.
    EXPECT_FALSE(state.FrameStore(3).Known(1));
}

TEST(FrameStore, SecondShorterLoadLeavesHigherRecordsOutOfTheLoad)
{
    TelemetryState state;
    Load(state, {kFrameA, kFrameA, kFrameA});
    const double oldValue = state.FrameStore(3).Value[1];
    Load(state, {kFrameB, "QIRE 01"});
    EXPECT_EQ(state.FrameCount, 2);
    EXPECT_TRUE(state.FrameStore(1).Decoded());
    EXPECT_NEAR(state.FrameStore(1).Value[1], 0.0241568, 1e-12);
    // Record 2 failed the length test: its old values are kept but not decoded.
    EXPECT_EQ(state.FrameStore(2).State, FrameState::Incomplete);
    EXPECT_EQ(state.FrameStore(3).State, FrameState::NotInLoad);
    // Compared exactly, since the shorter load must not touch this record; its value is stale and
    // only State says so.
    EXPECT_EQ(state.FrameStore(3).Value[1], oldValue);
}

TEST(FrameStore, CountGoesOnPastTheHundredthFrame)
{
    TelemetryState state;
    BeginLoad(state);
    // Index 99 is the hundredth frame. It alone is kFrameB, so a later frame written over record
    // 100 would show in its text.
    for (int i = 0; i < 150; ++i)
        DecodeBeaconLine(state, i == 99 ? kFrameB : kFrameA, LogSeparatorWord);
    EXPECT_EQ(state.FrameCount, 150);
    EXPECT_EQ(state.KeptFrameCount(), 100);
    EXPECT_EQ(state.FrameStore(100).Text, "QIRE 01 02 03 04 05 06 07 08 09 0A 0B");
}

TEST(FrameStore, LineThatIsNoFrameChangesNothing)
{
    TelemetryState state;
    Load(state, {kFrameA});
    // A copy, not a reference, or the checks below would compare the record with itself.
    const FrameRecord before = state.FrameStore(2);
    DecodeBeaconLine(state, "XX QIRE 01 02 03 04 05 06 07 08 09 0A 0B", LogSeparatorWord);
    EXPECT_EQ(state.FrameCount, 1);
    EXPECT_EQ(state.FrameStore(2).Text, before.Text);
    EXPECT_EQ(state.FrameStore(2).State, before.State);
}

}  // namespace
}  // namespace qire
