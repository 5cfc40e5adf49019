// Slot allocation and the data file: the counter of slots handed out plus the
// chain of free slots (linked through the first four bytes of each free slot)
// that manages both the records of a data file (descriptor 0) and the pages
// of every index (descriptor k); the data and index headers; and the record
// operations of the engine core.
#pragma once

#include "recordstore/btbase.h"

#include <cstdint>

namespace isam {

// A slot for new contents: the head of the free chain, or a new slot at the
// end (for an index a zero row is appended when the file has none for it).
bool AllocSlot(TIsamFileBlock& b, int d, std::int32_t& s);
// The slot AllocSlot would hand out from the free chain and the link it would
// make the new head, checked but without changing anything (10170 when out of
// bounds). Only for a non-empty chain.
bool PeekFreeSlot(TIsamFileBlock& b, int d, std::int32_t& s, std::int32_t& link);
// Puts slot s at the head of the free chain (writes the link into the slot).
bool FreeSlot(TIsamFileBlock& b, int d, std::int32_t s);

// Notes that the block is being changed; without journal the data file's
// InUse byte is set to 1 on the first change.
bool MarkInUse(TIsamFileBlock& b);
bool WriteDataHeader(TIsamFileBlock& b);
bool WriteKeyHeader(TIsamFileBlock& b, int k);
bool WriteDirtyKeyHeaders(TIsamFileBlock& b);
// After a change in save mode: the data header when dirty, then a flush.
bool HeaderUpdateWithFlush(TIsamFileBlock& b);

void AddRecCore(TIsamFileBlock& b, std::int32_t& r, const void* source);
void GetRecCore(TIsamFileBlock& b, std::int32_t r, void* dest);
void PutRecCore(TIsamFileBlock& b, std::int32_t r, const void* source);
void DeleteRecCore(TIsamFileBlock& b, std::int32_t r);

}  // namespace isam
