// Integrity checker of a file block. Reads the data file, the index file and
// the journal of one block directly by their on-disk layout, without the
// engine, and lists every violation of the layout and of the B-tree rules it
// finds, and every live record that does not have exactly one entry per
// index. For the program's own record types (accounts, month sums, the base
// file, labels, giro forms; told by record and key length) it also checks
// that each entry carries the key its record derives. The checker only reads; it never changes a file. Damaged structures
// (cycles, page numbers out of range, truncated files) are followed no further
// than they can be trusted, so a check always ends and reads a bounded amount.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace isam {

// What kind of violation a finding reports. The names are stable: the
// command-line tool prints them in its JSON output.
enum class CheckKind {
    MissingFile,      // a file the block needs does not exist
    FileBusy,         // another program holds the file open
    Unreadable,       // a read failed or a structure lies beyond the end of its file
    DataHeader,       // a field of the data header is impossible (record length, slot count, index count)
    DataInUse,        // the data file is marked in use and needs a rebuild
    DataSize,         // the data file's size does not match SlotCount and the record length
    DeadRecord,       // a slot is neither a live record (DataStatus 0) nor on the free chain
    FreeChainLink,    // a free chain's head or a link lies outside 1..SlotCount
    FreeChainCycle,   // a free chain runs in a circle
    FreeChainCount,   // a free chain's length differs from FreeCount
    IndexHeader,      // an index header's page length, items per page or key length is invalid
    IndexSize,        // the index file is too short for the highest page
    PageRef,          // a root or child page number lies outside 1..SlotCount
    PageOverfull,     // a page claims more items than a page holds
    PageUnderfilled,  // a page other than the root holds too few items, or the root none
    PageShared,       // a page is reached twice while walking a tree
    Unbalanced,       // leaves at different depths, or a page mixing leaf and inner items
    TooDeep,          // a tree is deeper than the search path allows
    KeyLength,        // a key is longer than its index's key length
    KeyOrder,         // keys out of order, or a repeated key where the index forbids it
    EntryCount,       // an index header's EntryCount differs from the entries in its tree
    EntryTarget,      // an entry points to a record that is not live
    PageUsedAndFree,  // a page is both in a tree and on the free chain
    LostPage,         // a page is neither in the tree nor on the free chain
    JournalEmpty,     // the journal is empty (the block cannot be opened)
    JournalDirty,     // the journal holds an unfinished update
    HeaderBytes,      // a byte of the data file's header slot after the header is not zero
    RecordWithoutEntry,  // a live record has no entry in an index (a stop between the record and its key)
    RecordEntries,    // a live record has more than one entry in one index
    EntryKey,         // an entry's key is not the key its record derives (known record types)
    RecordKey,        // a base record does not hold its own base number
};

// A short stable name of the kind, e.g. "free-chain-cycle".
const char* CheckKindName(CheckKind kind);

struct CheckFinding {
    std::string file;  // path of the file concerned
    CheckKind kind;
    std::string what;  // Swedish, Windows-1252
};

struct CheckIndexStats {
    int number = 0;                // 1..KeyCount
    int keyLen = 0;
    bool allowDuplicates = false;
    std::int64_t entries = 0;      // entries found in the tree
    int height = 0;                // levels of the tree, 0 when empty
    std::int32_t pages = 0;        // SlotCount of the index
    std::int32_t freePages = 0;    // FreeCount of the index
};

struct CheckReport {
    std::string dataPath, indexPath, journalPath;
    std::vector<CheckFinding> findings;
    int omittedFindings = 0;       // findings left out because one kind repeated too often

    bool dataRead = false;         // the data header could be read
    std::int32_t recordLen = 0;
    std::int32_t slotCount = 0;
    std::int32_t freeRecords = 0;  // FreeCount of the data file
    std::int32_t liveRecords = 0;  // slots holding a live record
    int keyCount = 0;
    std::int32_t recordsWithoutEntry = 0;  // live records missing an entry, over all indexes
    bool journalPresent = false;
    std::vector<CheckIndexStats> indexes;  // the indexes whose headers could be read

    bool ok() const { return findings.empty(); }
    bool has(CheckKind kind) const;
    std::int64_t totalEntries() const;
};

// Checks the file block `name`: either one base name or "data;index" (the
// data file and journal take the first, the index file the second). The
// extensions DAT, IX and DIA replace an extension the name already has.
CheckReport CheckFileBlock(const std::string& name);

}  // namespace isam
