// Reading and writing the bookkeeping's records: the select protocol, the
// writes and the clearing of the buffers (the buffers and files are in
// bfstate.h). This is the interface most of the program uses above the
// record store.
//
// The select protocol
// -------------------
//   void XSelect(FixtRtnTypes FixtRtn, const std::string& sStri,
//                std::int32_t& Rc, bool& Exst, bool& FileEnd);
// for X = Info (BfTulo, the bases 1..8), Konto (Konto<nn>, by account
// number), Ver (Bf<nn>, by record number) and Sums (BfSums<nn>, by month
// "yyyy-mm"). One call positions in the file as FixtRtn asks and reads the
// record found into the file's buffer (BfInfo, Konto, Ver, Sums):
//
//   FixtRtn    positions at                                   sStri    Rc in / out
//   ---------  ---------------------------------------------  -------  ------------------
//   ClearRtn   before the first record (nothing is read)      -        - / 0
//   NextRtn    the record after the current one in key order  -        the last record / the next
//                (Ver: record number Rc + 1; Info: the base
//                after the current base)
//   FindRtn    the first record whose key equals sStri        the key  - / the record
//                (Info: base number IntValue(sStri))
//   SearchRtn  the first record whose key is >= sStri         the key  - / the record
//   RcRtn      record Rc itself, no positioning               -        the record / the same
//
//   Exst     true when record Rc was read and is live (DataStatus 0); the
//            buffer then holds it and the file's state (KontoState.rec,
//            VerState.rec, the current base) names it. False: the buffer
//            may hold whatever was read, or is unchanged.
//   FileEnd  true when the walk has passed the last record (NextRtn at the
//            end of the index, Rc beyond the file) or the file is not open.
//
// A walk over a whole file in key order:
//   Select(ClearRtn, "", Rc, Exst, FileEnd);
//   for (Select(NextRtn, ...); !FileEnd; Select(NextRtn, ...))
//       if (Exst) ... the record is in the buffer ...
// (registers::WalkFixt in fixtwalk.h writes it once.) Index keys whose
// record is gone come back with Exst false and are passed over. NextRtn
// continues from the position the file's index holds, so a walk leaves the
// keys of the file it walks alone.
#pragma once

#include <cstdint>
#include <string>

#include "bookkeeping/bfstate.h"

namespace bf {

using isam::FixtRtnTypes;

void InfoSelect(FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc, bool& Exst, bool& FileEnd);
void KontoSelect(FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc, bool& Exst, bool& FileEnd);
void VerSelect(FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc, bool& Exst, bool& FileEnd);
void SumsSelect(FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc, bool& Exst, bool& FileEnd);
// ---- writing ---------------------------------------------------------------

// Stores the account buffer as a new record (recs; dRec := its number) or
// into record dRec, and adds its key. A new record whose key cannot be added
// is deleted again and dRec becomes 0.
bool KontoAddPut(bool recs, std::int32_t& dRec);
bool KontoPut(std::int32_t dRec);
// Returns true when the account was deleted (recs) or its key removed (!recs).
bool KontoDelete(FixtRtnTypes delRtn, const std::string& sStri, std::int32_t& dRec, bool recs);
bool VerAddPut(bool recs, std::int32_t& dRec);
bool InfoAddPut(bool recs, std::int32_t& dRec);

// ---- clearing the buffers ---------------------------------------------------

void InfoClear();
void KontoClear();
void VerClear();
void SumsClear();

}  // namespace bf
