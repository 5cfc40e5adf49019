// Export of the chart of accounts and the vouchers, and import of a chart of
// accounts: the file format, the whole-file check before an import, and the
// bookkeeping of the opening balances an import changes.
#include "bookkeeping/planio.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>

#include "bookkeeping/bfdata.h"
#include "exchange/ixport.h"
#include "progress/counters.h"
#include "text/messages.h"
#include "text/textutil.h"
#include "text/tider.h"

namespace bf {

namespace {

constexpr char kSeparator = ',';
constexpr char kComment = ';';
constexpr int kExportCounterLines = 3;
constexpr int kImportCounterLines = 4;
// Text fields longer than this are cut before their trailing blanks are removed, so a field of 35
// characters keeps only its first 30.
constexpr std::size_t kFieldLen = 30;  // every imported field is cut to this
// Account keys are cut to four characters after they are put in capitals, so "3010x" becomes
// "3010".
constexpr std::size_t kBetLen = 4;
constexpr int kDateTimeCode = 21;      // DatePart: yyyy-mm-dd hh:mm:ss
constexpr int kMessageLineOnly = 1;
constexpr int kNoBaseFile = 39;        // MsgCode: "Databas ej vald/ datafiler saknas!"
constexpr int kRowNumberWidth = 3;
constexpr int kImportLinesWidth = 6;
constexpr int kCounterDigits = 4;
constexpr const char* kAccount1020 = "1020";

// Plan line fields.
constexpr int kFieldBet = 1;
constexpr int kFieldKTxt = 2;
constexpr int kFieldDkCh = 3;
constexpr int kFieldSecret = 4;
constexpr int kFieldInSaldo = 5;
constexpr int kFieldBudget = 6;
constexpr int kFieldUtSaldo = 7;

constexpr const char* kCreditLine = "; bokf\xF6ringstulo, kontoplan och verifikationer 240416";
constexpr const char* kPlanTitle = "; Export kontoplan: ";
constexpr const char* kVoucherTitle = "; Export vald bokf\xF6rings verif.: ";

// Puts the message into the message line and shows that line alone, with no box.
void report(const std::string& message) {
    text::SetLastMessage(message);
    text::MsgCode(kMessageLineOnly);
}

std::string amountText(const Real48& r) { return text::RealStr(Amount(r), 0); }

// Separators go only between fields, found by comparing each field's address with the first one,
// so {"a","","b"} gives "a,,b". No field is quoted.
std::string join(std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& f : fields) {
        if (&f != fields.begin()) line += kSeparator;
        line += f;
    }
    return line;
}

// Header lines 2 to 4 (the first is the file's own comment line).
bool writeHeader(const char* title) {
    // Each write is tried even after one fails, and the result is false when any line failed.
    bool ok = reports::IxportWriteLn(kCreditLine);
    ok = reports::IxportWriteLn(title + reports::MainWindowCaption()) && ok;
    if (BaseOpen) {
        text::RefreshNow();
        ok = reports::IxportWriteLn("; " + BfInfo.namn.str() + " " + text::DatePart(kDateTimeCode)) && ok;
    }
    return ok;
}

// Seven fields in the order the import reads them back (kFieldBet..kFieldUtSaldo), so an exported
// chart can be imported again.
std::string planLine(const KontoRec& k) {
    return join({k.Bet.str(), k.KTxt.str(), std::string(1, k.dkCh), k.Secret.str(), amountText(k.inSaldo),
                 amountText(k.budget), amountText(k.utSaldo)});
}

// The voucher line and its row lines; stops at the first failed write.
bool writeVoucher(const TVerRec& v) {
    // The voucher line ends with the row count, and exactly that many "*nr" lines follow it,
    // numbered from 1 in a field of kRowNumberWidth.
    const int n = RowCount(v);
    if (!reports::IxportWriteLn(join({"*ver", std::to_string(v.verNr), v.datum.str(), v.verText.str(),
                                       std::to_string(n)}))) {
        return false;
    }
    for (int r = 1; r <= n; ++r) {
        const std::string line = join({"*nr", text::IntStr(r, kRowNumberWidth), std::to_string(v.konto[r]),
                                       std::string(1, v.sida[r]), amountText(v.belopp[r])});
        if (!reports::IxportWriteLn(line)) return false;
    }
    return true;
}

// A file that is not open counts as 0 records in use, so the progress total is 0 rather than a
// call on a null block.
std::int32_t usedRecords(isam::TIsamFileBlock* block) { return block ? isam::UsedRecs(block) : 0; }

using SelectFn = void (*)(FixtRtnTypes, const std::string&, std::int32_t&, bool&, bool&);

// Writes the header and then every record in use of one file, in the order
// select walks them; stops at a failed write or when the user cancels.
bool exportFile(const std::string& fileName, const char* title, SelectFn select, isam::TIsamFileBlock* block,
                const std::function<bool()>& writeRecord, const std::function<std::string()>& progressText) {
    // A file that cannot be created is closed through the path for failed opens, and nothing is
    // written.
    if (!reports::IxportCreate(settings::CounterMainWindow(), kComment, fileName, kExportCounterLines)) {
        reports::IxportCloseFailedOpen();
        return false;
    }
    bool writing = writeHeader(title);
    // Taken once before the walk and used as the progress total; each record written adds 1 to the
    // progress.
    const std::int32_t inUse = usedRecords(block);
    std::int32_t rec = 0;
    bool exists = false, fileEnd = false;
    select(isam::ClearRtn, "", rec, exists, fileEnd);
    // Cancelling is checked before every step, so at most the record being written finishes after
    // the user cancels.
    while (writing && !fileEnd && !settings::CounterCancelled()) {
        select(isam::NextRtn, "", rec, exists, fileEnd);
        // Keys whose record is gone come back with exists false and are passed over without a
        // write.
        if (fileEnd || !exists) continue;
        writing = writeRecord();
        reports::IxportProgress(progressText(), writing ? 1 : 0, inUse);
    }
    const bool cancelled = settings::CounterCancelled();
    reports::IxportClose();
    // Success needs three things: every write succeeded, there was no cancel, and the close
    // reported result 0.
    return writing && !cancelled && reports::IxportResult() == 0;
}

// ---- import ------------------------------------------------------------------

std::string trimmedField(const std::string& line, int n) {
    // Only trailing blanks are removed; leading blanks stay. A field of blanks alone becomes
    // empty, because npos erases from 0.
    std::string f = reports::IxportField(line, kSeparator, n).substr(0, kFieldLen);
    const auto last = f.find_last_not_of(' ');
    f.erase(last == std::string::npos ? 0 : last + 1);
    return f;
}

// Nothing but blanks and control characters.
bool isBlankLine(const std::string& line) {
    for (char ch : line) {
        const auto b = static_cast<unsigned char>(ch);
        // A byte of 0xFF counts as blank like the control characters and the space, and an empty
        // line is blank too.
        if (b > ' ' && b != 0xFF) return false;
    }
    return true;
}

bool isComment(const std::string& line) { return !line.empty() && line[0] == kComment; }

// Counts separators plus one, so an empty line has one field and "a,b,,c" has four.
int fieldCount(const std::string& line) {
    int n = 1;
    for (char ch : line) n += ch == kSeparator;
    return n;
}

// One account line of an import file, read and checked.
struct PlanLine {
    std::string bet;  // the key in capitals, cut to four characters
    std::string kTxt;
    char dkCh = ' ';
    std::string secret;
    double inSaldo = 0;  // from the column the mode chooses
    double budget = 0;
};

std::string lineRef(std::int64_t number) { return "Rad " + std::to_string(number); }

// Reads one amount field; on failure error names the line and the field.
bool readAmount(const std::string& line, int field, std::int64_t number, double& value, std::string& error) {
    const std::string f = trimmedField(line, field);
    switch (ParseAmount(f, value)) {
        case AmountParse::Ok:
        case AmountParse::Empty:
            return true;
        case AmountParse::NotANumber:
            error = lineRef(number) + ": \"" + f + "\" \xE4r inget belopp, inget importerat!";
            return false;
        case AmountParse::TooLarge:
            error = lineRef(number) + ": beloppet \"" + f + "\" \xE4r f\xF6r stort, inget importerat!";
            return false;
    }
    return false;
}

bool parsePlanLine(const std::string& line, std::int64_t number, ImportBalance mode, PlanLine& out,
                   std::string& error) {
    // Too many fields refuses the line before anything else is read from it.
    if (fieldCount(line) > MaxImportFields) {
        error = lineRef(number) + " har fler \xE4n " + std::to_string(MaxImportFields) +
                " f\xE4lt, inget importerat!";
        return false;
    }
    // The key is cut to kFieldLen and trimmed, then put in capitals and cut to four characters. An
    // empty result refuses the line.
    out.bet = text::UpperStr(trimmedField(line, kFieldBet)).substr(0, kBetLen);
    if (out.bet.empty() || out.bet.find_first_not_of(' ') == std::string::npos) {
        error = lineRef(number) + " saknar kontonummer, inget importerat!";
        return false;
    }
    out.kTxt = trimmedField(line, kFieldKTxt);
    const std::string side = trimmedField(line, kFieldDkCh);
    // An empty side field becomes a blank.
    out.dkCh = side.empty() ? ' ' : side[0];
    out.secret = trimmedField(line, kFieldSecret);

    double in = 0, budget = 0, ut = 0;
    if (!readAmount(line, kFieldInSaldo, number, in, error) || !readAmount(line, kFieldBudget, number, budget, error) ||
        !readAmount(line, kFieldUtSaldo, number, ut, error)) {
        return false;
    }
    // In the Opening mode the opening-balance column becomes the account's new opening balance. In
    // the Closing mode the closing-balance column takes that place. The third column is read and
    // checked in both modes.
    out.inSaldo = mode == ImportBalance::Opening ? in : ut;
    out.budget = budget;
    return true;
}

// Looks the account of a line up; leaves it in the account buffer when found.
bool findAccount(const std::string& bet, std::int32_t& rec) {
    // A FindRtn select reads the account into the Konto buffer when it exists. So both the check
    // and the import leave the last account looked up in the buffer.
    bool exists = false, fileEnd = false;
    rec = 0;
    KontoSelect(isam::FindRtn, bet, rec, exists, fileEnd);
    return exists;
}

double closingBalance(double inSaldo, const KontoRec& k) {
    return inSaldo + std::fabs(Amount(k.debet)) - std::fabs(Amount(k.kredit));
}

// The closing balance a line would give its account must be storable too.
bool checkClosingBalance(const PlanLine& p, std::int64_t number, std::string& error) {
    std::int32_t rec = 0;
    // Only an existing account can exceed the limit here. A new one gets debet and kredit 0, so
    // its closing balance equals the opening amount, and ParseAmount has already checked that
    // amount with AmountWritable.
    if (!findAccount(p.bet, rec) || AmountWritable(closingBalance(p.inSaldo, Konto))) return true;
    error = lineRef(number) + ": kontot " + p.bet + " f\xE5r ett f\xF6r stort saldo, inget importerat!";
    return false;
}

// Reads the whole file once; the first bad line refuses the import.
bool checkImportFile(const std::string& fileName, ImportBalance mode, std::string& error) {
    bool ok = true;
    // The scan stops at the first line for which the callback returns false, so error holds that
    // line's refusal alone.
    const int result = reports::IxportScan(fileName, [&](const std::string& line, std::int64_t number) {
        if (isComment(line) || isBlankLine(line)) return true;
        PlanLine p;
        ok = parsePlanLine(line, number, mode, p, error) && checkClosingBalance(p, number, error);
        return ok;
    });
    // A read failure of the scan refuses the import only when no line was refused already, so a
    // line's own refusal is not overwritten.
    if (ok && result != 0) {
        error = "Kan ej l\xE4sa importfilen: " + text::ErrorText(result) + ", inget importerat!";
        ok = false;
    }
    return ok;
}

// Moves the opening totals by the amount for the account's key: the grand total always, the 1020
// total only for that key, and the sum group of the key.
void moveOpeningTotals(const std::string& bet, double amount) {
    BfInfo.sumAlla += amount;
    if (bet == kAccount1020) BfInfo.sum1020 += amount;
    BfInfo.grpInSaldo[SumGroupOf(bet)] += amount;
}

using ImportCounts = PlanImportResult;

void showImportProgress(const ImportCounts& counts, const std::string& bet, std::int32_t rec, bool added) {
    settings::CounterText(2, "Add:" + text::IntStrZero(counts.added, kCounterDigits) +
                                 " Mod:" + text::IntStrZero(counts.changed, kCounterDigits));
    settings::CounterText(3, "Konto: " + bet + " Record:" + text::IntStr(rec, kCounterDigits) +
                                 (added ? "    ..added!!" : " ..modified!!"));
}

// Puts one checked line into the base. False when the account could not be
// stored (the message line tells why); the totals are then as before.
bool importPlanLine(const PlanLine& p, ImportCounts& counts) {
    std::int32_t rec = 0;
    const bool exists = findAccount(p.bet, rec);
    if (!exists) {
        // Reaching the account limit leaves this account out with its reason and returns true. The
        // import goes on with the next line, and ImportPlan ends false.
        if (usedRecords(KontoFile) > MaxAccountsBeforeAdd) {
            const std::string reason = "Max antal konton uppn\xE5tt kan ej addera!";
            report(reason);
            counts.leftOut.push_back({p.bet, reason});
            return true;
        }
        KontoClear();
        Konto.Bet = p.bet;
    }
    // A copy taken before the changes, so that a refused amount or store can put the buffer back
    // as it was.
    const KontoRec before = Konto;
    const double oldOpening = exists ? Amount(Konto.inSaldo) : 0.0;

    Konto.KTxt = p.kTxt;
    Konto.dkCh = p.dkCh;
    Konto.Secret = p.secret;
    // A new account starts with no movements. An existing one keeps its debet and kredit, so its
    // closing balance is the new opening plus those movements.
    if (!exists) {
        Konto.debet = Real48Zero();
        Konto.kredit = Real48Zero();
    }
    // The stores go in order and stop at the first refusal, and the whole buffer then returns to
    // its earlier state.
    if (!SetAmount(Konto.inSaldo, p.inSaldo) || !SetAmount(Konto.budget, p.budget) ||
        !SetAmount(Konto.utSaldo, closingBalance(p.inSaldo, Konto))) {
        Konto = before;
        return false;
    }
    // An existing account is written back into its own record. A new one is added, and rec
    // receives its number.
    const bool stored = exists ? KontoPut(rec) : KontoAddPut(true, rec);
    if (!stored) {
        text::SetLastMessage("Kontot " + p.bet + " kan ej sparas: " + text::ErrorText(isam::IsamError));
        Konto = before;
        return false;
    }
    // Totals move only after the store succeeded. Example: an old opening of 100 and a new one of
    // 250 take away 100 and add 250, a net +150. A new account takes away 0.
    moveOpeningTotals(p.bet, -oldOpening);
    moveOpeningTotals(p.bet, p.inSaldo);

    if (exists) {
        ++counts.changed;
    } else {
        ++counts.added;
    }
    showImportProgress(counts, Konto.Bet.str(), rec, !exists);
    return true;
}

}  // namespace

// Results: blanks alone give Empty with value 0. A sign alone, letters or text left after the
// number give NotANumber. Example: " -12.50 " gives Ok with value -12.5.
AmountParse ParseAmount(const std::string& textIn, double& value) {
    value = 0;
    std::size_t i = textIn.find_first_not_of(' ');
    if (i == std::string::npos) return AmountParse::Empty;
    std::size_t end = textIn.find_last_not_of(' ') + 1;
    bool negative = false;
    // Only one sign is taken, so "+-5" reaches the digit check with '-' and is NotANumber.
    if (textIn[i] == '+' || textIn[i] == '-') {
        negative = textIn[i] == '-';
        ++i;
    }
    // from_chars reads no sign of its own and no "inf" or "nan" in this format.
    if (i >= end || !(std::isdigit(static_cast<unsigned char>(textIn[i])) || textIn[i] == '.')) {
        return AmountParse::NotANumber;
    }
    double v = 0;
    // The general format also accepts an exponent, as in "1.5e3".
    const auto [ptr, ec] = std::from_chars(textIn.data() + i, textIn.data() + end, v, std::chars_format::general);
    // The whole text between the blanks must be the number. "12abc" stops at 'a' and "1e" stops
    // after the 1, and both are NotANumber.
    if (ptr != textIn.data() + end) return AmountParse::NotANumber;
    if (ec == std::errc::result_out_of_range) {
        // Beyond a double: too large, or so small that it is 0.
        const auto e = textIn.find_first_of("eE", i);
        // A value out of range with a negative exponent, such as "1e-400", is too small for a
        // double and is taken as 0. Any other one, such as "1e400", is TooLarge.
        if (e == std::string::npos || e + 1 >= end || textIn[e + 1] != '-') return AmountParse::TooLarge;
        return AmountParse::Ok;
    }
    if (ec != std::errc()) return AmountParse::NotANumber;
    v = negative ? -v : v;
    // A value a double holds can still be too large to store or export as an amount.
    if (!AmountWritable(v)) return AmountParse::TooLarge;
    value = v;
    return AmountParse::Ok;
}

// The plan is written in the order of the account index, one line per account, with the account
// key as its progress text.
bool ExportPlan(const std::string& fileName) {
    return exportFile(fileName, kPlanTitle, KontoSelect, KontoFile, [] { return reports::IxportWriteLn(planLine(Konto)); },
                      [] { return Konto.Bet.str(); });
}

bool ExportVouchers(const std::string& fileName) {
    return exportFile(fileName, kVoucherTitle, VerSelect, VerFile, [] { return writeVoucher(Ver); },
                      [] { return text::IntStr(Ver.verNr, kRowNumberWidth); });
}

namespace {

// Example: 12 lines with accounts 3010 and 3020 left out give the count in a six-wide field
// followed by ", 2 konton ej importerade: 3010, 3020!".
std::string closingLine(const PlanImportResult& r) {
    std::string line = "Import klar!! Antal rader:" + text::IntStr(r.lines, kImportLinesWidth);
    if (r.leftOut.empty()) return line;
    line += ", " + std::to_string(r.leftOut.size()) + (r.leftOut.size() == 1 ? " konto" : " konton") +
            " ej importerade:";
    for (std::size_t i = 0; i < r.leftOut.size(); ++i) line += (i == 0 ? " " : ", ") + r.leftOut[i].bet;
    return line + "!";
}

bool importPlan(ImportBalance mode, const std::string& fileName, PlanImportResult& counts) {
    // Any other mode returns false before the file is opened.
    if (mode != ImportBalance::Opening && mode != ImportBalance::Closing) return false;
    if (!reports::IxportOpen(settings::CounterMainWindow(), kComment, reports::IxportOpenMode, fileName,
                             kImportCounterLines)) {
        reports::IxportCloseFailedOpen();
        return false;
    }
    // Refusals come after the closing summary, so that they are the newest message.
    std::string refusal;
    // An empty file is refused even when no base is open. Otherwise the open base is required
    // before the file is checked.
    if (reports::IxportEof()) {
        refusal = "Importfilen \xE4r tom, inget importerat!";
    } else if (!BaseFileOpen || !BaseOpen) {
        reports::IxportClose();
        text::MsgCode(kNoBaseFile);
        return false;
    } else {
        // The whole file is read once before anything is stored, so a bad line anywhere means that
        // no account changes.
        checkImportFile(fileName, mode, refusal);
    }
    if (!refusal.empty()) {
        reports::IxportClose();
        report(refusal);
        return false;
    }

    // Every line read counts, comments and blank lines too, so the number matches the line numbers
    // of the check.
    std::int64_t& lines = counts.lines;
    std::string line;
    // The second pass stops at the first refusal. Lines stored before it stay in the base.
    while (refusal.empty() && reports::IxportReadLn(line)) {
        ++lines;
        // Comment lines are kept for the report and shown one by one in the message line.
        if (isComment(line)) {
            counts.comments.push_back(line);
            report(line);
            continue;
        }
        if (isBlankLine(line)) continue;
        PlanLine p;
        // Fails only when the file changed after the check or the store refused a write.
        if (parsePlanLine(line, lines, mode, p, refusal) && !importPlanLine(p, counts)) {
            refusal = text::LastMessage();
        }
    }
    reports::IxportClose();
    if (!refusal.empty()) {
        report(refusal);
        return false;
    }
    report(closingLine(counts));
    // The import is complete only when no account was left out; the summary is shown either way.
    return counts.leftOut.empty();
}

}  // namespace

// Gives the file's comments, then one line per account left out with its reason, then the same
// summary line as the message line.
std::vector<std::string> PlanImportReportLines(const PlanImportResult& result) {
    std::vector<std::string> lines = result.comments;
    for (const PlanImportResult::LeftOut& l : result.leftOut)
        lines.push_back("Konto " + l.bet + " ej importerat: " + l.reason);
    lines.push_back(closingLine(result));
    return lines;
}

bool ImportPlan(ImportBalance mode, const std::string& fileName, PlanImportResult* result) {
    PlanImportResult local;
    PlanImportResult& r = result != nullptr ? *result : local;
    // The result is reset first, so the counts and lists hold this import alone, even when the
    // caller passes in a used result.
    r = PlanImportResult{};
    return importPlan(mode, fileName, r);
}

}  // namespace bf
