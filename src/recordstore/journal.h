// The before-image journal of a block (file "DIA"). In save mode every update
// first writes the before-images of the index pages and headers it changes,
// flushes the journal, and only then lets changes reach the data and index
// files; when everything is written and flushed the journal is cut back to
// its one leading byte. Replaying the journal undoes a half-done update.
//
// Journal file: one byte (not significant), then records:
//   page   : ItemCount (UInt16, 1..62 = the type), index number (UInt16),
//            2 bytes, the items in compact form, page number (Int32),
//            LeftPage (Int32)
//   header : 1000 (UInt16), descriptor (UInt16; 0 = data file), the 28-byte
//            header image, relink value (Int32; -2 = none)
//   end    : 2000 (UInt16) - replay stops here
#pragma once

#include "recordstore/btbase.h"
#include "recordstore/pagecache.h"

#include <cstdint>
#include <string>

namespace isam {

constexpr std::uint16_t JournalHeaderType = 1000;
constexpr std::uint16_t JournalEndType = 2000;
constexpr int JournalHeaderRecordSize = 36;
constexpr int JournalLeadSize = 1;  // a clean journal is this long
constexpr int JournalPageTrailerSize = 8;
static_assert(JournalHeaderRecordSize == 2 + 2 + HeaderImageSize + 4);

// Starts the bookkeeping of one update (save mode).
void BeginUpdate(TIsamFileBlock& b);
// Appends the page's before-image unless it is already in this update's journal.
bool JournalPage(TIsamFileBlock& b, PageBuffer& buf);
// Appends a header before-image record.
bool JournalHeader(TIsamFileBlock& b, int d, const TIsamHeader& image, std::int32_t relink);
// Appends descriptor d's present header once per update.
bool JournalHeaderOnce(TIsamFileBlock& b, int d, std::int32_t relink);
// Before a page of index k is allocated: journals the header (with the relink
// value when the page will come from the free chain).
bool JournalBeforeAllocation(TIsamFileBlock& b, int k);
bool FlushJournal(TIsamFileBlock& b);
// Cuts the journal back to its leading byte and flushes it.
bool CloseUpdate(TIsamFileBlock& b);
// Undoes from the journal and leaves files and journal clean; 10180 (or
// 10430 for a read-only block) on failure.
bool Repair(TIsamFileBlock& b);
// Ends an update in save mode: a successful one is made final by cutting the
// journal back; a failed one is undone and reports undoneError. Returns true
// when the update stands.
bool FinishUpdate(TIsamFileBlock& b, bool succeeded, std::int32_t undoneError);

// Opening and closing (the journal steps of OpenFileBlock and CloseFileBlock).
struct JournalOpenState {
    bool Created = false;  // this open created the journal file
    bool Clean = true;     // the journal was one byte long
};
bool OpenJournal(TIsamFileBlock& b, const std::string& blockName, JournalOpenState& state);
bool CloseJournal(TIsamFileBlock& b);

}  // namespace isam
