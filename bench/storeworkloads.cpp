// The record store's side of the store benchmark, through its public
// operations (and the rebuild), as the program calls them.
#include "countingfs.h"
#include "synccount.h"
#include "workloads.h"

#include "recordstore/efiler.h"
#include "recordstore/engine.h"
#include "recordstore/faultfs.h"
#include "recordstore/reindex.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace bench {

namespace {

// The one index that Insert, Lookup and Scan use. KeyInfoOf describes exactly one key, and Bulk's
// rebuild asks for one index, so number 1 is the only one that exists.
constexpr int kIndexNr = 1;
// Each repeat of Lookup reseeds from this value. Every repeat therefore probes the same records in
// the same order, and m.check comes out as the same sum each time.
constexpr std::uint64_t kLookupSeed = 20240416;

// The block that Prep writes and that Bulk, Lookup and Scan open again. The key set's tag in the
// name keeps blocks of different key shapes apart in one work folder.
std::string BlockName(const StoreBenchOptions& o) { return o.dir + "/store-" + o.keys.tag(); }
// A block of its own for the inserts, so insert runs never add to the records that Prep wrote.
std::string InsertBlockName(const StoreBenchOptions& o) { return o.dir + "/storeins-" + o.keys.tag(); }

// A single key description: the shape's key length and a duplicates flag of 1 or 0, each stored as
// one byte.
std::vector<isam::KeyInfo> KeyInfoOf(const KeySetShape& shape) {
    return {{static_cast<std::uint8_t>(shape.keyLen), static_cast<std::uint8_t>(shape.duplicates ? 1 : 0)}};
}

// Sets only the error text. The text ends with the store's IsamError as it stands right after the
// failing call.
Measurement Failure(const std::string& what) {
    Measurement m;
    m.error = what + ": IsamError " + std::to_string(isam::IsamError);
    return m;
}

// The engine for one workload, stopped again at the end.
class Engine {
public:
    // Starts the store with the given number of page buffers. The destructor stops it only if it
    // is still running, so every early return through Failure also stops the engine.
    explicit Engine(int buffers) { isam::InitIsam(0, buffers); }
    ~Engine() {
        if (isam::IsamInitialized()) isam::ExitIsam();
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
};

// withKeys: the key set is held as the lookups hold it.
Measurement Idle(const StoreBenchOptions& o, bool withKeys) {
    // Without keys, the key set is built for a single record. The process then holds the engine
    // and almost no key data.
    const KeySet keys(o.keys, withKeys ? o.records : 1);
    Engine engine(o.pageBuffers);
    Measurement m;
    m.ok = isam::IsamSucceeded;
    // Reads one value from the key set, so the result depends on the set that was built.
    m.check = static_cast<std::uint64_t>(keys.firstWithKey(keys.count()));
    return m;
}

// All records in a data file without index, written without journal.
Measurement Prep(const StoreBenchOptions& o) {
    const KeySet keys(o.keys, o.records);
    Engine engine(o.pageBuffers);
    // Created with no indexes and no key descriptions, so the block is a plain data file.
    isam::CreateFileBlock(BlockName(o), RecordLen, 0, {});
    if (!isam::IsamSucceeded) return Failure("CreateFileBlock");
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenMode mode;
    // SaveMode is switched off here. Every other workload opens with plain OpenFileBlock.
    mode.SaveMode = false;
    isam::OpenFileBlockMode(b, BlockName(o), mode);
    if (!isam::IsamSucceeded) return Failure("OpenFileBlock");
    std::uint8_t image[RecordLen];
    for (std::int32_t r = 1; r <= keys.count(); ++r) {
        keys.recordImage(r, image);
        std::int32_t got = 0;
        isam::AddRec(b, got, image);
        // Record numbers must come out as 1, 2, 3, … in key set order. Lookup checks FindKey's
        // reference against key set positions, so a different numbering fails there.
        if (!isam::IsamSucceeded || got != r) return Failure("AddRec");
    }
    isam::CloseFileBlock(b);
    if (!isam::IsamSucceeded) return Failure("CloseFileBlock");
    Measurement m;
    m.ok = true;
    m.count = static_cast<std::uint64_t>(keys.count());
    return m;
}

Measurement Insert(const StoreBenchOptions& o) {
    const KeySet keys(o.keys, o.inserts);
    Engine engine(o.pageBuffers);
    // insertFrom 1 starts a new block with one index. A later run with a higher insertFrom
    // continues the block an earlier run left behind.
    if (o.insertFrom == 1) {
        isam::CreateFileBlock(InsertBlockName(o), RecordLen, 1, KeyInfoOf(o.keys));
        if (!isam::IsamSucceeded) return Failure("CreateFileBlock");
    }
    CountingFileSystem counting;
    // Reads and writes go through the counting layer from here until the function returns.
    isam::ScopedFileSystem installed(counting);
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, InsertBlockName(o));
    if (!isam::IsamSucceeded) return Failure("OpenFileBlock");
    std::uint8_t image[RecordLen];
    std::string key;
    // Counts are reset after the open, so only the timed loop's file traffic is reported.
    counting.resetCounts();
    ResetSyncCalls();
    const Stopwatch watch;
    // The range is inclusive. For example, inserts 2000, insertFrom 1001 and insertTo 0 give
    // records 1001..2000, and count is 1000.
    for (std::int32_t i = o.insertFrom; i <= LastInsert(o); ++i) {
        keys.recordImage(i, image);
        std::int32_t r = 0;
        isam::AddRec(b, r, image);
        if (!isam::IsamSucceeded) return Failure("AddRec");
        key.assign(keys.key(i), static_cast<std::size_t>(o.keys.keyLen));
        // The key is filed under the record number the store returned from AddRec, not under i.
        isam::AddKey(b, kIndexNr, r, key);
        if (!isam::IsamSucceeded) return Failure("AddKey");
    }
    Measurement m;
    watch.stop(m);
    // Flush counts are read before CloseFileBlock, so the syncs of the close are not included.
    m.flushes = SyncCalls();
    m.layerFlushes = counting.allFlushes();
    m.count = static_cast<std::uint64_t>(LastInsert(o) - o.insertFrom + 1);
    // UsedRecs covers the whole block, including records added by earlier insert runs.
    m.check = static_cast<std::uint64_t>(isam::UsedRecs(b));
    isam::CloseFileBlock(b);
    m.ok = isam::IsamSucceeded;
    return m;
}

Measurement Bulk(const StoreBenchOptions& o) {
    Engine engine(o.pageBuffers);
    CountingFileSystem counting;
    isam::ScopedFileSystem installed(counting);
    // The key function ignores its int argument and takes the key straight from the record image.
    const isam::KeyFunction keyOf = [](const void* record, int) { return KeyInRecord(record); };
    Measurement m;
    // Every repeat rebuilds the index over the same data file. The flush figures that remain are
    // those of the last repeat.
    for (int rep = 0; rep < o.repeats; ++rep) {
        counting.resetCounts();
        ResetSyncCalls();
        const Stopwatch watch;
        isam::Rebuild(BlockName(o), 1, KeyInfoOf(o.keys), keyOf, false);
        watch.stop(m);
        if (!isam::IsamSucceeded) return Failure("Rebuild");
        m.flushes = SyncCalls();
        m.layerFlushes = counting.allFlushes();
    }
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, BlockName(o));
    if (!isam::IsamSucceeded) return Failure("OpenFileBlock");
    // count is the configured record total. check is what the block actually reports, for
    // comparison.
    m.count = static_cast<std::uint64_t>(o.records);
    m.check = static_cast<std::uint64_t>(isam::UsedRecs(b));
    isam::CloseFileBlock(b);
    m.ok = isam::IsamSucceeded;
    return m;
}

Measurement Lookup(const StoreBenchOptions& o) {
    const KeySet keys(o.keys, o.records);
    Engine engine(o.pageBuffers);
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, BlockName(o));
    if (!isam::IsamSucceeded) return Failure("OpenFileBlock");
    Measurement m;
    std::string key;
    for (int rep = 0; rep < o.repeats; ++rep) {
        // Reseeded inside the loop, so each repeat draws the same record numbers.
        Rng rng(kLookupSeed);
        std::uint64_t sum = 0;
        const Stopwatch watch;
        for (int i = 0; i < o.lookups; ++i) {
            const std::int32_t r = 1 + rng.below(keys.count());
            key.assign(keys.key(r), static_cast<std::size_t>(o.keys.keyLen));
            std::int32_t ref = 0;
            isam::FindKey(b, kIndexNr, ref, key);
            // The expected reference is firstWithKey(r), not r. A key shared by several records
            // must therefore resolve to that one record.
            if (!isam::IsamSucceeded || ref != keys.firstWithKey(r)) return Failure("FindKey of record " + std::to_string(r));
            sum += static_cast<std::uint64_t>(ref);
        }
        watch.stop(m);
        // The sum of the references found serves as the check value.
        m.check = sum;
    }
    m.count = static_cast<std::uint64_t>(o.lookups);
    isam::CloseFileBlock(b);
    m.ok = isam::IsamSucceeded;
    return m;
}

Measurement Scan(const StoreBenchOptions& o) {
    Engine engine(o.pageBuffers);
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, BlockName(o));
    if (!isam::IsamSucceeded) return Failure("OpenFileBlock");
    Measurement m;
    for (int rep = 0; rep < o.repeats; ++rep) {
        // A fresh hash and count for each repeat.
        OrderHash hash;
        std::uint64_t count = 0;
        std::string key;
        std::int32_t ref = 0;
        const Stopwatch watch;
        // Resets the position on index 1, so the first NextKey returns the first key.
        isam::ClearKey(b, kIndexNr);
        for (;;) {
            isam::NextKey(b, kIndexNr, ref, key);
            if (!isam::IsamSucceeded) break;
            // Each entry's key and record number go into the hash in the order they are visited.
            hash.add(key.data(), key.size(), ref);
            ++count;
        }
        watch.stop(m);
        // The loop stops at the first failed NextKey. Only ErrNextKeyEnd means the end of the
        // index was reached; any other error is a failure.
        if (isam::IsamError != isam::ErrNextKeyEnd) return Failure("NextKey");
        m.check = hash.value();
        m.count = count;
    }
    isam::CloseFileBlock(b);
    m.ok = isam::IsamSucceeded;
    return m;
}

}  // namespace

// Picks the workload by name. An unknown name returns a Measurement with only the error text set.
Measurement RunStoreWorkload(const std::string& workload, const StoreBenchOptions& o) {
    if (workload == "idle") return Idle(o, false);
    if (workload == "idlekeys") return Idle(o, true);
    if (workload == "prep") return Prep(o);
    if (workload == "insert") return Insert(o);
    if (workload == "bulk") return Bulk(o);
    if (workload == "lookup") return Lookup(o);
    if (workload == "scan") return Scan(o);
    Measurement m;
    m.error = "unknown workload " + workload;
    return m;
}

}  // namespace bench
