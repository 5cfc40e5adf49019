// SQLite's side of the store benchmark: a rollback journal (journal_mode =
// DELETE), synchronous = FULL, prepared statements, an index on the key.
// Table t(id INTEGER PRIMARY KEY, k TEXT, pay BLOB) holds the same records
// as the record store's data file: id = record number, k = key, pay = the
// rest of the record image.
#include "sqlitevfs.h"
#include "synccount.h"
#include "workloads.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace bench {

namespace {

// A fixed seed, set again in each repetition, so every repetition does the same lookups.
constexpr std::uint64_t kLookupSeed = 20240416;

// One database per key set, for example dir/sqlite-k5u.db; the insert workload keeps its own file.
std::string DbName(const StoreBenchOptions& o) { return o.dir + "/sqlite-" + o.keys.tag() + ".db"; }
std::string InsertDbName(const StoreBenchOptions& o) { return o.dir + "/sqliteins-" + o.keys.tag() + ".db"; }

// One connection with the benchmark's settings, and its statements.
class Db {
public:
    // The shim is installed before opening so this connection goes through it. After a failed open
    // error_ is set, and every later exec and prepare does nothing. A negative cache_size is in
    // KiB.
    Db(const std::string& path, int cacheKiB) {
        InstallCountingVfs();
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            error_ = "open " + path;
            return;
        }
        exec("PRAGMA journal_mode=DELETE");
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA cache_size=-" + std::to_string(cacheKiB));
    }
    // Every statement is finalized before closing; sqlite3_close does not close a connection that
    // still has unfinalized statements.
    ~Db() {
        for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Once an error is stored, later calls return false at once, so a series of execs can be
    // checked once at the end.
    bool exec(const std::string& sql) {
        if (!ok()) return false;
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            error_ = sql + ": " + (message != nullptr ? message : "?");
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    sqlite3_stmt* prepare(const std::string& sql) {
        if (!ok()) return nullptr;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            error_ = sql + ": " + sqlite3_errmsg(db_);
            return nullptr;
        }
        statements_.push_back(s);
        return s;
    }

    // Always returns false, which lets InsertRecord write done || db.fail(...).
    bool fail(const std::string& what) {
        error_ = what + ": " + sqlite3_errmsg(db_);
        return false;
    }

    // The query plan, one line per step.
    std::string plan(const std::string& sql) {
        std::string out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr) != SQLITE_OK) return out;
        while (sqlite3_step(s) == SQLITE_ROW) {
            out += reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
            out += "; ";
        }
        sqlite3_finalize(s);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
    std::string error_;
    std::vector<sqlite3_stmt*> statements_;
};

Measurement Failure(const std::string& error) {
    Measurement m;
    m.error = error;
    return m;
}

// The payload starts after the four-byte DataStatus and the length byte, and after the key.
constexpr int kPayOffset = RecordKeyOffset + 1;

// Inserts record r of `keys` with the prepared statement `insert`.
bool InsertRecord(Db& db, sqlite3_stmt* insert, const KeySet& keys, std::int32_t r) {
    std::uint8_t image[RecordLen];
    keys.recordImage(r, image);
    // A 5-byte key gives payOffset 10 and a 63-byte blob; a 30-byte key gives 35 and 38 bytes.
    const int payOffset = kPayOffset + keys.shape().keyLen;
    sqlite3_bind_int64(insert, 1, r);
    sqlite3_bind_text(insert, 2, keys.key(r), keys.shape().keyLen, SQLITE_STATIC);
    // The key text lies in keys, which outlives the step, so it is bound without a copy;
    // SQLITE_TRANSIENT makes SQLite copy the local image.
    sqlite3_bind_blob(insert, 3, image + payOffset, RecordLen - payOffset, SQLITE_TRANSIENT);
    const bool done = sqlite3_step(insert) == SQLITE_DONE;
    // The reset lets the statement run again with the next bindings.
    sqlite3_reset(insert);
    return done || db.fail("insert");
}

const char* kCreateTable = "CREATE TABLE t(id INTEGER PRIMARY KEY, k TEXT NOT NULL, pay BLOB)";
const char* kCreateIndex = "CREATE INDEX ix ON t(k)";
const char* kInsert = "INSERT INTO t(id, k, pay) VALUES(?1, ?2, ?3)";

// withKeys: the key set is held as the lookups hold it.
Measurement Idle(const StoreBenchOptions& o, bool withKeys) {
    const KeySet keys(o.keys, withKeys ? o.records : 1);
    Db db(":memory:", o.sqliteCacheKiB);
    Measurement m;
    m.ok = db.ok();
    m.check = static_cast<std::uint64_t>(keys.firstWithKey(keys.count()));
    return m;
}

// Not timed. All inserts go in one transaction and no index is made; the bulk workload makes the
// index.
Measurement Prep(const StoreBenchOptions& o) {
    const KeySet keys(o.keys, o.records);
    std::remove(DbName(o).c_str());
    Db db(DbName(o), o.sqliteCacheKiB);
    db.exec(kCreateTable);
    db.exec("BEGIN");
    sqlite3_stmt* insert = db.prepare(kInsert);
    // A failed insert stores the error in db, which ends the loop.
    for (std::int32_t r = 1; db.ok() && r <= keys.count(); ++r) InsertRecord(db, insert, keys, r);
    db.exec("COMMIT");
    if (!db.ok()) return Failure(db.error());
    Measurement m;
    m.ok = true;
    m.count = static_cast<std::uint64_t>(keys.count());
    return m;
}

Measurement Insert(const StoreBenchOptions& o) {
    const KeySet keys(o.keys, o.inserts);
    // A run starting at record 1 begins with a new file; a later range continues the existing one.
    if (o.insertFrom == 1) std::remove(InsertDbName(o).c_str());
    Db db(InsertDbName(o), o.sqliteCacheKiB);
    if (o.insertFrom == 1) {
        db.exec(kCreateTable);
        db.exec(kCreateIndex);
    }
    sqlite3_stmt* insert = db.prepare(kInsert);
    if (!db.ok()) return Failure(db.error());
    ResetSqliteSyncCounts();
    ResetSyncCalls();
    const Stopwatch watch;
    // Without BEGIN each insert commits its own transaction, which synchronous=FULL syncs to the
    // device.
    for (std::int32_t r = o.insertFrom; r <= LastInsert(o); ++r) {
        if (!InsertRecord(db, insert, keys, r)) return Failure(db.error());  // one transaction each
    }
    Measurement m;
    watch.stop(m);
    // flushes counts system calls, layerFlushes what the shim saw.
    m.flushes = SyncCalls();
    m.layerFlushes = SqliteAllSyncs();
    m.count = static_cast<std::uint64_t>(LastInsert(o) - o.insertFrom + 1);
    m.check = static_cast<std::uint64_t>(keys.count());
    m.ok = true;
    return m;
}

// Each repetition drops the index and times building it again; the fastest time is kept, while the
// flush counts are those of the last repetition.
Measurement Bulk(const StoreBenchOptions& o) {
    Db db(DbName(o), o.sqliteCacheKiB);
    Measurement m;
    for (int rep = 0; rep < o.repeats && db.ok(); ++rep) {
        db.exec("DROP INDEX IF EXISTS ix");
        ResetSqliteSyncCounts();
        ResetSyncCalls();
        const Stopwatch watch;
        db.exec(kCreateIndex);
        watch.stop(m);
        m.flushes = SyncCalls();
        m.layerFlushes = SqliteAllSyncs();
    }
    sqlite3_stmt* count = db.prepare("SELECT count(*) FROM t");
    if (!db.ok() || sqlite3_step(count) != SQLITE_ROW) return Failure(db.error());
    // The row count is the check.
    m.check = static_cast<std::uint64_t>(sqlite3_column_int64(count, 0));
    m.count = static_cast<std::uint64_t>(o.records);
    m.ok = true;
    return m;
}

Measurement Lookup(const StoreBenchOptions& o) {
    const KeySet keys(o.keys, o.records);
    Db db(DbName(o), o.sqliteCacheKiB);
    const std::string sql = "SELECT id FROM t WHERE k = ?1 LIMIT 1";
    const std::string plan = db.plan(sql);
    // The run is refused unless the lookup reads only index ix, which holds k and the row id.
    if (plan.find("USING COVERING INDEX ix") == std::string::npos) return Failure("lookup plan: " + plan);
    sqlite3_stmt* find = db.prepare(sql);
    // One read transaction for all lookups: the record store holds its
    // files exclusively too, and needs no lock per operation.
    db.exec("BEGIN");
    if (!db.ok()) return Failure(db.error());
    Measurement m;
    for (int rep = 0; rep < o.repeats; ++rep) {
        Rng rng(kLookupSeed);
        std::uint64_t sum = 0;
        const Stopwatch watch;
        for (int i = 0; i < o.lookups; ++i) {
            // r is uniform over 1..count.
            const std::int32_t r = 1 + rng.below(keys.count());
            sqlite3_bind_text(find, 1, keys.key(r), o.keys.keyLen, SQLITE_STATIC);
            if (sqlite3_step(find) != SQLITE_ROW) return Failure("lookup of record " + std::to_string(r));
            const auto ref = static_cast<std::int32_t>(sqlite3_column_int64(find, 0));
            sqlite3_reset(find);
            // With duplicates the index orders equal keys by row id, so LIMIT 1 finds the smallest
            // record number, which must equal firstWithKey.
            if (ref != keys.firstWithKey(r)) return Failure("lookup of record " + std::to_string(r));
            sum += static_cast<std::uint64_t>(ref);
        }
        watch.stop(m);
        m.check = sum;
    }
    m.count = static_cast<std::uint64_t>(o.lookups);
    db.exec("COMMIT");
    m.ok = db.ok();
    return m;
}

Measurement Scan(const StoreBenchOptions& o) {
    Db db(DbName(o), o.sqliteCacheKiB);
    const std::string sql = "SELECT k, id FROM t ORDER BY k";
    const std::string plan = db.plan(sql);
    // Refused also when SQLite would sort in a temporary B-tree: the order must come from the
    // index itself.
    if (plan.find("USING COVERING INDEX ix") == std::string::npos || plan.find("TEMP B-TREE") != std::string::npos) {
        return Failure("scan plan: " + plan);
    }
    sqlite3_stmt* scan = db.prepare(sql);
    db.exec("BEGIN");  // as for the lookups
    if (!db.ok()) return Failure(db.error());
    Measurement m;
    for (int rep = 0; rep < o.repeats; ++rep) {
        OrderHash hash;
        std::uint64_t count = 0;
        const Stopwatch watch;
        while (sqlite3_step(scan) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(scan, 0));
            const int len = sqlite3_column_bytes(scan, 0);
            hash.add(key, static_cast<std::size_t>(len), sqlite3_column_int64(scan, 1));
            ++count;
        }
        // The reset lets the next repetition scan from the start.
        sqlite3_reset(scan);
        watch.stop(m);
        m.check = hash.value();
        m.count = count;
    }
    db.exec("COMMIT");
    m.ok = db.ok();
    return m;
}

}  // namespace

// Picks the workload by name; an unknown name gives a failed measurement with ok false.
Measurement RunSqliteWorkload(const std::string& workload, const StoreBenchOptions& o) {
    if (workload == "idle") return Idle(o, false);
    if (workload == "idlekeys") return Idle(o, true);
    if (workload == "prep") return Prep(o);
    if (workload == "insert") return Insert(o);
    if (workload == "bulk") return Bulk(o);
    if (workload == "lookup") return Lookup(o);
    if (workload == "scan") return Scan(o);
    return Failure("unknown workload " + workload);
}

}  // namespace bench
