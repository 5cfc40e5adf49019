// Settling a file block that a stop left between a record and its keys.
//
// A record is stored with AddRec and then one AddKey per index, and removed
// with DeleteKey and then DeleteRec; each of these is a journaled update of
// its own, so a stop between two of them leaves a live record without its
// entry. The record is invisible (every lookup goes through an index) but
// it keeps its slot, counts in UsedRecs, and an addition run again stores a
// second record beside it. The same state lasts for a while on purpose
// when a register changes a record: the record's key is taken away while
// its dialog is open and added again at OK.
//
// SettleOrphans, called when a program opens a keyed block for use, finds
// such records and settles each one: it either deletes the record (the
// block is as before the addition that stopped) or adds its missing entries
// (as after the addition, or as before the change whose key was away). The
// owner of the file decides per record through its rule, because only it
// knows how a key derives from its records and which of the two its
// commands allow. An entry that points to no live record (which no update
// of the program leaves, but a damaged index may hold) is removed as well:
// it shows nothing, and a later addition could reuse its slot under a key
// that is not its own.
//
// The search costs nothing on a sound block: every record then has one
// entry per index, so UsedRecs equals each index's EntryCount, and the
// records are compared with the entries only when some count differs.
// A record with an entry in every index but under a wrong key keeps the
// counts equal and is not searched for; the integrity checker reports it.
#pragma once

#include <cstdint>
#include <functional>

#include "recordstore/efiler.h"

namespace isam {

enum class OrphanFate {
    Delete,  // the record goes: as before the addition that stopped
    AddKey,  // the record gets its missing entries
};

struct OrphanRule {
    // The key of index k (1..KeyCount) of a record of RecordLength bytes.
    std::function<IsamKeyStr(const unsigned char* record, int k)> keyOf;
    // The fate of a record without entry. keyTaken: another record holds the
    // key already in an index that lacks this one (the record is then left
    // over from an addition that was run again, or a stored duplicate).
    std::function<OrphanFate(const unsigned char* record, bool keyTaken)> fate;
};

// Fates for files whose keys are unique by the program's rules (accounts,
// giro forms): the record gets its key while nobody else has it, and is
// deleted when another record holds it.
OrphanFate KeyUnlessTaken(const unsigned char* record, bool keyTaken);
// For files whose index allows equal keys on purpose (labels): a record is
// never deleted, it always gets its key.
OrphanFate AlwaysKey(const unsigned char* record, bool keyTaken);

struct SettleCounts {
    bool compared = false;      // the counts differed, so the records were compared with the entries
    int orphans = 0;            // live records found without an entry
    int deleted = 0;            // of them deleted
    int keyed = 0;              // of them given their entries
    int danglingEntries = 0;    // entries to no live record, removed

    SettleCounts& operator+=(const SettleCounts& o);
};

// Settles the open block b as described above; a block without indexes has
// nothing to settle. False when a record store operation failed: the status
// (IsamError) tells which; what was settled before stays settled and the
// rest is found again at the next opening. `counts` (when given) gets what
// was found and done.
bool SettleOrphans(TIsamFileBlock* b, const OrphanRule& rule, SettleCounts* counts = nullptr);

// What settling has found and done in this process: every SettleOrphans,
// and what an owner settled by other means and noted (a file without index
// whose records name themselves). The crash seam's report carries it.
const SettleCounts& SettledInThisProcess();
void NoteSettled(const SettleCounts& counts);

}  // namespace isam
