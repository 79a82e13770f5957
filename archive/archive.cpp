// The archive over libsqlite3. Every statement is prepared once with
// parameters; no SQL is ever built from data.
#include "qire/archive/archive.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace qire::archive {
namespace {

// Each step takes the schema from its index to the next version, in one
// transaction. Version 1: the frames and the names they refer to. Version 2:
// the sharing queue. Version 3: which fields of a partial frame were read
// (NULL for every other frame: a whole one has all, the rest none).
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE sources(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE stations(id INTEGER PRIMARY KEY, callsign TEXT NOT NULL UNIQUE);
CREATE TABLE frames(
    id INTEGER PRIMARY KEY,
    utc_ms INTEGER,
    source_id INTEGER NOT NULL REFERENCES sources(id),
    station_id INTEGER REFERENCES stations(id),
    status INTEGER NOT NULL,
    text TEXT NOT NULL,
    fields BLOB,
    confidence BLOB,
    pitch_dhz INTEGER,
    wpm_d INTEGER,
    snr_ddb INTEGER
);
CREATE INDEX frames_by_text ON frames(text);
CREATE INDEX frames_by_utc ON frames(utc_ms);
)sql",
    R"sql(
CREATE TABLE shares(
    frame_id INTEGER PRIMARY KEY REFERENCES frames(id),
    state INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    next_try_ms INTEGER NOT NULL DEFAULT 0,
    answer TEXT
);
CREATE INDEX shares_due ON shares(state, next_try_ms);
)sql",
    R"sql(
ALTER TABLE frames ADD COLUMN known_fields INTEGER;
)sql",
};
// Entry i takes a file from version i to i + 1, so a new step and a higher SchemaVersion go
// together.
static_assert(std::size(kMigrations) == Archive::SchemaVersion);

// Pitch, speed and SNR are kept in tenths, as they are shown: two bytes
// each instead of eight.
std::optional<std::int64_t> Tenths(const std::optional<double>& value)
{
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    // Halves round away from zero: 12.34 is kept as 123 and -3.26 as -33, which ColumnTenths reads
    // back as 12.3 and -3.3.
    return std::llround(*value * 10.0);
}

// A prepared statement, reset after each use.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
            stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* Get() const { return stmt_; }

    // sqlite3_reset keeps the bound values, so they are cleared too. Add relies on this: a
    // station, blob or mask that it does not bind is NULL and not the last frame's.
    void Reset() const
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    void Bind(int at, std::int64_t value) const { sqlite3_bind_int64(stmt_, at, value); }
    void Bind(int at, const std::string& text) const
    {
        sqlite3_bind_text(stmt_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void Bind(int at, const std::optional<std::int64_t>& value) const
    {
        if (value)
            Bind(at, *value);
        else
            sqlite3_bind_null(stmt_, at);
    }
    void BindBlob(int at, const void* data, std::size_t size) const
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed here: Add binds arrays
        // that go out of scope before it steps the insert.
        sqlite3_bind_blob(stmt_, at, data, static_cast<int>(size), SQLITE_TRANSIENT);
    }
    int Step() const { return sqlite3_step(stmt_); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string ColumnText(sqlite3_stmt* s, int column)
{
    // The text is fetched before its byte count, since fetching may convert the value and change
    // its length. NULL, as for a frame with no station, becomes an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

std::optional<std::int64_t> ColumnInt(sqlite3_stmt* s, int column)
{
    // sqlite3_column_int64 returns 0 for NULL, so the type is tested first to tell an unknown time
    // from time 0.
    if (sqlite3_column_type(s, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(s, column);
}

std::optional<double> ColumnTenths(sqlite3_stmt* s, int column)
{
    const std::optional<std::int64_t> tenths = ColumnInt(s, column);
    if (!tenths)
        return std::nullopt;
    return static_cast<double>(*tenths) / 10.0;
}

// The columns every reading of frames takes, in this order.
#define QIRE_FRAME_COLUMNS                                                                                 \
    "f.id, f.utc_ms, so.name, st.callsign, f.status, f.text, f.fields, f.confidence, f.pitch_dhz, f.wpm_d, " \
    "f.snr_ddb, f.known_fields FROM frames f JOIN sources so ON so.id = f.source_id LEFT JOIN stations st ON st.id = f.station_id"

// The filters of a reading, in one clause for every query: a filter not
// given is a NULL that lets every row through. The source is looked up by
// name once, so that a reading needs no join to filter by it.
#define QIRE_FRAME_FILTER                                                                                         \
    " WHERE (?1 IS NULL OR f.utc_ms >= ?1) AND (?2 IS NULL OR f.utc_ms < ?2)"                                     \
    " AND (?3 IS NULL OR f.source_id = (SELECT id FROM sources WHERE name = ?3)) AND (?4 IS NULL OR f.status = ?4)" \
    " AND (?5 = 0 OR f.utc_ms IS NOT NULL)"                                                                       \
    " ORDER BY f.utc_ms, f.id"

// Fills the parameters of QIRE_FRAME_FILTER on a newly prepared statement: ?3 and ?4 stay unbound,
// and so NULL, when the query does not set them. Parameter 5 becomes 1 for OnlyTimed and also when
// either end of a range is given.
void BindQuery(const Statement& s, const FrameQuery& query, bool onlyTimed)
{
    s.Bind(1, query.From);
    s.Bind(2, query.To);
    if (query.Source)
        s.Bind(3, *query.Source);
    if (query.State)
        s.Bind(4, static_cast<std::int64_t>(*query.State));
    s.Bind(5, std::int64_t{onlyTimed || query.OnlyTimed || query.From || query.To});
}

// The fields a row holds: all of a whole frame's, the read ones of a
// partial frame's (none when it was kept without them), none else.
std::uint16_t KnownFieldsOf(FrameState state, sqlite3_stmt* s, int fieldsColumn, int knownColumn)
{
    if (sqlite3_column_bytes(s, fieldsColumn) != static_cast<int>(FieldCount))
        return 0;
    if (state == FrameState::Decoded)
        return AllFields;
    if (state != FrameState::Partial)
        return 0;
    return static_cast<std::uint16_t>(ColumnInt(s, knownColumn).value_or(0) & AllFields);
}

// Reads one row laid out as QIRE_FRAME_COLUMNS, so the offsets and that list change together.
// `first` is where the list begins: DueShares selects the attempts in column 0 and passes 1.
StoredFrame ReadFrame(sqlite3_stmt* s, int first = 0)
{
    StoredFrame stored;
    stored.Id = sqlite3_column_int64(s, first);
    ArchivedFrame& f = stored.Frame;
    f.Utc = ColumnInt(s, first + 1);
    f.Source = ColumnText(s, first + 2);
    f.Station = ColumnText(s, first + 3);
    f.State = static_cast<FrameState>(sqlite3_column_int(s, first + 4));
    f.Text = ColumnText(s, first + 5);
    if (sqlite3_column_bytes(s, first + 6) == static_cast<int>(FieldCount))
        std::memcpy(f.Fields.data(), sqlite3_column_blob(s, first + 6), FieldCount);
    if (sqlite3_column_bytes(s, first + 7) == static_cast<int>(FieldCount)) {
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, first + 7));
        std::array<float, FieldCount> confidence{};
        // The reverse of the scaling in Add: a confidence of 0.5 is stored as 128 and comes back
        // as 128 / 255, about 0.502.
        for (std::size_t k = 0; k < FieldCount; ++k)
            confidence[k] = static_cast<float>(bytes[k]) / 255.0f;
        f.Confidence = confidence;
    }
    f.PitchHz = ColumnTenths(s, first + 8);
    f.Wpm = ColumnTenths(s, first + 9);
    f.SnrDb = ColumnTenths(s, first + 10);
    f.KnownFields = KnownFieldsOf(f.State, s, first + 6, first + 11);
    return stored;
}

}  // namespace

// The statements kept for the life of the connection. Open creates them after Migrate, since
// SQLite cannot compile a statement that names a missing table. The literals 0, 1 and 2 in the
// share statements must agree with ShareState, to which CountShares casts them.
struct Archive::Statements {
    explicit Statements(sqlite3* db)
        : sameText(db, "SELECT id, utc_ms FROM frames WHERE text = ?1"),
          fillTime(db, "UPDATE frames SET utc_ms = ?2 WHERE id = ?1"),
          insert(db, "INSERT INTO frames(utc_ms, source_id, station_id, status, text, fields, confidence, pitch_dhz, "
                     "wpm_d, snr_ddb, known_fields) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"),
          findSource(db, "SELECT id FROM sources WHERE name = ?1"),
          addSource(db, "INSERT INTO sources(name) VALUES(?1)"),
          findStation(db, "SELECT id FROM stations WHERE callsign = ?1"),
          addStation(db, "INSERT INTO stations(callsign) VALUES(?1)"),
          count(db, "SELECT count(*) FROM frames"),
          byId(db, "SELECT " QIRE_FRAME_COLUMNS " WHERE f.id = ?1"),
          queue(db, "INSERT OR IGNORE INTO shares(frame_id, state) VALUES(?1, 0)"),
          due(db, "SELECT sh.attempts, " QIRE_FRAME_COLUMNS
                  " JOIN shares sh ON sh.frame_id = f.id WHERE sh.state = 0 AND sh.next_try_ms <= ?1 "
                  "ORDER BY sh.next_try_ms, f.id LIMIT ?2"),
          sent(db, "UPDATE shares SET state = 1, answer = NULL WHERE frame_id = ?1"),
          failed(db, "UPDATE shares SET state = 2, answer = ?2 WHERE frame_id = ?1"),
          postpone(db, "UPDATE shares SET attempts = attempts + 1, next_try_ms = ?2, answer = ?3 WHERE frame_id = ?1"),
          shareCounts(db, "SELECT state, count(*) FROM shares GROUP BY state")
    {
    }

    bool Ok() const
    {
        // A statement added to the struct must be listed here too, or a failure to compile it
        // would go unnoticed until it is used.
        for (const Statement* s : {&sameText, &fillTime, &insert, &findSource, &addSource, &findStation, &addStation,
                                   &count, &byId, &queue, &due, &sent, &failed, &postpone, &shareCounts}) {
            if (!s->Ok())
                return false;
        }
        return true;
    }

    Statement sameText, fillTime, insert, findSource, addSource, findStation, addStation, count, byId;
    Statement queue, due, sent, failed, postpone, shareCounts;
};

Archive::Archive(sqlite3* db) : db_(db) {}

// The order matters: the open transaction is committed first, then the statements are finalized,
// because sqlite3_close refuses to close a connection that still has some. After a failed open db_
// may be null, and closing null does nothing.
Archive::~Archive()
{
    Commit();
    statements_.reset();
    sqlite3_close(db_);
}

// Connects, migrates, then prepares the statements. The handle is wrapped before the result is
// tested, because SQLite usually returns one even when opening fails; the unique_ptr then closes
// it on each early return.
std::unique_ptr<Archive> Archive::Open(const std::string& path, OpenError& error)
{
    error = OpenError::None;
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<Archive> archive(new Archive(db));
    if (opened != SQLITE_OK) {
        error = OpenError::CannotOpen;
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    if (!archive->Migrate(error))
        return nullptr;
    archive->statements_ = std::make_unique<Statements>(db);
    if (!archive->statements_->Ok()) {
        error = OpenError::NotAnArchive;
        return nullptr;
    }
    return archive;
}

bool Archive::Exec(const char* sql) const
{
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Gives 0 for a database that never set a version, which makes Migrate run every step, and -1 when
// the version cannot be read.
int Archive::Version() const
{
    Statement s(db_, "PRAGMA user_version");
    return s.Ok() && s.Step() == SQLITE_ROW ? sqlite3_column_int(s.Get(), 0) : -1;
}

bool Archive::Migrate(OpenError& error)
{
    // The write-ahead log: a crash in a write leaves the last commit whole,
    // and readers (the history view) never wait for the writer. FULL syncs
    // the log at every commit, so that a power cut loses at most the open
    // transaction (NORMAL could lose the commits since the last checkpoint);
    // with a commit at most every CommitInterval that is a few syncs a
    // second. The page cache is bounded (8 MiB): the indexes of a big
    // archive stay in memory while frames are added, and memory stays flat.
    {
        // sqlite3_open_v2 does not read the file yet; this is the first statement that does, so a
        // file of another kind shows up here as SQLITE_NOTADB.
        const Statement journal(db_, "PRAGMA journal_mode=WAL");
        if (!journal.Ok() || journal.Step() != SQLITE_ROW) {
            error = sqlite3_errcode(db_) == SQLITE_NOTADB ? OpenError::NotAnArchive : OpenError::CannotOpen;
            return false;
        }
    }
    // These settings belong to the connection and not to the file, so they are made at each
    // opening. foreign_keys has no effect inside a transaction, so it must come before the steps
    // below.
    if (!Exec("PRAGMA synchronous=FULL; PRAGMA cache_size=-8192; PRAGMA foreign_keys=ON")) {
        error = OpenError::CannotOpen;
        return false;
    }
    const int version = Version();
    if (version < 0) {
        error = OpenError::NotAnArchive;
        return false;
    }
    if (version > SchemaVersion) {
        error = OpenError::TooNew;
        return false;
    }
    // A new file starts at 0 and runs all three steps; one at version 1 runs entries 1 and 2 and
    // ends at version 3.
    for (int step = version; step < SchemaVersion; ++step) {
        // user_version cannot be a parameter; the number is ours, not input.
        const std::string setVersion = "PRAGMA user_version=" + std::to_string(step + 1);
        if (!Exec("BEGIN IMMEDIATE"))
            return error = OpenError::CannotOpen, false;
        // The version number is written in the same transaction as the tables, so a step is kept
        // whole or not at all. Steps committed before a failed one stay, and the next opening goes
        // on from there.
        if (!Exec(kMigrations[step]) || !Exec(setVersion.c_str()) || !Exec("COMMIT")) {
            Exec("ROLLBACK");
            error = OpenError::CannotOpen;
            return false;
        }
    }
    return true;
}

// IMMEDIATE takes the write lock at once, so a busy database fails here and not halfway through a
// frame. A transaction that is already open is joined and keeps its start time, so its age counts
// from the first Begin.
bool Archive::Begin()
{
    if (inTransaction_)
        return true;
    if (!Exec("BEGIN IMMEDIATE"))
        return false;
    inTransaction_ = true;
    transactionStart_ = std::chrono::steady_clock::now();
    return true;
}

// With nothing open this succeeds. After a failed COMMIT everything written since Begin is rolled
// back, including frames for which Add has already returned New.
bool Archive::Commit()
{
    if (!inTransaction_)
        return true;
    inTransaction_ = false;
    if (Exec("COMMIT"))
        return true;
    Rollback();
    return false;
}

// The cached ids are dropped because the rollback may have removed their rows, and a later frame
// would then refer to a source or station that does not exist.
void Archive::Rollback()
{
    inTransaction_ = false;
    Exec("ROLLBACK");
    lastSource_ = {};
    lastStation_ = {};
}

// Just the last name of each kind is remembered: sources a, a, b, a cost three look-ups. An unset
// entry has Id -1 beside an empty name, so the Id test keeps an empty name from matching it.
std::int64_t Archive::IdOf(bool source, const std::string& name)
{
    NameId& last = source ? lastSource_ : lastStation_;
    if (last.Id >= 0 && last.Name == name)
        return last.Id;
    const std::int64_t id = LookUpOrAdd(source, name);
    last = id >= 0 ? NameId{name, id} : NameId{};
    return id;
}

// Add calls this inside its IMMEDIATE transaction, so no other connection can insert the same name
// between the SELECT and the INSERT. Returns -1 when the insert fails.
std::int64_t Archive::LookUpOrAdd(bool source, const std::string& name)
{
    const Statement& find = source ? statements_->findSource : statements_->findStation;
    const Statement& add = source ? statements_->addSource : statements_->addStation;
    find.Reset();
    find.Bind(1, name);
    if (find.Step() == SQLITE_ROW) {
        const std::int64_t id = sqlite3_column_int64(find.Get(), 0);
        find.Reset();
        return id;
    }
    find.Reset();
    add.Reset();
    add.Bind(1, name);
    const bool ok = add.Step() == SQLITE_DONE;
    add.Reset();
    return ok ? sqlite3_last_insert_rowid(db_) : -1;
}

// Looks for a kept frame with the same text before it inserts. With the 10000 ms window, a frame
// kept at 50000 makes one at 60000 a duplicate, but not one at 60001. If no row is a duplicate but
// one has no time, the new time is written into that row.
Added Archive::Add(const ArchivedFrame& frame, std::int64_t* id)
{
    std::int64_t keptId = 0;
    if (!Begin())
        return Added::Failed;
    Added result = Added::New;
    {
        const Statement& same = statements_->sameText;
        same.Reset();
        same.Bind(1, frame.Text);
        std::optional<std::int64_t> untimed;
        // An untimed row does not end the loop, since a later row may be a duplicate, which takes
        // precedence; the first untimed one is remembered.
        while (result == Added::New && same.Step() == SQLITE_ROW) {
            const std::optional<std::int64_t> kept = ColumnInt(same.Get(), 1);
            if (!frame.Utc || (kept && std::llabs(*kept - *frame.Utc) <= SameFrameWindowMs)) {
                result = Added::Duplicate;
                keptId = sqlite3_column_int64(same.Get(), 0);
            }
            else if (!kept && !untimed)
                untimed = sqlite3_column_int64(same.Get(), 0);
        }
        // The SELECT ends before the UPDATE changes the table it was walking. `untimed` is set
        // just for a frame that has a time, so frame.Utc can be dereferenced below.
        same.Reset();
        if (result == Added::New && untimed) {
            const Statement& fill = statements_->fillTime;
            fill.Reset();
            fill.Bind(1, *untimed);
            fill.Bind(2, *frame.Utc);
            result = fill.Step() == SQLITE_DONE ? Added::TimeFilled : Added::Failed;
            fill.Reset();
            keptId = *untimed;
        }
    }
    if (result == Added::New) {
        const std::int64_t source = IdOf(true, frame.Source);
        // 0 stands for no station and leaves the column NULL, while -1 is a failed look-up. SQLite
        // numbers the rows added here from 1, so neither is a real id.
        const std::int64_t station = frame.Station.empty() ? 0 : IdOf(false, frame.Station);
        if (source < 0 || station < 0) {
            result = Added::Failed;
        } else {
            const Statement& in = statements_->insert;
            in.Reset();
            in.Bind(1, frame.Utc);
            in.Bind(2, source);
            if (station > 0)
                in.Bind(3, station);
            in.Bind(4, static_cast<std::int64_t>(frame.State));
            in.Bind(5, frame.Text);
            // A partial frame keeps the fields it has: the blob holds 0
            // where one was not read, and the mask says which were.
            if (frame.State == FrameState::Decoded || frame.State == FrameState::Partial) {
                std::array<std::uint8_t, FieldCount> fields{};
                for (std::size_t k = 0; k < FieldCount; ++k)
                    fields[k] = frame.Known(k) ? frame.Fields[k] : 0;
                in.BindBlob(6, fields.data(), FieldCount);
            }
            if (frame.State == FrameState::Partial)
                in.Bind(11, static_cast<std::int64_t>(frame.KnownFields & AllFields));
            if (frame.Confidence) {
                std::array<unsigned char, FieldCount> bytes{};
                for (std::size_t k = 0; k < FieldCount; ++k)
                    bytes[k] = static_cast<unsigned char>(std::lround(std::clamp((*frame.Confidence)[k], 0.0f, 1.0f) * 255));
                in.BindBlob(7, bytes.data(), FieldCount);
            }
            in.Bind(8, Tenths(frame.PitchHz));
            in.Bind(9, Tenths(frame.Wpm));
            in.Bind(10, Tenths(frame.SnrDb));
            if (in.Step() != SQLITE_DONE)
                result = Added::Failed;
            else
                keptId = sqlite3_last_insert_rowid(db_);
            in.Reset();
        }
    }
    // Set before the commit below is tried, so the id counts only when the result is not Failed.
    if (id)
        *id = keptId;
    // The age is tested at the end of each Add, without a timer: in a transaction begun at 0 ms,
    // an Add ending at 150 ms leaves it open and one ending at 210 ms commits both. Without
    // another Add, the frames wait for Commit, a share update or the destructor.
    if (std::chrono::steady_clock::now() - transactionStart_ >= CommitInterval && !Commit())
        return Added::Failed;
    return result;
}

std::int64_t Archive::FrameCount() const
{
    const Statement& s = statements_->count;
    s.Reset();
    const std::int64_t n = s.Step() == SQLITE_ROW ? sqlite3_column_int64(s.Get(), 0) : 0;
    s.Reset();
    return n;
}

// SQLite takes a negative LIMIT as none, so the default of -1 returns every match. A statement
// that does not compile gives an empty list.
std::vector<StoredFrame> Archive::Frames(const FrameQuery& query, std::int64_t limit) const
{
    Statement s(db_, "SELECT " QIRE_FRAME_COLUMNS QIRE_FRAME_FILTER " LIMIT ?6");
    std::vector<StoredFrame> frames;
    if (!s.Ok())
        return frames;
    BindQuery(s, query, false);
    s.Bind(6, limit);
    while (s.Step() == SQLITE_ROW)
        frames.push_back(ReadFrame(s.Get()));
    return frames;
}

std::vector<TimedFields> Archive::FieldsOverTime(const FrameQuery& query) const
{
    // Five narrow columns and no join: the texts are read only for the
    // frames that are opened or exported.
    Statement s(db_, "SELECT f.id, f.utc_ms, f.status, f.fields, f.known_fields FROM frames f" QIRE_FRAME_FILTER);
    std::vector<TimedFields> frames;
    if (!s.Ok())
        return frames;
    // Passing true sets parameter 5, so no row with a NULL time comes through and column 1 can be
    // read below without a NULL test.
    BindQuery(s, query, true);
    while (s.Step() == SQLITE_ROW) {
        TimedFields& f = frames.emplace_back();
        f.Id = sqlite3_column_int64(s.Get(), 0);
        f.Utc = sqlite3_column_int64(s.Get(), 1);
        f.State = static_cast<FrameState>(sqlite3_column_int(s.Get(), 2));
        if (sqlite3_column_bytes(s.Get(), 3) == static_cast<int>(FieldCount))
            std::memcpy(f.Fields.data(), sqlite3_column_blob(s.Get(), 3), FieldCount);
        f.KnownFields = KnownFieldsOf(f.State, s.Get(), 3, 4);
    }
    return frames;
}

std::optional<StoredFrame> Archive::FrameById(std::int64_t id) const
{
    const Statement& s = statements_->byId;
    s.Reset();
    s.Bind(1, id);
    std::optional<StoredFrame> frame;
    if (s.Step() == SQLITE_ROW)
        frame = ReadFrame(s.Get());
    s.Reset();
    return frame;
}

std::vector<std::string> Archive::Sources() const
{
    Statement s(db_, "SELECT name FROM sources ORDER BY name");
    std::vector<std::string> names;
    while (s.Ok() && s.Step() == SQLITE_ROW)
        names.push_back(ColumnText(s.Get(), 0));
    return names;
}

std::string Archive::IntegrityCheck() const
{
    Statement s(db_, "PRAGMA integrity_check");
    std::string result;
    while (s.Ok() && s.Step() == SQLITE_ROW) {
        if (!result.empty())
            result += '\n';
        result += ColumnText(s.Get(), 0);
    }
    return result.empty() ? std::string("no answer") : result;
}

// Joins the open transaction and does not commit, so a frame and its queue row can be kept
// together. A frame queued before, even one marked sent, is left as it is and gives true; an id
// with no frame breaks the foreign key and gives false.
bool Archive::Queue(std::int64_t frameId)
{
    if (!Begin())
        return false;
    const Statement& s = statements_->queue;
    s.Reset();
    s.Bind(1, frameId);
    const bool ok = s.Step() == SQLITE_DONE;
    s.Reset();
    return ok;
}

// A newly queued frame has next_try_ms 0 and so comes first. One postponed to 5000 is left out at
// 4999 and returned at 5000. Reading changes nothing: until an item is marked or postponed, it
// stays due.
std::vector<ShareItem> Archive::DueShares(UtcMs now, int limit) const
{
    const Statement& s = statements_->due;
    s.Reset();
    s.Bind(1, now);
    s.Bind(2, std::int64_t{limit});
    std::vector<ShareItem> items;
    while (s.Step() == SQLITE_ROW) {
        ShareItem item;
        item.Attempts = sqlite3_column_int(s.Get(), 0);
        StoredFrame stored = ReadFrame(s.Get(), 1);
        item.FrameId = stored.Id;
        item.Frame = std::move(stored.Frame);
        items.push_back(std::move(item));
    }
    s.Reset();
    return items;
}

// The queue's state changes are committed at once: a frame marked sent must
// stay marked, or a restart would send it again.
bool Archive::MarkSent(std::int64_t frameId)
{
    const Statement& s = statements_->sent;
    if (!Begin())
        return false;
    s.Reset();
    s.Bind(1, frameId);
    const bool ok = s.Step() == SQLITE_DONE;
    s.Reset();
    // Commit stands on the left so that it runs even when the update failed and no transaction
    // stays open. It also commits the frames that Add had left pending.
    return Commit() && ok;
}

bool Archive::MarkFailed(std::int64_t frameId, const std::string& answer)
{
    const Statement& s = statements_->failed;
    if (!Begin())
        return false;
    s.Reset();
    s.Bind(1, frameId);
    s.Bind(2, answer);
    const bool ok = s.Step() == SQLITE_DONE;
    s.Reset();
    return Commit() && ok;
}

// The state stays as it is, so a queued frame comes back from DueShares once nextTry is reached.
// The attempts are counted inside the UPDATE, so the caller need not pass them.
bool Archive::Postpone(std::int64_t frameId, UtcMs nextTry, const std::string& answer)
{
    const Statement& s = statements_->postpone;
    if (!Begin())
        return false;
    s.Reset();
    s.Bind(1, frameId);
    s.Bind(2, nextTry);
    s.Bind(3, answer);
    const bool ok = s.Step() == SQLITE_DONE;
    s.Reset();
    return Commit() && ok;
}

ShareCounts Archive::CountShares() const
{
    const Statement& s = statements_->shareCounts;
    s.Reset();
    ShareCounts counts;
    // GROUP BY gives no row for a state without frames, so that count keeps the value ShareCounts
    // starts with.
    while (s.Step() == SQLITE_ROW) {
        const std::int64_t n = sqlite3_column_int64(s.Get(), 1);
        switch (static_cast<ShareState>(sqlite3_column_int(s.Get(), 0))) {
        case ShareState::Queued: counts.Queued = n; break;
        case ShareState::Sent: counts.Sent = n; break;
        case ShareState::Failed: counts.Failed = n; break;
        }
    }
    s.Reset();
    return counts;
}

}  // namespace qire::archive
