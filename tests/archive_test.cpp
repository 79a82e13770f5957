// The archive: frames kept with all they carry, the same frame kept once,
// the schema brought up to date, a writer killed mid-stream leaving a whole
// file, and the sharing queue.
#include "qire/archive/archive.h"

#include "qire/telemetry/beacon_line.h"

#include "qire/test/temp_dir_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qire::archive {
namespace {

constexpr UtcMs kPass = 1796120553000;  // 2026-12-01T10:22:33Z

// A frame with a full set of field bytes whatever its text says, so tests can vary the text alone.
// State keeps its default, which KeepsEverythingAFrameCarries reads back as Decoded.
ArchivedFrame Frame(const std::string& text, std::optional<UtcMs> utc, const std::string& source = "pass.ogg")
{
    ArchivedFrame f;
    f.Text = text;
    f.Utc = utc;
    f.Source = source;
    f.Station = "DL1ABC";
    f.Fields = {0x89, 0xCF, 0xAD, 0x91, 0x48, 0x2D, 0x2E, 0xA0, 0x50, 0xB4, 0xE2};
    return f;
}

class ArchiveTest : public test::TempDirTest {
protected:
    std::string Path() const { return (dir_ / "archive.sqlite").string(); }

    // Opens the same path on each call, so a test can close an archive and read back what reached
    // the file. EXPECT lets the test go on after a failed open, and the caller may then hold a
    // null pointer.
    std::unique_ptr<Archive> OpenArchive()
    {
        OpenError error{};
        auto archive = Archive::Open(Path(), error);
        EXPECT_EQ(error, OpenError::None);
        return archive;
    }
};

TEST_F(ArchiveTest, KeepsEverythingAFrameCarries)
{
    // One frame with every optional value set and one with none, so that both a stored value and a
    // missing one are read back.
    ArchivedFrame heard = Frame("QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2", kPass + 512);
    heard.PitchHz = 713.7;
    heard.Wpm = 22.0;
    heard.SnrDb = -3.1;
    heard.Confidence = std::array<float, FieldCount>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.6f};
    ArchivedFrame logged = Frame("QIRE8901", std::nullopt, "pass-2026-11-30.log");
    logged.State = FrameState::Incomplete;
    // An empty station must come back as an empty text, unlike the missing numbers, which must
    // come back unset.
    logged.Station.clear();
    {
        auto archive = OpenArchive();
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->Add(heard), Added::New);
        EXPECT_EQ(archive->Add(logged), Added::New);
    }  // closing commits
    auto archive = OpenArchive();
    const std::vector<StoredFrame> frames = archive->Frames({});
    ASSERT_EQ(frames.size(), 2u);
    // Unknown time first.
    const ArchivedFrame& log = frames[0].Frame;
    EXPECT_EQ(log.Utc, std::nullopt);
    EXPECT_EQ(log.Source, "pass-2026-11-30.log");
    EXPECT_EQ(log.Station, "");
    EXPECT_EQ(log.State, FrameState::Incomplete);
    EXPECT_EQ(log.Text, "QIRE8901");
    EXPECT_FALSE(log.PitchHz || log.Wpm || log.SnrDb || log.Confidence);
    const ArchivedFrame& f = frames[1].Frame;
    EXPECT_EQ(f.Utc, kPass + 512);
    EXPECT_EQ(f.Source, "pass.ogg");
    EXPECT_EQ(f.Station, "DL1ABC");
    EXPECT_EQ(f.State, FrameState::Decoded);
    EXPECT_EQ(f.Fields, heard.Fields);
    EXPECT_EQ(f.PitchHz, 713.7);
    EXPECT_EQ(f.Wpm, 22.0);
    EXPECT_EQ(f.SnrDb, -3.1);
    ASSERT_TRUE(f.Confidence);
    // Confidence may lose a little precision in the file: 0.6 may be off by 0.005, while 1 must
    // come back exactly.
    EXPECT_NEAR((*f.Confidence)[10], 0.6, 0.005);
    EXPECT_EQ((*f.Confidence)[0], 1.0f);
    const FrameRecord record = ToRecord(f);
    // Value counts fields from 1 and Fields from 0: Value[3] belongs to Fields[2], which is 0xAD.
    EXPECT_NEAR(record.Value[3], 4.1791264, 1e-9);  // battery voltage of field 0xAD
    EXPECT_EQ(archive->FrameById(frames[1].Id)->Frame.Text, heard.Text);
    // The sources come back in alphabetical order, not in the order they were added, which was the
    // other way round.
    EXPECT_EQ(archive->Sources(), (std::vector<std::string>{"pass-2026-11-30.log", "pass.ogg"}));
}

// A partial frame keeps the fields it has: they come back with their values,
// in every reading (the whole frame, the chart's fields, the decoder record);
// the fields it lost come back unknown, never as a value of 0.
TEST_F(ArchiveTest, PartialFrameKeepsItsKnownFieldsAndNoOthers)
{
    FrameRecord record;
    ASSERT_EQ(DecodeLine("DE QX0TLM QIRE 54 ?3 B1 4F 35 56 80 FE ?? 12 9A", PastedSeparatorWord, record),
              LineKind::Partial);
    ArchivedFrame partial = FromRecord(record);
    partial.Utc = kPass;
    partial.Source = "pass.ogg";
    {
        // The inner scope closes the archive, so the checks below see what the file holds and not
        // what a writer still has in memory.
        auto archive = OpenArchive();
        ASSERT_EQ(archive->Add(partial), Added::New);
    }
    auto archive = OpenArchive();
    const std::vector<StoredFrame> frames = archive->Frames({});
    ASSERT_EQ(frames.size(), 1u);
    const ArchivedFrame& kept = frames[0].Frame;
    const std::vector<TimedFields> timed = archive->FieldsOverTime({});
    ASSERT_EQ(timed.size(), 1u);
    EXPECT_EQ(kept.State, FrameState::Partial);
    // The stored text begins at QIRE; the call sign in front of it is not part of the frame.
    EXPECT_EQ(kept.Text, "QIRE 54 ?3 B1 4F 35 56 80 FE ?? 12 9A");
    // The zeros at indexes 1 and 8 only fill the places of the lost fields; the loop below does
    // not compare them.
    const std::array<std::uint8_t, FieldCount> bytes = {0x54, 0, 0xB1, 0x4F, 0x35, 0x56, 0x80, 0xFE, 0, 0x12, 0x9A};
    const FrameRecord back = ToRecord(kept);
    EXPECT_EQ(back.State, FrameState::Partial);
    EXPECT_EQ(back.KnownFieldCount(), 9);
    for (std::size_t k = 0; k < FieldCount; ++k) {
        const bool known = k != 1 && k != 8;
        EXPECT_EQ(kept.Known(k), known) << k;
        EXPECT_EQ(timed[0].Known(k), known) << k;
        // Known on a FrameRecord counts from 1, as its Value does, while the archive's types count
        // from 0.
        EXPECT_EQ(back.Known(k + 1), known) << k;
        if (known) {
            EXPECT_EQ(kept.Fields[k], bytes[k]) << k;
            EXPECT_EQ(timed[0].Fields[k], bytes[k]) << k;
            EXPECT_DOUBLE_EQ(back.Value[k + 1], record.Value[k + 1]) << k;
        }
    }
    // In the file: the fields read, and which they are.
    sqlite3_stmt* row = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(archive->Handle(), "SELECT hex(fields), known_fields FROM frames", -1, &row, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)), "5400B14F355680FE00129A");
    // One bit per field, bit k for index k: eleven ones are 0x7FF, and without bits 1 and 8 that
    // leaves 0x6FD. The mask is what tells a lost field from one that was received as 00.
    EXPECT_EQ(sqlite3_column_int(row, 1), 0x7FF & ~(1 << 1) & ~(1 << 8));
    // The statement belongs to the archive's connection, so it is finalized before `archive` goes
    // out of scope.
    sqlite3_finalize(row);
}

// One pair of frames with equal text: the first is kept with keptUtc from "pass.ogg", the second
// arrives with newUtc from newSource.
struct SameCase {
    const char* name;
    std::optional<UtcMs> keptUtc;
    std::optional<UtcMs> newUtc;
    std::string newSource;
    Added expected;
    std::optional<UtcMs> timeAfter;  // of the one frame kept (when one)
};

class ArchiveSameFrame : public ArchiveTest, public testing::WithParamInterface<SameCase> {};

TEST_P(ArchiveSameFrame, IsKeptOnce)
{
    const SameCase& c = GetParam();
    auto archive = OpenArchive();
    const std::string text = "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2";
    ASSERT_EQ(archive->Add(Frame(text, c.keptUtc)), Added::New);
    EXPECT_EQ(archive->Add(Frame(text, c.newUtc, c.newSource)), c.expected);
    const auto frames = archive->Frames({});
    // When both frames are kept, timeAfter has no meaning and is not checked.
    if (c.expected == Added::New) {
        EXPECT_EQ(frames.size(), 2u);
    } else {
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].Frame.Utc, c.timeAfter);
        // The first frame's source stays, even when the second one supplied the missing time.
        EXPECT_EQ(frames[0].Frame.Source, "pass.ogg");
    }
}

// Equal text 4 seconds apart is one frame, while 90 minutes apart it is two. A missing time on
// either side also counts as the same frame, and a known time then fills an unknown one but is not
// erased by it.
const SameCase kSameCases[] = {
    {"RecordingOpenedAgain", kPass, kPass, "pass.ogg", Added::Duplicate, kPass},
    {"OtherRecordingOfThePass", kPass, kPass + 4000, "other.wav", Added::Duplicate, kPass},
    {"LogAfterRecording", kPass, std::nullopt, "pass.log", Added::Duplicate, kPass},
    {"RecordingAfterLogFillsTheTime", std::nullopt, kPass, "pass.ogg", Added::TimeFilled, kPass},
    {"LogOpenedAgain", std::nullopt, std::nullopt, "pass.ogg", Added::Duplicate, std::nullopt},
    {"SameTextNextPass", kPass, kPass + 90 * 60000, "next.ogg", Added::New, std::nullopt},
};

// The names become part of the test names, so each must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Cases, ArchiveSameFrame, testing::ValuesIn(kSameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArchiveTest, FiltersByTimeSourceAndStatus)
{
    auto archive = OpenArchive();
    // Ten frames a minute apart: 0 to 4 from a.ogg and 5 to 9 from b.ogg, even ones decoded and
    // odd ones garbled. The counts below follow from this.
    for (int k = 0; k < 10; ++k) {
        ArchivedFrame f = Frame("QIRE " + std::to_string(k), kPass + k * 60000, k < 5 ? "a.ogg" : "b.ogg");
        f.State = k % 2 ? FrameState::Garbled : FrameState::Decoded;
        archive->Add(f);
    }
    archive->Add(Frame("QIRE untimed", std::nullopt));
    EXPECT_EQ(archive->Frames({}).size(), 11u);
    FrameQuery timed;
    timed.OnlyTimed = true;
    EXPECT_EQ(archive->Frames(timed).size(), 10u);
    FrameQuery range;
    // From is included and To is not: minutes 2 to 6 give frames 2, 3, 4 and 5.
    range.From = kPass + 2 * 60000;
    range.To = kPass + 6 * 60000;
    const auto inRange = archive->Frames(range);
    ASSERT_EQ(inRange.size(), 4u);
    EXPECT_EQ(inRange.front().Frame.Text, "QIRE 2");
    EXPECT_EQ(inRange.back().Frame.Text, "QIRE 5");
    FrameQuery source;
    source.Source = "b.ogg";
    EXPECT_EQ(archive->Frames(source).size(), 5u);
    // Filters add up: of frames 5 to 9 from b.ogg, only 6 and 8 are decoded.
    source.State = FrameState::Decoded;
    EXPECT_EQ(archive->Frames(source).size(), 2u);
    FrameQuery injected;
    injected.Source = "x' OR 1=1 --";  // a parameter, not SQL
    EXPECT_EQ(archive->Frames(injected).size(), 0u);
    EXPECT_EQ(archive->Frames({}, 3).size(), 3u);
}

// What a chart reads: the timed frames of every filter, their ids, times,
// states and fields as the whole frames have them.
TEST_F(ArchiveTest, FieldsOverTimeTakeTheTimedFramesOfEachFilter)
{
    auto archive = OpenArchive();
    for (int k = 0; k < 10; ++k) {
        // The times run backwards, frame 9 first and frame 0 last, so a result in the order of
        // adding would fail the checks of time order.
        ArchivedFrame f = Frame("QIRE " + std::to_string(k), kPass + (9 - k) * 60000, k < 5 ? "a.ogg" : "b.ogg");
        f.State = k % 2 ? FrameState::Garbled : FrameState::Decoded;
        // Marks each frame with its own number, so a row that carried another frame's fields would
        // be noticed.
        f.Fields[2] = static_cast<std::uint8_t>(k);
        archive->Add(f);
    }
    archive->Add(Frame("QIRE untimed", std::nullopt));
    FrameQuery range;
    range.From = kPass + 2 * 60000;
    range.To = kPass + 6 * 60000;
    FrameQuery source;
    source.Source = "b.ogg";
    FrameQuery decoded = source;
    decoded.State = FrameState::Decoded;
    FrameQuery missing;
    missing.Source = "none.ogg";
    const std::pair<const char*, FrameQuery> queries[] = {
        {"all", {}}, {"range", range}, {"source", source}, {"source and status", decoded}, {"no such source", missing}};
    for (const auto& [name, query] : queries) {
        // OnlyTimed is set for the whole frames alone. FieldsOverTime gets the query as it is and
        // must leave out the untimed frame by itself.
        FrameQuery timed = query;
        timed.OnlyTimed = true;
        const std::vector<StoredFrame> whole = archive->Frames(timed);
        const std::vector<TimedFields> fields = archive->FieldsOverTime(query);
        ASSERT_EQ(fields.size(), whole.size()) << name;
        for (std::size_t k = 0; k < whole.size(); ++k) {
            EXPECT_EQ(fields[k].Id, whole[k].Id) << name;
            EXPECT_EQ(fields[k].Utc, *whole[k].Frame.Utc) << name;
            EXPECT_EQ(fields[k].State, whole[k].Frame.State) << name;
            EXPECT_EQ(fields[k].Fields, whole[k].Frame.Fields) << name;
        }
    }
    // In time order, the untimed frame left out.
    const std::vector<TimedFields> all = archive->FieldsOverTime({});
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all.front().Utc, kPass);  // frame 9, garbled: no fields
    EXPECT_EQ(all.front().State, FrameState::Garbled);
    EXPECT_EQ(all.back().Utc, kPass + 9 * 60000);  // frame 0
    EXPECT_EQ(all.back().Fields[0], 0x89);
    EXPECT_EQ(all.back().Fields[2], 0);
    // Second in time is frame 8, a decoded one, so its marked field is there to be read.
    EXPECT_EQ(all[1].Fields[2], 8);
    EXPECT_EQ(archive->FieldsOverTime(decoded).size(), 2u);
}

TEST_F(ArchiveTest, OlderSchemaIsMigratedAndKeepsItsFrames)
{
    {
        auto archive = OpenArchive();
        archive->Add(Frame("QIRE 01", kPass));
        // The frame is committed before the schema is changed by hand through the same connection.
        archive->Commit();
        // Back to version 1: the sharing queue and the partial frames'
        // known fields did not exist yet.
        ASSERT_EQ(sqlite3_exec(archive->Handle(),
                               "DROP TABLE shares; ALTER TABLE frames DROP COLUMN known_fields; PRAGMA user_version=1",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    auto archive = OpenArchive();
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->Version(), Archive::SchemaVersion);
    EXPECT_EQ(archive->FrameCount(), 1);
    // Queueing needs the shares table, so success shows that opening the file created it again.
    EXPECT_TRUE(archive->Queue(archive->Frames({})[0].Id));
    EXPECT_EQ(archive->CountShares().Queued, 1);
}

TEST_F(ArchiveTest, RefusesWhatItCannotKeep)
{
    {
        auto archive = OpenArchive();
        // A schema number above the one this program knows must be refused, not opened and
        // altered.
        ASSERT_EQ(sqlite3_exec(archive->Handle(), "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    OpenError error{};
    EXPECT_FALSE(Archive::Open(Path(), error));
    EXPECT_EQ(error, OpenError::TooNew);

    const std::string text = (dir_ / "notes.txt").string();
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before Open reads it. It is longer than SQLite's 100-byte header but does not begin like
    // one.
    std::ofstream(text) << "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2\n" << std::string(2000, 'x');
    EXPECT_FALSE(Archive::Open(text, error));
    EXPECT_EQ(error, OpenError::NotAnArchive);

    // SQLite creates a missing file but not a missing folder, so this path cannot be opened.
    EXPECT_FALSE(Archive::Open((dir_ / "no such folder" / "a.sqlite").string(), error));
    EXPECT_EQ(error, OpenError::CannotOpen);
}

// A writer killed while it writes (as a crash or a power cut would stop it)
// leaves a file that is whole and holds what it had committed.
TEST_F(ArchiveTest, WriterKilledMidStreamLeavesAWholeFile)
{
    OpenArchive().reset();  // the schema exists before the writer starts
    // No archive is open at this point: a SQLite connection must not be carried across fork, so
    // the writer opens its own.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        OpenError error{};
        auto archive = Archive::Open(Path(), error);
        // Runs until it is killed, so the child never returns into the test runner. The texts
        // count up from 0, which lets the parent tell from the last one whether any are missing.
        for (std::int64_t k = 0;; ++k)
            archive->Add(Frame("QIRE " + std::to_string(k), kPass + k * 30000));
    }
    // Wait until some transactions are committed, then kill it mid-write.
    std::int64_t seen = 0;
    // Gives up after 200 waits of 50 ms, about 10 seconds; on a slow machine fewer than 2000
    // frames may have been seen, and the checks below still hold for that number.
    for (int wait = 0; wait < 200 && seen < 2000; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        OpenError error{};
        // A failed open while the writer is busy is no error here: `seen` keeps its last value and
        // the next round tries again.
        if (auto reader = Archive::Open(Path(), error))
            seen = reader->FrameCount();
    }
    // SIGKILL cannot be caught, so no destructor runs and the commit made on closing does not
    // happen.
    kill(writer, SIGKILL);
    int status = 0;
    // Waits until the writer is really gone, so that it holds no lock and writes nothing more when
    // the file is opened again.
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    // Proves that the writer was stopped by the signal and had not ended by itself before.
    ASSERT_TRUE(WIFSIGNALED(status));

    auto archive = OpenArchive();
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->IntegrityCheck(), "ok");
    const std::int64_t kept = archive->FrameCount();
    // The writer may have committed more between the last look and the kill, so there can be more
    // frames than were seen, but not fewer.
    EXPECT_GE(kept, seen);
    EXPECT_GT(kept, 0);
    // Every frame kept is whole, in the order written, and writing goes on.
    const auto frames = archive->Frames({});
    // With texts counted from 0, the last of `kept` frames must be number kept - 1; a frame lost
    // on the way would make it higher.
    EXPECT_EQ(frames.back().Frame.Text, "QIRE " + std::to_string(kept - 1));
    EXPECT_EQ(archive->Add(Frame("QIRE after", kPass - 1)), Added::New);
    EXPECT_TRUE(archive->Commit());
    EXPECT_EQ(archive->FrameCount(), kept + 1);
}

TEST_F(ArchiveTest, SharingQueueSurvivesReopening)
{
    std::vector<std::int64_t> ids;
    {
        auto archive = OpenArchive();
        for (int k = 0; k < 4; ++k)
            archive->Add(Frame("QIRE " + std::to_string(k), kPass + k * 60000));
        // Frames come back in time order, so ids[k] belongs to "QIRE k".
        for (const StoredFrame& f : archive->Frames({}))
            ids.push_back(f.Id);
        for (std::int64_t id : ids)
            EXPECT_TRUE(archive->Queue(id));
        EXPECT_TRUE(archive->Queue(ids[0]));  // queued once only
        // Four and not five: queueing ids[0] a second time succeeded but added nothing.
        EXPECT_EQ(archive->DueShares(kPass, 10).size(), 4u);
        // One frame for each outcome: ids[0] sent, ids[1] failed for good, ids[2] put off by 5
        // seconds, and ids[3] left untouched.
        EXPECT_TRUE(archive->MarkSent(ids[0]));
        EXPECT_TRUE(archive->MarkFailed(ids[1], "400 Bad Request"));
        EXPECT_TRUE(archive->Postpone(ids[2], kPass + 5000, "500"));
    }
    auto archive = OpenArchive();
    const ShareCounts counts = archive->CountShares();
    // A postponed share still counts as queued, so these two are ids[2] and ids[3].
    EXPECT_EQ(counts.Queued, 2);
    EXPECT_EQ(counts.Sent, 1);
    EXPECT_EQ(counts.Failed, 1);
    // At kPass only the untouched share is due; the sent and the failed one do not come back, and
    // the postponed one is still waiting.
    const auto due = archive->DueShares(kPass, 10);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].FrameId, ids[3]);
    // A share is due from its exact time on, not only after it.
    const auto later = archive->DueShares(kPass + 5000, 10);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].FrameId, ids[3]);
    // The postponed share comes after ids[3] although its frame is the older one.
    EXPECT_EQ(later[1].FrameId, ids[2]);
    // The one attempt was counted by Postpone, and it outlives the reopening together with the new
    // time.
    EXPECT_EQ(later[1].Attempts, 1);
    EXPECT_EQ(later[1].Frame.Text, "QIRE 2");
}

}  // namespace
}  // namespace qire::archive
