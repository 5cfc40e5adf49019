// Bringing a file block back into shape from its data file alone.
//
//   Reorg       copies the records of the data file into a fresh data file,
//               converting each through the caller's record function and
//               dropping those it refuses, so the kept records are numbered
//               1, 2, 3, ... and the free chain is empty. The old data file
//               is kept as a work file ("SAV") until the copy is complete.
//   Rebuild     throws the index file away and builds every index again from
//               the live records; a key a unique index refuses is reported in
//               the text file "MSG" and, if asked, its record is deleted.
//   Restructure Reorg, then (with indexes) Rebuild deleting duplicates.
//
// A block name is "data", "data;index" or "data;index;work"; the third part
// names the work file (otherwise it is the data file's name). Results are
// reported through the engine status; the blocks are opened without journal.
#pragma once

#include "recordstore/efiler.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace isam {

// Decides whether to keep an old record (oldLen bytes) and fills the new one
// (newLen bytes, zero on entry). It is called for every slot of the old file,
// free slots included, so it must refuse a record whose DataStatus is not 0
// and give kept records DataStatus 0. Clearing IsamSucceeded aborts.
using RecordFunction = std::function<bool(const void* oldRecord, void* newRecord)>;
// The key of index keyNr (1..KeyCount) for a record; cut to 30 bytes.
// Clearing IsamSucceeded aborts.
using KeyFunction = std::function<IsamKeyStr(const void* record, int keyNr)>;

void Reorg(const std::string& name, std::int32_t newLen, std::int32_t oldLen, const RecordFunction& recordFunction);
void Rebuild(const std::string& name, std::uint16_t keyCount, const std::vector<KeyInfo>& keyInfo,
             const KeyFunction& keyFunction, bool deleteDuplicates);
void Restructure(const std::string& name, std::int32_t newLen, std::uint16_t keyCount,
                 const std::vector<KeyInfo>& keyInfo, std::int32_t oldLen, const KeyFunction& keyFunction,
                 const RecordFunction& recordFunction);

// A job made of several reorganisations (the rebuild of a base) keeps a data
// file marked in use from its start to its end, so that a stop anywhere in
// between leaves a mark that RebuildUnfinished finds. The mark is put on the
// disk before the call returns; false (with the error) when that fails.
bool MarkRebuildUnfinished(const std::string& name, bool unfinished);
// Whether a reorganisation or rebuild of the block was cut off: its work
// file is there, or its data file is marked in use. The engine status is
// left as it was.
bool RebuildUnfinished(const std::string& name);

// Error numbers of the rebuild and the reorganisation.
constexpr std::int32_t ErrRebuildDataFile = 10215;      // data header or size inconsistent
constexpr std::int32_t ErrWorkRenameRefused = 10399;    // moving the data file aside failed
constexpr std::int32_t ErrNoDataNoWork = 10410;         // neither a data file nor a work file
constexpr std::int32_t ErrRecordLenTooLarge = 10412;    // a record length beyond 65535
constexpr std::int32_t ErrWorkAndDataPresent = 10465;   // an earlier reorganisation was cut off
constexpr std::int32_t ErrKeyFunctionAbort = 10470;
constexpr std::int32_t ErrRecordFunctionAbort = 10475;
constexpr std::int32_t ErrReportWriteBase = 9500;       // + the platform error of the failed write

constexpr std::int32_t MaxRebuildRecordLen = 65535;

// The files a rebuild name stands for.
struct RebuildNames {
    std::string block;  // "data;index" (or "data"): the name of the block itself
    std::string data;   // data file,  first part + ".DAT"
    std::string index;  // index file, second part + ".IX"
    std::string work;   // work file,  third part (else first) + ".SAV"
    std::string report; // duplicate report, first part + ".MSG"
    bool workNamed = false;  // a third part was given
};
RebuildNames SplitRebuildName(const std::string& name);

// --- Shared by the three operations -------------------------------------------

namespace rebuild_detail {

// Checks the arguments of Rebuild before anything is touched: the number of
// indexes (10050), the key lengths (10055) and a key function (10470).
bool CheckRebuildArguments(std::uint16_t keyCount, const std::vector<KeyInfo>& keyInfo,
                           const KeyFunction& keyFunction);

// Reorg that leaves the new data file marked in use, for the rebuild that
// follows: no stop in between leaves a block that opens without its indexes.
void ReorgForRebuild(const std::string& name, std::int32_t newLen, std::int32_t oldLen,
                     const RecordFunction& recordFunction);

// Writes a data file's InUse byte and puts it on the disk; false (with the
// error) when that fails.
bool SetInUseByte(const std::string& dataPath, std::uint8_t value);

// Keeps the engine status of a failure while the clean-up after it runs
// further operations, and puts it back when it goes out of scope.
class KeptStatus {
public:
    KeptStatus();
    ~KeptStatus();
    KeptStatus(const KeptStatus&) = delete;
    KeptStatus& operator=(const KeptStatus&) = delete;

private:
    bool succeeded_;
    std::int32_t error_;
    std::int32_t dosError_;
};

}  // namespace rebuild_detail

}  // namespace isam
