// The base operations that choose, open, delete, reset and initialise bases,
// the data of the two base menus, and creating a base or changing its
// information. Copy and backup live in baseops_copy.cpp, the rebuild in
// baseops_rebuild.cpp; the helpers they share are in baseops_shared.h.
#include "bookkeeping/baseops.h"

#include <utility>

#include "bookkeeping/baseops_shared.h"
#include "config/glodefs.h"
#include "progress/counters.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/tider.h"

namespace bf {

using namespace detail;

namespace {

// These captions go to menu slots with no base record (vakant) and to records marked deleted
// (raderad). Neither kind of slot is enabled.
constexpr const char* CaptionVacant = "vakant";
constexpr const char* CaptionDeleted = "raderad";
constexpr const char* BaseMessagePrefix = "BfDataBas: ";

constexpr int ResetCounterLines = 4;  // lines 2 and 3
constexpr int ResetStepLine = 2;
constexpr int ResetAccountLine = 3;

// A function-local static holds the hook. It stays empty until SetUpdateMenusHook sets it, and
// UpdateMenus does nothing while it is empty.
std::function<void()>& UpdateMenusHook() {
    static std::function<void()> hook;
    return hook;
}

void UpdateMenus() {
    if (UpdateMenusHook()) UpdateMenusHook()();
}

void ApplyInput(const BaseInfoInput& input) {
    // Only the parts the input carries replace BfInfo; the rest keep their values.
    if (input.name) BfInfo.namn = *input.name;
    if (input.from) BfInfo.fromDatum = *input.from;
    if (input.to) BfInfo.tomDatum = *input.to;
    // The loop starts at group 1, so group 0's definition is never taken from the input.
    for (int g = 1; g < GroupCount; ++g)
        if (input.groups[static_cast<std::size_t>(g)]) BfInfo.grpDef[g] = *input.groups[static_cast<std::size_t>(g)];
}

// ---- reset ----------------------------------------------------------------------

// Replaces the voucher file of base k by an empty one and opens it.
bool EmptyVoucherFile(int k) {
    const std::string name = BaseFileName(VerFileStem, k);
    // The open voucher file is closed first. If closing fails, nothing is created and VerFile
    // stays as it was.
    if (VerFile != nullptr) {
        isam::CloseFileBlock(VerFile);
        if (!isam::IsamSucceeded) return ReportStoreError();
        VerFile = nullptr;
    }
    isam::CreateFileBlock(name, VerRecLen, 0, {});
    // The result and error are saved before OpenFileBlock, which sets IsamSucceeded and IsamError
    // anew.
    const bool created = isam::IsamSucceeded;
    const int error = isam::IsamError;
    // The file is opened in either case, so VerFile is open again whether creation succeeded or
    // not.
    isam::OpenFileBlock(VerFile, name);  // the new file, or the old one back
    if (!created) {
        text::SetLastMessage(text::ErrorText(error));
        return false;
    }
    // ReportStoreError always returns false, so this is true only when the reopen succeeded.
    return isam::IsamSucceeded || ReportStoreError();
}

// The base totals start again from the new opening balances.
void ClearPeriodTotals() {
    // ResetAccounts then adds each account's new opening balance back through AddToSums, so these
    // totals must start from zero.
    for (int g = 0; g < GroupCount; ++g) {
        BfInfo.grpRorelse[g] = 0;
        BfInfo.grpInSaldo[g] = 0;
    }
    BfInfo.sum1020 = 0;
    BfInfo.sumAlla = 0;
    BfInfo.verAntal = 0;
}

// Every account in account-number order: the closing balance becomes the
// opening balance (0 from "29" upwards, AddToSums decides), debit and credit 0.
bool ResetAccounts() {
    std::int32_t rc = 0;
    bool exists = false, fileEnd = false;
    // ClearRtn sets the walk before the first key; each NextRtn then gives the next account in key
    // order until fileEnd.
    KontoSelect(isam::ClearRtn, "", rc, exists, fileEnd);
    while (!fileEnd) {
        KontoSelect(isam::NextRtn, "", rc, exists, fileEnd);
        // Keys whose record does not exist are skipped and the walk goes on.
        if (fileEnd || !exists) continue;
        settings::CounterText(ResetAccountLine, "Nollst\xE4ller Konto:" + Konto.Bet.str());
        // The closing balance is read before the fields are changed, since it becomes the new
        // opening balance.
        double opening = Amount(Konto.utSaldo);
        Konto.debet = Real48Zero();
        Konto.kredit = Real48Zero();
        AddToSums(opening, CodeResetOpening);
        // A failing SetAmount or KontoPut stops the reset. Accounts already written keep their new
        // values.
        if (!SetAmount(Konto.inSaldo, opening)) return false;
        // utSaldo is copied from the stored inSaldo, so with debit and credit 0 both balances hold
        // the same Real48 value.
        Konto.utSaldo = Konto.inSaldo;
        if (!KontoPut(rc)) return false;
    }
    return true;
}

}  // namespace

// ---- shared helpers ------------------------------------------------------------------

namespace detail {

void Say(const std::string& ansi) {
    // The text goes into the message line first; MsgCode then shows it with the kind given.
    text::SetLastMessage(ansi);
    text::MsgCode(MsgKindLine);
}

bool Ask(const std::string& ansi) {
    text::SetLastMessage(ansi);
    return text::MsgCode(MsgKindQuestion);
}

bool ReportStoreError() {
    // This always returns false, so callers can write `return ReportStoreError();`.
    text::SetLastMessage(text::ErrorText(isam::IsamError));
    return false;
}

bool NoBase() {
    text::MsgCode(MsgNoBase);
    return false;
}


// The results of the deletes are not checked. The current base is set to 0 in any case.
void RemoveBaseAndFiles(int k) {
    isam::DeleteFileBlock(BaseFileName(KontoFileStem, k));
    isam::DeleteFileBlock(BaseFileName(VerFileStem, k));
    isam::DeleteFileBlock(BaseFileName(SumsFileStem, k));
    isam::DeleteRec(InfoFile, k);
    RefreshInfoCounts();
    SetCurrentBase(0);
}

bool SelectInfoRecord(int n) {
    std::int32_t rc = n;
    bool exists = false, fileEnd = false;
    // RcRtn selects by record number. exists is false when record n is not in use.
    InfoSelect(isam::RcRtn, "", rc, exists, fileEnd);
    return exists;
}

}  // namespace detail

// ---- menus ------------------------------------------------------------------------------

void SetUpdateMenusHook(std::function<void()> hook) { UpdateMenusHook() = std::move(hook); }

BaseMenu RefreshBaseMenus(const BaseMenu& shown) {
    BaseMenu menu;
    // Without a base file every slot is vacant and disabled, but each keeps the check mark it had
    // in `shown`.
    if (!BaseFileOpen || InfoFile == nullptr) {
        for (std::size_t i = 0; i < menu.size(); ++i) menu[i] = {CaptionVacant, false, shown[i].checked};
        return menu;
    }
    RefreshInfoCounts();
    int k = CurrentBase();
    bool bufferIsRecord = true;  // the buffer may be read again without losing anything
    if (BaseOpen && k > 0) {
        // The open base's buffer is written back first, so a later read of its record loses no
        // edits. If the write fails, the buffer is not read again.
        isam::PutRec(InfoFile, k, &BfInfo);
        if (!isam::IsamSucceeded) bufferIsRecord = ReportStoreError();
    }
    for (int b = 1; b <= MaxBases; ++b) {
        BaseMenuItem& item = menu[static_cast<std::size_t>(b - 1)];
        item = {CaptionVacant, false, b == k};
        // Record 0 is not a base. For example, InfoFileLen 4 gives slots 1..3 read and the rest
        // vacant.
        if (b > InfoFileLen - 1) continue;
        TBfInfoRec rec;
        isam::GetRec(InfoFile, b, &rec);
        if (!isam::IsamSucceeded) continue;
        FixCodePage(rec);
        // Each record is read into a local copy, so BfInfo is untouched by building the menu.
        if (rec.DataStatus != 0) {
            item.caption = CaptionDeleted;
        } else {
            item.caption = rec.namn.str();
            item.enabled = true;
        }
    }
    // The current base is dropped when its record is no longer in use.
    if (k != 0 && bufferIsRecord && !SelectInfoRecord(k)) k = 0;
    SetCurrentBase(k);
    return menu;
}

// ---- choosing and opening ------------------------------------------------------------------

void SelectBase(int n) {
    // The open base is closed before the new number is stored and opened, then the menus are
    // refreshed.
    CloseBase();
    frame::Env().currentBase = n;
    OpenStoredBase();
    UpdateMenus();
}

bool OpenStoredBase() {
    const int n = frame::Env().currentBase;
    RefreshInfoCounts();
    // A number outside the base file's records clears the stored choice and opens nothing.
    if (!BaseFileOpen || n < 1 || n > InfoFileLen - 1) {
        frame::Env().currentBase = 0;
        return false;
    }
    CloseBase();
    // SelectInfoRecord loads record n into the buffer; a record not in use leaves the current base
    // at 0.
    SetCurrentBase(SelectInfoRecord(n) ? n : 0);
    OpenBase();  // opens only a base in use
    // The stored choice follows whatever OpenBase left as current base, 0 when nothing opened.
    frame::Env().currentBase = CurrentBase();
    return BaseOpen;
}

BaseOpResult DeleteBase(int n) {
    RefreshInfoCounts();
    // The open base c is remembered, since every base is closed before deleting.
    int k = BaseOpen ? CurrentBase() : 0;
    BaseOpResult result = BaseOpResult::Failed;
    if (n <= InfoFileLen - 1) {
        const int c = k;
        CloseBase();
        k = 0;
        // Only a record in use can be deleted, and only after the user confirms.
        if (BaseFileOpen && !BaseOpen && n > 0 && n < InfoFileLen && SelectInfoRecord(n)) {
            const std::string named = BaseMessagePrefix + BfInfo.namn.str() + " " + BfInfo.tomDatum.str();
            if (Ask(named + " raderas ")) {
                isam::DeleteFileBlock(BaseFileName(KontoFileStem, n));
                isam::DeleteFileBlock(BaseFileName(VerFileStem, n));
                isam::DeleteFileBlock(BaseFileName(SumsFileStem, n));
                Say(named + " raderad");
                // The result follows the record's delete alone; the three file deletes are not
                // checked.
                isam::DeleteRec(InfoFile, n);
                result = BaseOpResult::Done;
                if (!isam::IsamSucceeded) {
                    ReportStoreError();
                    result = BaseOpResult::Failed;
                }
                RefreshInfoCounts();
            } else {
                result = BaseOpResult::Declined;
            }
        } else {
            NoBase();  // base n is not in use
        }
        // Another base that was open before is opened again; deleting the open base leaves none
        // open.
        if (c != 0 && c != n) {
            k = c;
            SetCurrentBase(c);
            SelectInfoRecord(c);
            OpenBase();
        }
    } else {
        NoBase();
    }
    SetCurrentBase(k);
    frame::Env().currentBase = k;
    UpdateMenus();
    return result;
}

// ---- period reset -----------------------------------------------------------------------

BaseOpResult ResetBase() {
    if (!BaseOpen) {
        NoBase();
        return BaseOpResult::Failed;
    }
    // Declining leaves everything untouched; the counter is not opened.
    if (!Ask("Alla verifikationer kommer att raderas OK!")) return BaseOpResult::Declined;
    settings::OpenFrameCounter(ResetCounterLines, "");
    settings::CounterText(ResetStepLine, "Skapar nya verifikationsfiler");
    // The totals and accounts are reset only when the empty voucher file is in place.
    bool ok = EmptyVoucherFile(CurrentBase());
    if (ok) {
        ClearPeriodTotals();
        ok = ResetAccounts();
    }
    // VerClear and CloseCounter run on every path after the question, whether the reset failed or
    // not.
    VerClear();
    settings::CloseCounter();
    return ok ? BaseOpResult::Done : BaseOpResult::Failed;
}

// ---- initialisation ------------------------------------------------------------------------

BaseOpResult InitBaseFile() {
    // The count is taken before CloseBaseFile, while the base file may still be open.
    const std::int32_t inUse = InfoUsedRecs;
    // A base file that exists but could not be opened may still hold bases.
    const bool unopened = !BaseFileOpen && !FindFileNoCase(DataDirectory(), std::string(BaseFileStem) + DataExt).empty();
    // A base file another program has open is never replaced; nothing is asked.
    if (unopened && BaseFileInUse()) {
        Say(BaseFileInUseText());
        return BaseOpResult::Failed;
    }
    CloseBase();
    CloseBaseFile();
    BaseOpResult result = BaseOpResult::Done;
    // The question is asked only when bases are in use or an unopened base file exists. A decline
    // leaves the base file closed.
    if ((inUse > 0 || unopened) && !Ask("Befintliga datafiler kommer att f\xF6rst\xF6ras OK?"))
        result = BaseOpResult::Declined;
    if (result == BaseOpResult::Done) {
        isam::CreateFileBlock(DataFileName(BaseFileStem), InfoRecLen, 0, {});
        if (!isam::IsamSucceeded) {
            ReportStoreError();
            result = BaseOpResult::Failed;
        } else if (!OpenBaseFile()) {
            result = BaseOpResult::Failed;
        }
    }
    UpdateMenus();
    return result;
}

// ---- creating a base and changing its information ---------------------------------------------

bool NewBase(const BaseInfoInput& input) {
    if (!BaseFileOpen) {
        SetCurrentBase(0);
        return NoBase();
    }
    RefreshInfoCounts();
    // The record store is counted first, so InfoUsedRecs reflects the base file as it is now.
    if (InfoUsedRecs > MaxBasesInUse) {
        text::Beep();
        Say("Max antal bokf\xF6ringar uppn\xE5tt!");
        return false;
    }
    // The open base goes back to its record before the buffer is cleared.
    CloseBase();
    InfoClear();
    ApplyInput(input);
    std::int32_t k = 0;
    // InfoAddPut(true, k) adds the cleared and filled buffer as a new record and gives its number
    // in k.
    if (!InfoAddPut(true, k)) {
        // The message is saved because reopening the stored base can replace it.
        const std::string why = text::LastMessage();
        OpenStoredBase();
        text::SetLastMessage(why);
        return false;
    }
    // CreateBaseFiles builds the new base's files; on success the new base is left as it stands.
    if (CreateBaseFiles()) return true;
    // No record without its files: the new record goes again.
    const std::string why = text::LastMessage();
    // RemoveBaseAndFiles also sets the current base to 0 before the stored base is reopened.
    RemoveBaseAndFiles(k);
    OpenStoredBase();
    text::SetLastMessage(why);
    return false;
}

bool ChangeBaseInfo(const BaseInfoInput& input) {
    const std::int32_t k = CurrentBase();
    // Without a base file or a current base, nothing is written.
    if (!BaseFileOpen || k <= 0) return NoBase();
    ApplyInput(input);
    std::int32_t rec = k;
    // InfoAddPut(false, rec) writes the buffer back to record k.
    if (!InfoAddPut(false, rec)) return false;
    // A base that is not yet open is opened after its information is written.
    return BaseOpen || OpenBase();
}

}  // namespace bf
