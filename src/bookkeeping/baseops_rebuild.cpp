// The rebuild of the current base: each of its three files is reorganised
// (records renumbered without gaps, free slots dropped, the index built
// anew), and on the way every account's debit, credit and closing balance
// and the base totals are recomputed from the opening balances and the
// vouchers, in record order. The month records keep their values.
//
// A rebuild that stops on a store error can simply be run again: it starts
// from the opening balances each time.
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bookkeeping/baseops.h"
#include "bookkeeping/baseops_shared.h"
#include "recordstore/engine.h"
#include "recordstore/reindex.h"
#include "progress/counters.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace bf {

using namespace detail;

namespace {

constexpr int RebuildCounterLines = 4;  // lines 2 and 3
constexpr int FileLine = 2;
constexpr int RecordLine = 3;
constexpr int CountWidth = 4;
constexpr int AccountDigits = 4;  // voucher rows name their account as an integer
constexpr const char* EmptyBetRebuilt = "XXX";

const std::vector<isam::KeyInfo> KontoKeys{{KontoKeyLen, 1}};
const std::vector<isam::KeyInfo> SumsKeys{{SumsKeyLen, 1}};

std::string FileCaption(const char* stem, int k) {
    return "Reorganiserar \"" + std::string(stem) + text::IntStrZero(k, 2) + ".Dat\"";
}

std::string CountText(int count) { return "Rec:" + text::IntStr(count, CountWidth); }

void ClearTotals() {
    for (int g = 0; g < GroupCount; ++g) {
        BfInfo.grpRorelse[g] = 0;
        BfInfo.grpInSaldo[g] = 0;
    }
    BfInfo.sum1020 = 0;
    BfInfo.sumAlla = 0;
}

bool WriteInfoRecord(int k) {
    isam::PutRec(InfoFile, k, &BfInfo);
    return isam::IsamSucceeded || ReportStoreError();
}

// The account records the account index finds, and their numbers. An
// addition cut off between storing a record and its key leaves a record
// without key; run again, it stores the account a second time, with its key.
// The record without key is then dropped by the rebuild, which would
// otherwise give it a key and show the account twice. Empty when the index
// cannot be read: every record in use is kept then.
struct KeyedAccounts {
    std::unordered_set<std::int32_t> records;
    std::unordered_set<std::string> numbers;

    void Load(int k) {
        isam::TIsamFileBlock* block = nullptr;
        isam::OpenFileBlock(block, BaseFileName(KontoFileStem, k));
        if (!isam::IsamSucceeded) return;
        isam::ClearKey(block, IndexNr);
        for (;;) {
            std::int32_t rc = 0;
            isam::IsamKeyStr key;
            isam::NextKey(block, IndexNr, rc, key);
            if (!isam::IsamSucceeded) break;
            records.insert(rc);
            numbers.insert(key);
        }
        isam::CloseFileBlock(block);
    }

    bool DropsOrphan(std::int32_t rec, const KontoRec& konto) const {
        return !records.count(rec) && numbers.count(konto.Bet.str()) != 0;
    }
};

// Accounts: each one in use is kept with debit and credit 0, its closing
// balance equal to its opening balance, and its opening balance counted
// into the base totals. False when the store refused or stopped the
// reorganisation: the account file is then as it was, or marked in use.
bool RebuildAccounts(int k) {
    settings::CounterText(FileLine, FileCaption(KontoFileStem, k));
    KeyedAccounts keyed;
    keyed.Load(k);
    ClearTotals();
    int count = 0;
    std::int32_t slot = 0;  // the record function sees every slot of the old file in order
    isam::Restructure(
        BaseFileName(KontoFileStem, k), KontoRecLen, 1, KontoKeys, KontoRecLen,
        [](const void* rec, int) { return static_cast<const KontoRec*>(rec)->Bet.str(); },
        [&count, &slot, &keyed](const void* oldRec, void* newRec) {
            ++slot;
            std::memcpy(&Konto, oldRec, sizeof Konto);
            if (Konto.DataStatus != 0 || keyed.DropsOrphan(slot, Konto)) return false;
            ++count;
            double opening = Amount(Konto.inSaldo);
            AddToSums(opening, CodeRebuildOpening);
            Konto.debet = Real48Zero();
            Konto.kredit = Real48Zero();
            Konto.utSaldo = Konto.inSaldo;
            if (Konto.Bet.empty()) Konto.Bet = EmptyBetRebuilt;
            settings::CounterText(RecordLine, CountText(count) + " " + Konto.Bet.str());
            std::memcpy(newRec, &Konto, sizeof Konto);
            return true;
        });
    if (!isam::IsamSucceeded) return ReportStoreError();
    KontoState.rec = 0;
    return true;
}

// Month records: every record in use is kept as it is.
bool RebuildMonths(int k) {
    settings::CounterText(FileLine, FileCaption(SumsFileStem, k));
    int count = 0;
    isam::Restructure(
        BaseFileName(SumsFileStem, k), GruppRecLen, 1, SumsKeys, GruppRecLen,
        [](const void* rec, int) { return static_cast<const TGruppRec*>(rec)->manad.str(); },
        [&count](const void* oldRec, void* newRec) {
            TGruppRec month;
            std::memcpy(&month, oldRec, sizeof month);
            if (month.DataStatus != 0) return false;
            ++count;
            settings::CounterText(RecordLine, CountText(count) + " " + month.manad.str());
            std::memcpy(newRec, &month, sizeof month);
            return true;
        });
    return isam::IsamSucceeded || ReportStoreError();
}

// The accounts while the vouchers are posted again. Each account is read
// once, as KontoSelect finds it by its key (the first entry of a key), the
// rows are posted to it in memory, and it is written back once at the end:
// the balances come out as when every row is read from and written to the
// file, without a read and a write per row.
class AccountTable {
public:
    // Every account in use that a key of the account index finds.
    void Load() {
        std::vector<std::string> keys;
        std::int32_t rc = 0;
        isam::IsamKeyStr key;
        isam::ClearKey(KontoFile, IndexNr);
        for (;;) {
            isam::NextKey(KontoFile, IndexNr, rc, key);
            if (!isam::IsamSucceeded) break;
            if (keys.empty() || keys.back() != key) keys.push_back(key);  // equal keys follow each other
        }
        for (const std::string& k : keys) {
            bool exists = false, fileEnd = false;
            KontoSelect(isam::FindRtn, k, rc, exists, fileEnd);
            if (!exists) continue;
            byKey_.emplace(k, entries_.size());
            entries_.push_back({rc, Konto, false});
        }
    }

    // The account a voucher row names (by its number) into the account
    // buffer; false when there is none. The number's key text is made and
    // looked up once per number, not once per row.
    bool Select(std::int32_t number) {
        auto known = byNumber_.find(number);
        if (known == byNumber_.end()) {
            const auto it = byKey_.find(text::IntStrZero(number, AccountDigits));
            known = byNumber_.emplace(number, it == byKey_.end() ? kNoEntry : it->second).first;
        }
        if (known->second == kNoEntry) return false;
        current_ = &entries_[known->second];
        Konto = current_->konto;
        KontoState.rec = current_->rec;
        return true;
    }

    // The account buffer, with a row posted, back into the table.
    void Keep() {
        current_->konto = Konto;
        current_->changed = true;
    }

    // Every changed account to the file; the account buffer ends as the
    // last posting left it.
    void WriteBack() {
        const KontoRec last = Konto;
        for (const Entry& e : entries_) {
            if (!e.changed) continue;
            Konto = e.konto;
            KontoPut(e.rec);
        }
        Konto = last;
    }

private:
    struct Entry {
        std::int32_t rec;
        KontoRec konto;
        bool changed;
    };
    std::vector<Entry> entries_;
    static constexpr std::size_t kNoEntry = SIZE_MAX;
    std::unordered_map<std::string, std::size_t> byKey_;
    std::unordered_map<std::int32_t, std::size_t> byNumber_;  // kNoEntry: no account
    Entry* current_ = nullptr;
};

// Posts every row of the voucher in the buffer to its account again.
void RepostVoucher(AccountTable& accounts) {
    Ver.belopp[0] = Real48Zero();
    for (int r = 1; r <= RowCount(Ver); ++r) {
        if (accounts.Select(Ver.konto[r]) && ApplyRow(Ver.sida[r], 1, r)) {
            accounts.Keep();
        }
    }
}

// Vouchers: every voucher in use is kept and posted again; the voucher
// count becomes the number of vouchers in use.
bool RebuildVouchers(int k) {
    // The balances are posted again from the start at every rebuild, so the
    // accounts are written without journal and flushed once, at the close,
    // not once per posted row: a rebuild cut off is simply run again.
    // The account file stays marked in use from here until its close: the
    // balances it holds are final only when every voucher has been posted
    // again and the base totals written.
    isam::OpenMode withoutJournal;
    withoutJournal.SaveMode = false;
    withoutJournal.AcceptInUse = true;
    if (!isam::MarkRebuildUnfinished(BaseFileName(KontoFileStem, k), true)) return ReportStoreError();
    isam::OpenFileBlockMode(KontoFile, BaseFileName(KontoFileStem, k), withoutJournal);
    if (!isam::IsamSucceeded) {
        KontoFile = nullptr;
        return ReportStoreError();
    }
    bool ok = SelectInfoRecord(k);
    if (ok) {
        BfInfo.verAntal = 0;
        settings::CounterText(FileLine, FileCaption(VerFileStem, k));
        AccountTable accounts;
        accounts.Load();
        int count = 0;
        isam::Restructure(BaseFileName(VerFileStem, k), VerRecLen, 0, {}, VerRecLen, nullptr,
                          [&count, &accounts](const void* oldRec, void* newRec) {
                              std::memcpy(&Ver, oldRec, sizeof Ver);
                              if (Ver.DataStatus != 0) return false;
                              ++count;
                              ++BfInfo.verAntal;
                              RepostVoucher(accounts);
                              settings::CounterText(RecordLine, CountText(count));
                              std::memcpy(newRec, &Ver, sizeof Ver);
                              return true;
                          });
        const bool restructured = isam::IsamSucceeded;
        const std::int32_t error = isam::IsamError;
        accounts.WriteBack();  // what was posted stands, as when each row was written at once
        isam::IsamSucceeded = restructured;
        isam::IsamError = error;
        ok = restructured ? WriteInfoRecord(k) : ReportStoreError();
    }
    // Closing puts the accounts on the disk and only then clears the mark;
    // a rebuild that failed keeps it, so that it runs again.
    if (ok) {
        isam::CloseFileBlock(KontoFile);
        ok = isam::IsamSucceeded || ReportStoreError();
    }
    if (!ok) {
        const std::string message = text::LastMessage();
        isam::DiscardFileBlock(KontoFile);
        text::SetLastMessage(message);
    }
    KontoFile = nullptr;
    return ok;
}

}  // namespace

bool RebuildBase() {
    if (!BaseFileOpen) return NoBase();
    settings::OpenFrameCounter(RebuildCounterLines, "kopierar");
    // The chosen base is rebuilt also when its files could not be opened:
    // that is what the rebuild repairs (an index lost, a rebuild cut off).
    int k = CurrentBase();
    CloseBase();
    if (k > 0 && !SelectInfoRecord(k)) k = 0;
    bool ok = false;
    if (k <= 0) {
        k = 0;
        Say("Kan ej bygga ytterligare index om inte BfBas vald!");
    } else {
        // The voucher file is marked in use until its own reorganisation,
        // and the account file from then until the end (see RebuildVouchers):
        // a rebuild cut off anywhere is found and finished by OpenBase. A
        // work file left by a cut-off reorganisation marks it as well.
        // The month file is independent of the balances: a failure there
        // still lets the vouchers be posted again.
        const std::string vouchers = BaseFileName(VerFileStem, k);
        const bool markedNow = !isam::RebuildUnfinished(vouchers);
        ok = !markedNow || isam::MarkRebuildUnfinished(vouchers, true) || ReportStoreError();
        if (ok && !RebuildAccounts(k)) {
            // The accounts are as they were (or marked themselves): nothing
            // is left for a run again to finish.
            ok = false;
            if (markedNow) {
                const std::string accountsMessage = text::LastMessage();
                isam::MarkRebuildUnfinished(vouchers, false);
                text::SetLastMessage(accountsMessage);
            }
        }
        ok = ok && WriteInfoRecord(k);  // the opening totals, read again by RebuildVouchers
        if (ok) {
            const bool monthsOk = RebuildMonths(k);
            const std::string monthsMessage = text::LastMessage();
            ok = RebuildVouchers(k) && monthsOk;
            if (!monthsOk && ok) text::SetLastMessage(monthsMessage);
        }
    }
    const std::string message = text::LastMessage();
    SetCurrentBase(k);
    if (k != 0) {
        SelectInfoRecord(k);
        OpenBase();
    }
    settings::CloseCounter();
    if (!ok) text::SetLastMessage(message);
    return ok;
}

}  // namespace bf
