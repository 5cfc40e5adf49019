// The record-access layer of the bookkeeping: the files of the data
// directory and of the open base, the process-wide record buffers with their
// current record numbers, the select / add / put / delete / clear operations
// on them, the posting rules that keep balances and sum-group totals up to
// date, and the opening and closing of the base file and of a base.
//
// The dialogs, pickers, registers, reports and the command-line tool all work
// on these buffers. Everything runs on one thread. Errors are values: the
// operations return false (or report Exst false) and leave a text in the
// message line; the record store's status is tested after every call.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bookkeeping/records.h"
#include "recordstore/efiler.h"

namespace bf {

// File stems inside the data directory; nn is the base number in two digits.
constexpr const char* BaseFileStem = "BfTulo";
constexpr const char* KontoFileStem = "Konto";
constexpr const char* VerFileStem = "Bf";
constexpr const char* SumsFileStem = "BfSums";

constexpr int MaxBases = 8;
constexpr int KontoKeyLen = 5;    // account index: key length, duplicates allowed
constexpr int SumsKeyLen = 8;     // month index: key length, duplicates allowed
constexpr int IndexNr = 1;        // the single index of Konto<nn> and BfSums<nn>

// Posting codes of AddToSums: tens digit 2 = an opening balance.
constexpr int CodeVoucherRow = 11;
constexpr int CodeResetOpening = 20;
constexpr int CodeRebuildOpening = 21;

// ---- state ---------------------------------------------------------------

// The changed flag and the current record number of one file.
struct FileState {
    int changed = 0;
    std::int32_t rec = 0;
};

extern TBfInfoRec BfInfo;   // the current base information
extern KontoRec Konto;      // the current account
extern TVerRec Ver;         // the current voucher
extern TGruppRec Sums;      // the current month sums
extern TGruppRec MonthAcc;  // movements gathered since the base was opened (debet / kredit only)

extern FileState InfoState;   // rec = the current base number (0 = none)
extern FileState KontoState;  // rec = the current account record (0 = none)
extern FileState VerState;    // rec = the current voucher record (0 = none)
extern FileState SumsState;

extern isam::TIsamFileBlock* InfoFile;   // BfTulo
extern isam::TIsamFileBlock* KontoFile;  // Konto<nn>
extern isam::TIsamFileBlock* VerFile;    // Bf<nn>
extern isam::TIsamFileBlock* SumsFile;   // BfSums<nn>

extern bool BaseFileOpen;
extern bool BaseOpen;
extern std::int32_t InfoFileLen;   // cached FileLen of BfTulo
extern std::int32_t InfoUsedRecs;  // cached UsedRecs of BfTulo
// Reads the cached FileLen and UsedRecs of BfTulo again (0 and 0 when it is closed).
void RefreshInfoCounts();

int CurrentBase();
void SetCurrentBase(int k);

// ---- names, dates, numbers ------------------------------------------------

std::string TwoDigits(int n);                    // 1 -> "01"
std::string DataDirectory();                       // the configuration's current data directory
std::string DataFileName(const std::string& stem);  // data directory + "/" + stem
std::string BaseFileName(const char* stem, int k);  // e.g. Konto + "03" in the data directory
std::string TodayText();                          // yyyy-mm-dd from the clock
std::string MonthKey();                           // yyyy-mm of today
// The integer value of a text as the program reads numbers: optional blanks
// and sign, then digits to the end; anything else gives ok = false and 0.
std::int32_t IntValue(const std::string& s, bool* ok = nullptr);

// Amount in a Real48 field as double, and the checked store back.
inline double Amount(const Real48& r) { return Real48ToDouble(r); }
// True when v can be kept as an amount: a Real48 holds it and the text of the
// stored value (two decimals, with a leading "-" whichever its sign) fits in
// the number texts of the exports, so that it survives export and import.
// About 1e28 in magnitude is the limit.
bool AmountWritable(double v);
// Stores v; when v cannot be kept (AmountWritable) the field keeps its value,
// the message line gets the refusal text and the result is false.
bool SetAmount(Real48& r, double v);
// The message put into the message line when an amount is refused.
std::string AmountTooLargeText();

// ---- select operations ----------------------------------------------------

using isam::FixtRtnTypes;

void InfoSelect(FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc, bool& Exst, bool& FileEnd);
void KontoSelect(FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc, bool& Exst, bool& FileEnd);
void VerSelect(FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc, bool& Exst, bool& FileEnd);
void SumsSelect(FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc, bool& Exst, bool& FileEnd);
// kind 0 base information, 1 account, 2 voucher, 3 month sums.
void BfSelect(int kind, FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc, bool& Exst,
              bool& FileEnd);

// ---- writing ---------------------------------------------------------------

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

// ---- posting rules ----------------------------------------------------------

// The totals of the base information that postings change, to put back
// exactly when a posting is taken back or refused.
struct BaseTotals {
    double sum1020;
    double sumAlla;
    std::array<double, GroupCount> grpRorelse;
    std::array<double, GroupCount> grpInSaldo;

    static BaseTotals Of(const TBfInfoRec& info);
    void RestoreTo(TBfInfoRec& info) const;
};

// The sum group 0..8 of an account number under the definitions of `info`
// (the current base information when not given).
int SumGroupOf(const std::string& Bet, const TBfInfoRec& info);
int SumGroupOf(const std::string& Bet);

// Adds a posted amount of the current account to the totals; v may be set to
// 0 (accounts from "29" upwards with a code ending in 0). False when the month
// accumulator cannot hold the sum; then nothing has changed.
bool AddToSums(double& v, int code);

// Posts row `row` of the current voucher to the current account. All or
// nothing: false (with the refusal in the message line) when a resulting
// amount cannot be stored, and then no buffer has changed. The caller writes
// the account back with KontoPut.
bool ApplyRow(char side, double factor, int row);

// Books the month accumulator into the month record of today (part of CloseBase).
bool SaveMonthSums();

// ---- files and lifecycle ------------------------------------------------------

bool OpenBaseFile();
void CloseBaseFile();
// The last OpenBaseFile failed because another program holds the base file
// (it is locked), not because it is missing; the text says so and names the
// holder when the system tells it.
bool BaseFileInUse();
std::string BaseFileInUseText();
bool OpenBase();
void CloseBase();
bool CreateBaseFiles();

// Start and end of the bookkeeping. BfStart copies the configuration's slots
// into its current fields, starts the record store in the given network mode
// (0 alone, 2 when the program was started with "/NET") and clears the
// buffers; false when the store could not start (the message is shown).
// BfEnd closes whatever is still open (base, base file), copies the current
// base and data directory back into the slots and shuts the store down.
bool BfStart(int netMode = 0);
void BfEnd();

}  // namespace bf
