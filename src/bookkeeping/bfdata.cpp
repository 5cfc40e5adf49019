// The process-wide buffers of the bookkeeping and the record-access
// operations on them: select (position and read), add and put, delete, and
// clearing the buffers. Posting rules live in bfposting.cpp, the opening and
// closing of files in bffiles.cpp.
#include "bookkeeping/bfdata.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "config/glodefs.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"
#include "text/tider.h"

namespace bf {

TBfInfoRec BfInfo;
KontoRec Konto;
TVerRec Ver;
TGruppRec Sums;
TGruppRec MonthAcc;

FileState InfoState;
FileState KontoState;
FileState VerState;
FileState SumsState;

isam::TIsamFileBlock* InfoFile = nullptr;
isam::TIsamFileBlock* KontoFile = nullptr;
isam::TIsamFileBlock* VerFile = nullptr;
isam::TIsamFileBlock* SumsFile = nullptr;

bool BaseFileOpen = false;
bool BaseOpen = false;
std::int32_t InfoFileLen = 0;
std::int32_t InfoUsedRecs = 0;

namespace {

constexpr int DateCodeToday = 19;     // DatePart: yyyy-mm-dd
constexpr std::size_t MonthKeyLen = 7;  // yyyy-mm
constexpr int AmountWidth = 4;        // amounts in the delete message
constexpr std::size_t InfoKeyCut = 2;
constexpr std::size_t KontoKeyCut = 4;
constexpr std::size_t SumsKeyCut = 7;
constexpr const char* EmptyBetAdded = "XXXX";
constexpr const char* EmptyBetPut = "XXX";
// The name of sum group 0 as it has always been stored: "Övriga" in the OEM
// code page (0x99 is Ö); the code-page fix reads it back as Windows-1252.
constexpr const char* OtherGroupOem = "\x99vriga";

// The store failed: its error text goes into the message line.
bool StoreFailed() {
    text::SetLastMessage(text::ErrorText(isam::IsamError));
    return false;
}

// No base (or base file) is open: "Databas ej vald/ datafiler saknas!".
bool NotOpen() {
    text::MsgCode(39);
    return false;
}

// Reads record rc of block b into buf when the store delivers it.
template <typename Rec>
bool ReadRecord(isam::TIsamFileBlock* b, std::int32_t rc, Rec& buf) {
    Rec tmp;
    isam::GetRec(b, rc, &tmp);
    if (!isam::IsamSucceeded) return false;
    buf = tmp;
    return true;
}

// Positions in the single index of a keyed file. `ok` tells whether the
// positioning itself succeeded; a failing NextRtn also sets FileEnd.
void PositionByKey(isam::TIsamFileBlock* b, FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc,
                   bool& FileEnd, bool& ok) {
    ok = true;
    isam::IsamKeyStr key = sStri;
    switch (rtn) {
        case isam::FindRtn:
            isam::FindKey(b, IndexNr, Rc, key);
            ok = isam::IsamSucceeded;
            break;
        case isam::NextRtn:
            isam::NextKey(b, IndexNr, Rc, key);
            ok = isam::IsamSucceeded;
            if (!ok) FileEnd = true;
            break;
        case isam::SearchRtn:
            isam::SearchKey(b, IndexNr, Rc, key);
            ok = isam::IsamSucceeded;
            break;
        case isam::ClearRtn:
            isam::ClearKey(b, IndexNr);
            Rc = 0;
            break;
        default:
            break;
    }
}

// The common end of every select: FileEnd when Rc is past the file; Exst when
// the record could be read and is in use. Returns whether it was read.
template <typename Rec>
bool ReadSelected(isam::TIsamFileBlock* b, std::int32_t Rc, bool ok, Rec& buf, bool& Exst, bool& FileEnd) {
    if (Rc > isam::FileLen(b) - 1) FileEnd = true;
    Exst = false;
    if (FileEnd || Rc <= 0 || !ok) return false;
    if (!ReadRecord(b, Rc, buf)) return false;
    FixCodePage(buf);
    Exst = buf.DataStatus == 0;
    return true;
}


std::string Cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

}  // namespace

void RefreshInfoCounts() {
    if (InfoFile != nullptr) {
        InfoFileLen = isam::FileLen(InfoFile);
        InfoUsedRecs = isam::UsedRecs(InfoFile);
    } else {
        InfoFileLen = 0;
        InfoUsedRecs = 0;
    }
}

// ---- small helpers -----------------------------------------------------------

int CurrentBase() { return InfoState.rec; }
void SetCurrentBase(int k) { InfoState.rec = k; }

std::string TwoDigits(int n) { return text::IntStrZero(n, 2); }

std::string DataDirectory() { return frame::CurrentDataDir(); }

// An empty data directory stands for the working directory (where SetDataDir
// leaves the process), never for the root folder.
std::string DataFileName(const std::string& stem) {
    const std::string dir = DataDirectory();
    return dir.empty() ? stem : dir + "/" + stem;
}

std::string BaseFileName(const char* stem, int k) { return DataFileName(std::string(stem) + TwoDigits(k)); }

std::string TodayText() {
    text::RefreshNow();
    return text::DatePart(DateCodeToday);
}

std::string MonthKey() { return TodayText().substr(0, MonthKeyLen); }

std::int32_t IntValue(const std::string& s, bool* ok) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::int64_t v = 0;
    const std::size_t firstDigit = i;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9' || v > std::numeric_limits<std::int32_t>::max()) break;
        v = v * 10 + (s[i] - '0');
    }
    const bool good = i == s.size() && i > firstDigit && v <= std::numeric_limits<std::int32_t>::max();
    if (ok) *ok = good;
    if (!good) return 0;
    return static_cast<std::int32_t>(negative ? -v : v);
}

std::string AmountTooLargeText() {
    return text::Utf8ToAnsi("beloppet är för stort, det kan inte lagras");
}

bool AmountWritable(double v) {
    // Below this every amount's text fits; the text is formed only above it,
    // so that postings stay cheap.
    constexpr double SurelyWritable = 1e27;
    if (!(std::fabs(v) >= SurelyWritable)) return FitsReal48(v);
    Real48 stored{};
    if (!DoubleToReal48(v, stored)) return false;
    // The number texts show '*' for a value that does not fit.
    const std::string shown = text::RealStr(-std::fabs(Real48ToDouble(stored)), 0);
    return shown.find('*') == std::string::npos;
}

bool SetAmount(Real48& r, double v) {
    if (AmountWritable(v) && DoubleToReal48(v, r)) return true;
    text::SetLastMessage(AmountTooLargeText());
    return false;
}

// ---- select operations ---------------------------------------------------------

void InfoSelect(FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc, bool& Exst, bool& FileEnd) {
    Exst = false;
    FileEnd = false;
    if (InfoFile == nullptr) {
        FileEnd = true;
        RefreshInfoCounts();
        return;
    }
    switch (rtn) {
        case isam::FindRtn:
        case isam::SearchRtn:
            Rc = IntValue(Cut(sStri, InfoKeyCut));
            break;
        case isam::NextRtn:
            Rc = CurrentBase() + 1;
            if (Rc > isam::FileLen(InfoFile) - 1) FileEnd = true;
            break;
        case isam::ClearRtn:
            Rc = 0;
            break;
        default:
            break;
    }
    // Only a walk with NextRtn ends the file; any other request past the end
    // simply finds nothing.
    if (!FileEnd && Rc > 0 && Rc <= isam::FileLen(InfoFile) - 1 && ReadRecord(InfoFile, Rc, BfInfo)) {
        FixCodePage(BfInfo);
        Exst = BfInfo.DataStatus == 0;
        SetCurrentBase(Rc);
    }
    RefreshInfoCounts();
}

void KontoSelect(FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc, bool& Exst, bool& FileEnd) {
    Exst = false;
    FileEnd = false;
    if (KontoFile == nullptr) {
        FileEnd = true;
        return;
    }
    bool ok = true;
    PositionByKey(KontoFile, rtn, sStri, Rc, FileEnd, ok);
    if (rtn == isam::ClearRtn) KontoState.rec = 0;
    ReadSelected(KontoFile, Rc, ok, Konto, Exst, FileEnd);
    if (Exst) KontoState.rec = Rc;
}

void SumsSelect(FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc, bool& Exst, bool& FileEnd) {
    Exst = false;
    FileEnd = false;
    if (SumsFile == nullptr) {
        FileEnd = true;
        return;
    }
    bool ok = true;
    PositionByKey(SumsFile, rtn, sStri, Rc, FileEnd, ok);
    ReadSelected(SumsFile, Rc, ok, Sums, Exst, FileEnd);
}

void VerSelect(FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc, bool& Exst, bool& FileEnd) {
    Exst = false;
    FileEnd = false;
    if (VerFile == nullptr) {
        FileEnd = true;
        return;
    }
    if (rtn == isam::NextRtn) {
        ++Rc;
    } else if (rtn == isam::ClearRtn) {
        Rc = 0;
        VerState.rec = 0;
    }
    ReadSelected(VerFile, Rc, true, Ver, Exst, FileEnd);
    if (Exst) VerState.rec = Rc;
}

void BfSelect(int kind, FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc, bool& Exst, bool& FileEnd) {
    switch (kind) {
        case 0: InfoSelect(rtn, Cut(sStri, InfoKeyCut), Rc, Exst, FileEnd); break;
        case 1: KontoSelect(rtn, Cut(sStri, KontoKeyCut), Rc, Exst, FileEnd); break;
        case 2: VerSelect(rtn, sStri, Rc, Exst, FileEnd); break;
        case 3: SumsSelect(rtn, Cut(sStri, SumsKeyCut), Rc, Exst, FileEnd); break;
        default:
            Exst = false;
            FileEnd = true;
            break;
    }
}

// ---- writing -------------------------------------------------------------------

bool KontoAddPut(bool recs, std::int32_t& dRec) {
    if (KontoFile == nullptr) return NotOpen();
    if (Konto.Bet.empty()) Konto.Bet = EmptyBetAdded;
    if (recs) {
        Konto.DataStatus = 0;
        isam::AddRec(KontoFile, dRec, &Konto);
        if (!isam::IsamSucceeded) return StoreFailed();
        KontoState.rec = dRec;
        KontoState.changed = 1;
    }
    isam::PutRec(KontoFile, dRec, &Konto);
    if (!isam::IsamSucceeded) return StoreFailed();
    isam::AddKey(KontoFile, IndexNr, dRec, Konto.Bet.str());
    if (!isam::IsamSucceeded) return StoreFailed();
    return true;
}

bool KontoPut(std::int32_t dRec) {
    if (KontoFile == nullptr) return NotOpen();
    if (Konto.Bet.empty()) Konto.Bet = EmptyBetPut;
    isam::PutRec(KontoFile, dRec, &Konto);
    if (!isam::IsamSucceeded) return StoreFailed();
    return true;
}

bool KontoDelete(FixtRtnTypes delRtn, const std::string& sStri, std::int32_t& dRec, bool recs) {
    if (KontoFile == nullptr) return NotOpen();
    if (delRtn == isam::FindRtn) {
        isam::FindKey(KontoFile, IndexNr, dRec, sStri);
        if (!isam::IsamSucceeded) dRec = 0;
    }
    if (dRec <= 0 || dRec >= isam::FileLen(KontoFile)) return false;
    if (!ReadRecord(KontoFile, dRec, Konto)) return StoreFailed();
    FixCodePage(Konto);
    const std::string bet = Konto.Bet.str();
    isam::DeleteKey(KontoFile, IndexNr, dRec, bet);
    if (!recs) return isam::IsamSucceeded;

    const double kredit = Amount(Konto.kredit);
    const double debet = Amount(Konto.debet);
    const double utSaldo = Amount(Konto.utSaldo);
    // Each amount on its own: a credit and a closing balance of opposite sign
    // must not add up to "nothing left on the account".
    const bool carriesAmounts = std::llround(kredit) != 0 || std::llround(utSaldo) != 0 || std::llround(debet) != 0;
    bool deleted = false;
    if (carriesAmounts) {
        isam::AddKey(KontoFile, IndexNr, dRec, bet);
        text::SetLastMessage(text::Utf8ToAnsi("Konto \"") + bet + text::Utf8ToAnsi("\" ej nollställd! ") +
                             text::RealStr(kredit, AmountWidth) + " " + text::RealStr(debet, AmountWidth) + " " +
                             text::RealStr(utSaldo, AmountWidth));
    } else {
        isam::DeleteRec(KontoFile, dRec);
        deleted = isam::IsamSucceeded;
        if (deleted) {
            KontoState.rec = 0;
            KontoState.changed = 1;
            text::SetLastMessage("KontoRecord \"" + bet + "\", raderad...");
        } else {
            StoreFailed();
        }
    }
    text::MsgCode(1);
    return deleted;
}

bool VerAddPut(bool recs, std::int32_t& dRec) {
    if (VerFile == nullptr) return NotOpen();
    if (recs) {
        Ver.DataStatus = 0;
        isam::AddRec(VerFile, dRec, &Ver);
        if (!isam::IsamSucceeded) return StoreFailed();
        VerState.rec = dRec;
        VerState.changed = 1;
    }
    isam::PutRec(VerFile, dRec, &Ver);
    if (!isam::IsamSucceeded) return StoreFailed();
    return true;
}

bool InfoAddPut(bool recs, std::int32_t& dRec) {
    if (InfoFile == nullptr) return NotOpen();
    if (recs) {
        BfInfo.DataStatus = 0;
        isam::AddRec(InfoFile, dRec, &BfInfo);
        if (!isam::IsamSucceeded) return StoreFailed();
        BfInfo.bfNr = TwoDigits(dRec);
        SetCurrentBase(dRec);
        InfoState.changed = 1;
    }
    isam::PutRec(InfoFile, dRec, &BfInfo);
    const bool ok = isam::IsamSucceeded;
    RefreshInfoCounts();
    return ok ? true : StoreFailed();
}

// ---- clearing the buffers -------------------------------------------------------

void InfoClear() {
    std::memset(&BfInfo, 0, sizeof BfInfo);
    BfInfo.grpDef[0] = OtherGroupOem;
    for (int g = 1; g < GroupCount; ++g)
        BfInfo.grpDef[g] = std::to_string(g * 1000) + ".." + std::to_string(g * 1000 + 999);
}

void KontoClear() {
    std::memset(&Konto, 0, sizeof Konto);
    Konto.dkCh = ' ';
    KontoState.rec = 0;
}

void VerClear() {
    std::memset(&Ver, 0, sizeof Ver);
    Ver.verNr = static_cast<std::int16_t>(BfInfo.verAntal + 1);
    Ver.datum = TodayText();
    std::memset(Ver.sida, Konto.dkCh, sizeof Ver.sida);
    VerState.rec = 0;
}

void SumsClear() {
    std::memset(&Sums, 0, sizeof Sums);
    Sums.manad = MonthKey();
}

}  // namespace bf
