// The station's telemetry archive: every frame decoded, with when and where
// it was heard, kept in one SQLite file across runs, and the queue of frames
// to share with the satellite's team. Plain C++ over libsqlite3, so that the
// window and qire-decode keep frames the same way.
//
// Frames are written in transactions that Add opens and commits about every
// CommitInterval (and Commit, or closing, ends): a crash loses at most the
// frames of the open transaction, never the file. The schema carries its
// version and is brought up to date, step by step, when the file is opened.
#pragma once

#include "qire/archive/archived_frame.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace qire::archive {

enum class OpenError {
    None,
    CannotOpen,    // the file cannot be created or opened
    NotAnArchive,  // not an SQLite file, or one that is damaged
    TooNew,        // written by a newer version of the program
};

// What Add did with a frame.
enum class Added {
    New,        // kept
    Duplicate,  // the archive has it already
    TimeFilled, // it had it without a time; now it has this one's
    Failed,     // the write failed (disk full, file gone)
};

// Which frames a reading takes.
struct FrameQuery {
    std::optional<UtcMs> From;  // inclusive; frames with unknown time are left out when a range is given
    std::optional<UtcMs> To;    // exclusive
    std::optional<std::string> Source;
    std::optional<FrameState> State;
    bool OnlyTimed = false;     // only frames with a known time
};

class Archive {
public:
    // The version of the schema this program writes.
    static constexpr int SchemaVersion = 3;
    // Frames of an open transaction are committed once it is this old.
    static constexpr std::chrono::milliseconds CommitInterval{200};

    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Opens (creating it and its folder's file, not the folder) and migrates.
    static std::unique_ptr<Archive> Open(const std::string& path, OpenError& error);

    // Keeps `frame` unless it is kept already: the same text heard within
    // SameFrameWindow of a kept one, or at a time unknown on either side
    // (a log and a recording of one pass), is the same frame.
    // `id`, when given, is set to the kept frame's id (this one's or the
    // one it is the same as).
    Added Add(const ArchivedFrame& frame, std::int64_t* id = nullptr);
    // Ends the open transaction; false when the commit failed.
    bool Commit();

    std::int64_t FrameCount() const;
    // Frames in time order (unknown times first), at most `limit` of them.
    std::vector<StoredFrame> Frames(const FrameQuery& query, std::int64_t limit = -1) const;
    // The timed frames the query takes, in time order, as a chart needs them.
    std::vector<TimedFields> FieldsOverTime(const FrameQuery& query) const;
    std::optional<StoredFrame> FrameById(std::int64_t id) const;
    // The sources of all frames, by name.
    std::vector<std::string> Sources() const;

    // "ok" from PRAGMA integrity_check, or what it found.
    std::string IntegrityCheck() const;
    int Version() const;

    // The sharing queue. A frame is queued once; its state then moves from
    // Queued to Sent, or to Failed after an answer that says never.
    bool Queue(std::int64_t frameId);
    std::vector<ShareItem> DueShares(UtcMs now, int limit) const;
    bool MarkSent(std::int64_t frameId);
    bool MarkFailed(std::int64_t frameId, const std::string& answer);
    bool Postpone(std::int64_t frameId, UtcMs nextTry, const std::string& answer);
    ShareCounts CountShares() const;

    static constexpr std::int64_t SameFrameWindowMs = 10000;

    sqlite3* Handle() const { return db_; }

private:
    explicit Archive(sqlite3* db);
    bool Migrate(OpenError& error);
    bool Exec(const char* sql) const;
    bool Begin();
    // The id of a source (or else station) name, added when new.
    std::int64_t IdOf(bool source, const std::string& name);
    std::int64_t LookUpOrAdd(bool source, const std::string& name);
    // Ends the open transaction without keeping it.
    void Rollback();

    sqlite3* db_ = nullptr;
    struct Statements;
    std::unique_ptr<Statements> statements_;
    // The last source's and station's ids: the frames of a recording or a
    // log come one after another, so a frame's write seldom looks them up.
    // Ids of committed names never change; one added in a transaction that
    // is rolled back is forgotten.
    struct NameId {
        std::string Name;
        std::int64_t Id = -1;
    };
    NameId lastSource_;
    NameId lastStation_;
    bool inTransaction_ = false;
    std::chrono::steady_clock::time_point transactionStart_{};
};

}  // namespace qire::archive
