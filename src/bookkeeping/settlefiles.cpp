// The settle rules of the bookkeeping's keyed files (see settlefiles.h).
#include "bookkeeping/settlefiles.h"

#include <cstring>

#include "bookkeeping/bfdata.h"
#include "text/messages.h"

namespace bf {

namespace {

// Copies the raw bytes into a record value, so the packed fields can be read from any byte buffer;
// the buffer must hold at least sizeof(Rec) bytes.
template <typename Rec>
Rec RecordAt(const unsigned char* bytes) {
    Rec r;
    std::memcpy(&r, bytes, sizeof r);
    return r;
}

// Any non-zero debit, credit or balance in any of the nine groups counts as figures.
bool HoldsFigures(const TGruppRec& m) {
    for (int g = 0; g < GroupCount; ++g)
        if (Amount(m.debet[g]) != 0 || Amount(m.kredit[g]) != 0 || Amount(m.saldo[g]) != 0) return true;
    return false;
}

// Puts the store's error text into the message line and returns false, so that callers can end
// with return StoreFailed().
bool StoreFailed() {
    text::SetLastMessage(text::ErrorText(isam::IsamError));
    return false;
}

}  // namespace

isam::OrphanRule AccountOrphanRule() {
    return {[](const unsigned char* rec, int) { return RecordAt<KontoRec>(rec).Bet.str(); }, isam::KeyUnlessTaken};
}

isam::OrphanRule MonthOrphanRule() {
    return {[](const unsigned char* rec, int) { return RecordAt<TGruppRec>(rec).manad.str(); },
            [](const unsigned char* rec, bool keyTaken) {
                // A keyless month record gets its key only when it holds figures and no other
                // record has its month; otherwise it is deleted.
                return !keyTaken && HoldsFigures(RecordAt<TGruppRec>(rec)) ? isam::OrphanFate::AddKey
                                                                           : isam::OrphanFate::Delete;
            }};
}

bool SettleOpenedFile(isam::TIsamFileBlock* b, const isam::OrphanRule& rule) {
    return isam::SettleOrphans(b, rule) ? true : StoreFailed();
}

bool SettleBaseFile() {
    if (InfoFile == nullptr) return false;
    const std::int32_t len = isam::FileLen(InfoFile);
    // Record 0 is not visited; the record number is the base number.
    for (std::int32_t r = 1; r < len; ++r) {
        TBfInfoRec info;
        isam::GetRec(InfoFile, r, &info);
        if (!isam::IsamSucceeded) return StoreFailed();
        // Records not in use and records whose field already matches (record 3 holding "03") are
        // left alone.
        if (info.DataStatus != 0 || info.bfNr.str() == TwoDigits(r)) continue;
        info.bfNr = TwoDigits(r);
        isam::PutRec(InfoFile, r, &info);
        if (!isam::IsamSucceeded) return StoreFailed();
        // Each renumbered record is counted as one orphan that got its key.
        isam::SettleCounts numbered;
        numbered.orphans = numbered.keyed = 1;
        isam::NoteSettled(numbered);
    }
    return true;
}

}  // namespace bf
