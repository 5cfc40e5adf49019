// The printed bookkeeping reports. Positions are character columns of
// ReportWriter::tab; amounts are RealStr in 10 characters.
#include "reports/bookreports.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "bookkeeping/bfdata.h"
#include "config/glodefs.h"
#include "recordstore/efiler.h"
#include "text/messages.h"
#include "text/textutil.h"
#include "text/tider.h"

namespace reports {

namespace {

// The escape is split from the following letters because c and e are hex digits and would
// otherwise be read as part of the escape; the other texts below split the same way where such a
// letter follows.
constexpr char NotEnoughData[] = "Ej tillr\xE4" "ckliga data!";
constexpr std::size_t JobTitleCut = 32;
constexpr std::size_t BaseNameCut = 29;
constexpr std::size_t ContinuationCut = 39;
// Caps the rows a voucher asks to keep on one page, so a longer voucher breaks across pages under
// its continuation title.
constexpr int VoucherFitRows = 42;
constexpr int TodayPart = 19;  // DatePart: "yyyy-mm-dd" of the last refresh

// Strings of n characters or fewer come back unchanged.
std::string cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }
std::string amount(double v) { return text::RealStr(v, 10); }
double value(const bf::Real48& r) { return bf::Amount(r); }

// Always returns false, so callers can end with return notEnoughData() or chain it after a failed
// test with ||.
bool notEnoughData() {
    text::SetLastMessage(NotEnoughData);
    text::MsgCode(1);
    return false;
}

// Program id, a colon and the job, cut to 32 characters for the printer job title.
std::string jobTitle(const char* job) { return cut(frame::ProgramId + ":" + job, JobTitleCut); }

// Loads record rec into bf::Ver; the result is whether that record exists.
bool readVoucher(std::int32_t rec) {
    bool exists = false, fileEnd = false;
    bf::VerSelect(isam::RcRtn, "", rec, exists, fileEnd);
    return exists;
}

bool readAccount(std::int32_t rec) {
    bool exists = false, fileEnd = false;
    bf::KontoSelect(isam::RcRtn, "", rec, exists, fileEnd);
    return exists;
}

// Four digits with leading zeros, e.g. 510 gives "0510"; account Bet texts are compared against
// this form.
std::string accountKey(int number) { return text::IntStrZero(number, 4); }

// D, d or + is debit and K, k or - is credit; any other side character is neither, and the
// printing code then skips the column tab.
bool isDebit(char c) { return c == 'D' || c == 'd' || c == '+'; }
bool isCredit(char c) { return c == 'K' || c == 'k' || c == '-'; }

// The report's name in the large font at the left margin.
void reportName(ReportWriter& w, const std::string& name) {
    w.pushFont('B');
    w.reserveLines("", 1);
    w.writeLine(name);
    w.popFont();
    w.status(1, name);
}

bool startReport(ReportWriter& w, const ReportRun& run, const std::string& title) {
    // No setup, or a start the writer refuses, closes the writer with finish(false) before
    // reporting failure.
    if (!run.setup || !w.start(title, *run.setup, run.target)) {
        w.finish(false);
        return false;
    }
    return true;
}

// The account texts by account number, read once for the journal.
std::unordered_map<int, std::string> accountTexts() {
    std::unordered_map<int, std::string> texts;
    std::int32_t rec = 0;
    bool exists = false, fileEnd = false;
    // ClearRtn resets the walk, then each NextRtn loads the next account until fileEnd.
    bf::KontoSelect(isam::ClearRtn, "", rec, exists, fileEnd);
    while (true) {
        bf::KontoSelect(isam::NextRtn, "", rec, exists, fileEnd);
        if (fileEnd) break;
        bool ok = false;
        const int n = bf::IntValue(bf::Konto.Bet.str(), &ok);
        // Only accounts whose Bet equals the four-digit form of its number are kept, e.g. "0510"
        // but not "510"; for repeated numbers emplace keeps the first.
        if (exists && ok && bf::Konto.Bet.str() == accountKey(n)) texts.emplace(n, bf::Konto.KTxt.str());
    }
    return texts;
}

// Set only while GrundbokReport runs, pointing at its local text table; VoucherBlock looks names
// up here when set and otherwise searches the account file for each row.
const std::unordered_map<int, std::string>* journalAccounts = nullptr;

// ---- the ledger ----------------------------------------------------------------------

// What a ledger line shows of its voucher; kept once per voucher by the
// one-pass ledger, whose rows refer to it.
struct LedgerVoucher {
    int number = 0;
    std::string date;
    std::string text;
};

struct LedgerRow {
    std::uint32_t voucher = 0;  // index into the gathered vouchers
    char side = ' ';
    double amount = 0;
};

// Debit amounts start at column 53 and credit at 65; a row whose side is neither gets no tab, so
// its amount follows the text directly.
void ledgerRow(ReportWriter& w, const LedgerVoucher& v, char side, double value) {
    w.reserveLines("", 1);
    w.tab(2);
    w.write(text::IntStr(v.number, 3));
    w.tab(9);
    w.write(v.date);
    w.tab(23);
    w.write(v.text);
    if (isDebit(side)) w.tab(53);
    if (isCredit(side)) w.tab(65);
    w.write(amount(value));
    w.writeLine("");
}

LedgerVoucher currentLedgerVoucher() { return {bf::Ver.verNr, bf::Ver.datum.str(), bf::Ver.verText.str()}; }

// LedgerRows: the rows of the current voucher booked on the current account.
void ledgerRows(ReportWriter& w, const std::string& bet) {
    const int rows = bf::RowCount(bf::Ver);
    // Voucher rows are numbered from 1 to RowCount.
    for (int k = 1; k <= rows; ++k) {
        // Rows are matched by the four-digit text of their account number against the account's
        // Bet.
        if (accountKey(bf::Ver.konto[k]) != bet) continue;
        ledgerRow(w, currentLedgerVoucher(), bf::Ver.sida[k], value(bf::Ver.belopp[k]));
    }
}

void ledgerAccountHeading(ReportWriter& w) {
    w.reserveLines("", 3);
    w.tab(2);
    w.write("Konto: " + bf::Konto.Bet.str());
    w.tab(16);
    w.write(bf::Konto.KTxt.str());
    w.writeLine("");
    w.writeLine("");
    w.tab(2);
    w.write("Ver");
    w.tab(9);
    w.write("Datum.....");
    w.tab(23);
    w.write("Text");
    w.tab(53);
    w.write("Debet.....");
    w.tab(65);
    w.write("Kredit....");
    w.writeLine("");
}

void ledgerAccountTotals(ReportWriter& w) {
    // Six lines are reserved so the totals block is not split across pages.
    w.reserveLines("", 6);
    w.writeLine("");
    w.tab(2);
    w.write("Ing\xE5" "ende balans:");
    w.tab(32);
    w.write(amount(value(bf::Konto.inSaldo)));
    w.writeLine("");
    w.tab(2);
    w.write("Omslutning:");
    w.tab(44);
    w.write(amount(value(bf::Konto.debet)));
    w.tab(56);
    w.write(amount(value(bf::Konto.kredit)));
    w.writeLine("");
    w.tab(2);
    w.write("Utg\xE5" "ende balans:");
    w.tab(32);
    w.write(amount(value(bf::Konto.utSaldo)));
    w.writeLine("");
    w.tab(2);
    w.write("Budget:");
    w.tab(32);
    w.write(amount(value(bf::Konto.budget)));
    w.writeLine("");
    w.rule();
    w.writeLine("");
}

// One pass over the vouchers: the rows of every chosen account, in the
// order the per-account loop meets them (record number, then row), and the
// vouchers they belong to.
struct GatheredLedger {
    std::vector<LedgerVoucher> vouchers;
    std::map<std::string, std::vector<LedgerRow>> rows;  // by account number text
};

GatheredLedger gatherLedgerRows(const std::vector<std::int32_t>& accountRecords, ReportWriter& w) {
    GatheredLedger gathered;
    auto& rows = gathered.rows;
    for (std::int32_t rec : accountRecords) {
        // An account record listed twice adds only one list, since emplace ignores an existing
        // key.
        if (rec > 0 && readAccount(rec)) rows.emplace(bf::Konto.Bet.str(), std::vector<LedgerRow>{});
    }
    std::unordered_map<int, std::vector<LedgerRow>*> byNumber;
    for (auto& [bet, list] : rows) {
        bool ok = false;
        const int n = bf::IntValue(bet, &ok);
        // Only Bet texts that are exactly the four-digit form of a number can be found by the
        // account numbers in voucher rows; the others keep empty lists.
        if (ok && accountKey(n) == bet) byNumber[n] = &list;
    }
    const std::int32_t fileLen = isam::FileLen(bf::VerFile);
    // Record numbers run from 1 up to but not including FileLen, the same range the per-account
    // pass reads.
    for (std::int32_t r = 1; r < fileLen && !w.aborted(); ++r) {
        if (!readVoucher(r)) continue;
        const int count = bf::RowCount(bf::Ver);
        bool kept = false;
        for (int k = 1; k <= count; ++k) {
            auto it = byNumber.find(bf::Ver.konto[k]);
            if (it == byNumber.end()) continue;
            // A voucher is stored once, on its first row for a chosen account, and each later row
            // of it points at the same index, e.g. a voucher booking 1910 and 3010 gives one entry
            // and a row in each of the two lists.
            if (!kept) {
                gathered.vouchers.push_back(currentLedgerVoucher());
                kept = true;
            }
            it->second->push_back({static_cast<std::uint32_t>(gathered.vouchers.size() - 1), bf::Ver.sida[k],
                                   value(bf::Ver.belopp[k])});
        }
    }
    return gathered;
}

// The last lines of the journal and the ledger: the turnover of everything
// printed under the debit and credit columns, then the end pictures and the
// end of the report.
void turnoverEnd(ReportWriter& w, int labelAt, const char* label, double debit, double credit) {
    // Two lines are reserved so the blank line and the turnover line stay together.
    w.reserveLines("", 2);
    w.writeLine("");
    w.tab(labelAt);
    w.write(label);
    w.tab(44);
    w.write(amount(debit));
    w.tab(56);
    w.write(amount(credit));
    w.writeLine("");
    w.pictures();
    w.finish(false);
}

// ---- the account reports -------------------------------------------------------------

void columnHeadings(ReportWriter& w, std::initializer_list<std::pair<int, const char*>> columns) {
    w.reserveLines("", 2);
    // Each pair is a column and the heading written there, all on one line.
    for (const auto& [at, heading] : columns) {
        w.tab(at);
        w.write(heading);
    }
    w.writeLine("");
}

// A group of accounts by number, both bounds included, with the heading printed above it and the
// label of its subtotal line.
struct Range {
    int from;
    int to;  // inclusive
    const char* heading;
    const char* label;
};

// Result list: from the lower bound up to, not including, the next group's.
constexpr Range ResultGroups[] = {
    {1000, 1999, "Tillg\xE5ngar ..", "Tillg\xE5ngar :"},
    {2000, 2899, "Skulder och eget kapital..", "Skulder och kapital:"},
    {2900, 2999, "Eget kapital ..", "Eget kapital :"},
    {3000, 3999, "Int\xE4kter ..", "Int\xE4kter :"},
    {4000, 4999, "Kostnader varor/matriel", "Varor/Material:"},
    {5000, 5999, "Kostnader personal..", "Personal:"},
    {6000, 6999, "Kostnader I", "Kostnader I:"},
    {7000, 7999, "Kostnader II", "Kostnader II:"},
    {8000, 9998, "Int\xE4kter och kostnader utanf\xF6r resultat ..", "Int\xE4kt/kostn"},
};

// Accounts numbered 1600 to 1799 lie in no group here, so the balance report does not print them.
constexpr Range BalanceGroups[] = {
    {1000, 1499, "Tillg\xE5ngar 1. ..", "Summa oms\xE4ttning 1.:"},
    {1500, 1599, "Tillg\xE5ngar 2. ..", "Summa oms\xE4ttning 2.:"},
    {1800, 1999, "Anl\xE4ggningstillg\xE5ngar..", "Summa anl\xE4ggningar:"},
    {2000, 2899, "Skulder..", "Summa skulder:"},
    {2900, 2999, "Eget kapital..", "Summa eget kapital:"},
};

// The account's group number, 0 when Bet is not a number.
int accountNumber(const bf::KontoRec& k) {
    // A result of 0 lies below every group's lower bound, so such accounts are left out of the
    // grouped reports.
    bool ok = false;
    const int n = bf::IntValue(k.Bet.str(), &ok);
    return ok ? n : 0;
}

struct ResultSums {
    // Column sums; the percent column is the sum of the accounts' percents, not a percent of the
    // summed amounts.
    double amount = 0, share = 0, percent = 0, kronor = 0;
    void add(double a, const BudgetShareResult& b) {
        amount += a;
        share += b.share;
        percent += b.deviationPercent;
        kronor += b.deviationKronor;
    }
};

void resultLine(ReportWriter& w, const char* label, const ResultSums& s) {
    w.tab(8);
    w.write(label);
    w.tab(34);
    w.write(amount(s.amount));
    w.tab(46);
    w.write(amount(s.share));
    w.tab(58);
    w.write(" %" + text::RealStr(s.percent, 8));
    w.tab(70);
    w.write(amount(s.kronor));
    w.writeLine("");
}

void resultSubtotal(ReportWriter& w, const char* label, ResultSums& g) {
    w.reserveLines("", 2);
    resultLine(w, label, g);
    w.writeLine("");
    // The group sums restart after each subtotal.
    g = {};
}

void resultTotal(ReportWriter& w, const char* label, const ResultSums& t) {
    w.reserveLines("", 3);
    w.writeLine("");
    resultLine(w, label, t);
    w.writeLine("");
}

struct BalanceSums {
    double opening = 0, change = 0, closing = 0;
    void add(double o, double c) {
        opening += o;
        change += c;
        // Closing is kept as opening plus change for each added account.
        closing += o + c;
    }
    BalanceSums negated() const { return {-opening, -change, -closing}; }
};

void balanceLine(ReportWriter& w, const char* label, const BalanceSums& s) {
    w.tab(8);
    w.write(label);
    w.tab(38);
    w.write(amount(s.opening));
    w.tab(50);
    w.write(amount(s.change));
    w.tab(62);
    w.write(amount(s.closing));
    w.writeLine("");
}

void balanceTotal(ReportWriter& w, const char* label, const BalanceSums& s) {
    w.reserveLines("", 3);
    w.writeLine("");
    balanceLine(w, label, s);
    w.writeLine("");
}

void accountStatus(ReportWriter& w, std::size_t i, std::size_t n) {
    // The count is the position in the chosen list, skipped records included, e.g. 3 of 10 for the
    // third entry.
    w.count(static_cast<int>(i + 1), static_cast<int>(n));
    w.status(2, "Konto: " + bf::Konto.Bet.str());
}

// The start of an account's line: its number and, at 8, its name.
void accountLineStart(ReportWriter& w, const bf::KontoRec& k) {
    w.tab(1);
    w.reserveLines("", 1);
    w.write(k.Bet.str());
    w.tab(8);
    w.write(k.KTxt.str());
}

// A group of the result list or the balance report: its heading, then every
// chosen account whose number lies in its range, read again from the file,
// in the order chosen.
template <typename Line>
void groupAccounts(ReportWriter& w, const std::vector<std::int32_t>& records, const Range& range, Line line) {
    // Every group walks the whole chosen list again, reading each record, so the result list reads
    // it nine times and the balance report five.
    w.reserveLines("", 1);
    w.writeLine(range.heading);
    const std::size_t n = records.size();
    for (std::size_t i = 0; i < n && !w.aborted(); ++i) {
        // Zero or negative record numbers and records that do not exist are skipped.
        if (records[i] <= 0 || !readAccount(records[i])) continue;
        const int number = accountNumber(bf::Konto);
        if (number < range.from || number > range.to) continue;
        accountStatus(w, i, n);
        line(bf::Konto);
    }
}

// Steps 1 to 5 of the account reports: data, printer, name, the
// base-information block and the column headings.
bool accountReportStart(ReportWriter& w, const ReportRun& run, const std::string& title, const char* name) {
    // No accounts at all sets the message and fails before the printer is touched.
    if (isam::UsedRecs(bf::KontoFile) <= 0) return notEnoughData();
    if (!startReport(w, run, title)) return false;
    reportName(w, name);
    w.tab(1);
    return true;
}

}  // namespace

// ---- names ---------------------------------------------------------------------------

const char* ReportJobName(ReportKind kind) {
    // A value outside the listed kinds gives an empty name.
    switch (kind) {
    case ReportKind::Grundbok: return "grundbok";
    case ReportKind::Huvudbok: return "huvudbok";
    case ReportKind::Kontoplan: return "kontoplan";
    case ReportKind::Saldolista: return "saldolista";
    case ReportKind::Resultat: return "resultat";
    case ReportKind::Balans: return "balans";
    case ReportKind::Summagrupper: return "summagrupper";
    }
    return "";
}

// Exact, case-sensitive match against the job names; kind is left unchanged when nothing matches.
bool ReportKindFromName(const std::string& name, ReportKind& kind) {
    for (ReportKind k : {ReportKind::Grundbok, ReportKind::Huvudbok, ReportKind::Kontoplan, ReportKind::Saldolista,
                         ReportKind::Resultat, ReportKind::Balans, ReportKind::Summagrupper}) {
        if (name == ReportJobName(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

bool ReportChoosesVouchers(ReportKind kind) { return kind == ReportKind::Grundbok; }
// The journal picks vouchers and the sum groups pick groups; every other report picks accounts.
bool ReportChoosesAccounts(ReportKind kind) {
    return kind != ReportKind::Grundbok && kind != ReportKind::Summagrupper;
}

bool ReportHasData(ReportKind kind) {
    // A closed base fails for every kind; the journal then needs vouchers, the ledger both
    // accounts and vouchers, and the rest accounts, each failure setting the message.
    if (!bf::BaseOpen) return notEnoughData();
    const bool accounts = isam::UsedRecs(bf::KontoFile) > 0;
    const bool vouchers = isam::UsedRecs(bf::VerFile) > 0;
    switch (kind) {
    case ReportKind::Grundbok: return vouchers || notEnoughData();
    case ReportKind::Huvudbok: return (accounts && vouchers) || notEnoughData();
    default: return accounts || notEnoughData();
    }
}

// ---- shared blocks -------------------------------------------------------------------

void BaseInfoBlock(ReportWriter& w) {
    const bf::TBfInfoRec& info = bf::BfInfo;
    w.tab(1);
    w.reserveLines("", 3);
    // Base number and name together are cut to 29 characters so they end before the dates at
    // column 32.
    w.write(cut(info.bfNr.str() + " " + info.namn.str(), BaseNameCut));
    w.tab(32);
    w.write(info.fromDatum.str());
    w.tab(43);
    w.write(info.tomDatum.str());
    w.tab(54);
    w.write(amount(info.sumAlla));
    w.tab(64);
    w.write(amount(info.sum1020));
    w.tab(74);
    w.write(text::IntStr(info.verAntal, 4));
    w.writeLine("");
    // Two lines of groups 1 to 7 at columns 11g-10, i.e. 1, 12, ..., 67: first each group's
    // movement, then movement plus opening balance.
    for (int line = 0; line < 2; ++line) {
        for (int g = 1; g <= 7; ++g) {
            w.tab(11 * g - 10);
            const double v = line == 0 ? info.grpRorelse[g] : info.grpRorelse[g] + info.grpInSaldo[g];
            w.write(amount(v) + (g < 7 ? " " : ""));
        }
        w.writeLine("");
    }
    w.rule();
}

void VoucherBlock(ReportWriter& w, double& debit, double& credit) {
    const bf::TVerRec& v = bf::Ver;
    const int rows = bf::RowCount(v);
    // Asks for the rows, capped at 42, plus three lines for heading, totals and the blank line to
    // fit on the page.
    w.fits(true, std::min(rows, VoucherFitRows) + 3);
    // Continuation title passed to reserveLines when the voucher runs over a page break.
    const std::string title = cut("vernr: " + text::IntStr(v.verNr, 3), ContinuationCut);
    w.reserveLines(title, 1);
    w.tab(1);
    w.write(text::IntStr(v.verNr, 3));
    w.tab(5);
    w.write(v.datum.str());
    w.tab(17);
    w.write(v.verText.str());
    w.writeLine("");
    // The out sums are reset here so they hold only this voucher's rows.
    debit = credit = 0;
    for (int k = 1; k <= rows; ++k) {
        w.reserveLines(title, 1);
        w.tab(5);
        w.write(text::IntStr(k, 3));
        w.tab(9);
        w.write(text::IntStr(v.konto[k], 4));
        if (journalAccounts) {
            auto it = journalAccounts->find(v.konto[k]);
            if (it != journalAccounts->end()) {
                w.tab(17);
                w.write(it->second);
            }
        } else {
            std::int32_t rec = 0;
            bool exists = false, fileEnd = false;
            // Without the journal's table each row searches by four-digit key, which also loads
            // bf::Konto.
            bf::KontoSelect(isam::FindRtn, accountKey(v.konto[k]), rec, exists, fileEnd);
            if (exists) {
                w.tab(17);
                w.write(bf::Konto.KTxt.str());
            }
        }
        const double a = value(v.belopp[k]);
        // A row on neither side is printed without a column tab and added to neither sum.
        if (isDebit(v.sida[k])) {
            w.tab(44);
            debit += a;
        } else if (isCredit(v.sida[k])) {
            w.tab(56);
            credit += a;
        }
        w.write(amount(a));
        w.writeLine("");
    }
    w.reserveLines(title, 1);
    w.tab(44);
    w.write(amount(debit));
    w.tab(56);
    w.write(amount(credit));
    w.writeLine("");
    w.reserveLines("", 1);
    w.writeLine("");
}

// ---- the journal ---------------------------------------------------------------------

bool GrundbokReport(ReportWriter& w, const ReportRun& run, const std::vector<std::int32_t>& voucherRecords) {
    if (isam::UsedRecs(bf::VerFile) <= 0) return notEnoughData();
    if (!startReport(w, run, jobTitle("grundbok"))) return false;
    reportName(w, "Grundbok");
    BaseInfoBlock(w);
    columnHeadings(w, {{1, "Ver"}, {5, "Rad"}, {9, "Konto"}, {17, "Text"}, {44, "Debet....."}, {56, "Kredit...."}});
    w.writeLine("");

    // Reading all account texts once spares a key search per voucher row.
    const auto texts = accountTexts();
    // The pointer must not outlive texts; it is cleared right after the loop.
    journalAccounts = &texts;
    double debitTotal = 0, creditTotal = 0;
    const std::size_t n = voucherRecords.size();
    for (std::size_t i = 0; i < n && !w.aborted(); ++i) {
        if (voucherRecords[i] <= 0 || !readVoucher(voucherRecords[i])) continue;
        w.count(static_cast<int>(i + 1), static_cast<int>(n));
        w.status(2, "VerNr: " + text::IntStr(bf::Ver.verNr, 3));
        double debit = 0, credit = 0;
        VoucherBlock(w, debit, credit);
        // The report totals add each printed voucher's own debit and credit sums.
        debitTotal += debit;
        creditTotal += credit;
    }
    journalAccounts = nullptr;
    turnoverEnd(w, 32, "Omslutning:", debitTotal, creditTotal);
    return true;
}

// ---- the general ledger --------------------------------------------------------------

bool HuvudbokReport(ReportWriter& w, const ReportRun& run, const std::vector<std::int32_t>& accountRecords,
                    LedgerPass pass) {
    if (isam::UsedRecs(bf::KontoFile) <= 0 || isam::UsedRecs(bf::VerFile) <= 0) return notEnoughData();
    if (!startReport(w, run, jobTitle("huvudbok"))) return false;
    reportName(w, "Huvudbok");
    BaseInfoBlock(w);
    w.reserveLines("", 1);
    w.writeLine("");

    GatheredLedger gathered;
    // Once reads the voucher file a single time for all accounts; the other pass reads the whole
    // file again for each account.
    if (pass == LedgerPass::Once) gathered = gatherLedgerRows(accountRecords, w);
    double debitTotal = 0, creditTotal = 0;
    const std::size_t n = accountRecords.size();
    const std::int32_t fileLen = isam::FileLen(bf::VerFile);
    for (std::size_t i = 0; i < n && !w.aborted(); ++i) {
        if (accountRecords[i] <= 0 || !readAccount(accountRecords[i])) continue;
        accountStatus(w, i, n);
        ledgerAccountHeading(w);
        // The turnover adds the account's stored debet and kredit fields, not the printed rows.
        debitTotal += value(bf::Konto.debet);
        creditTotal += value(bf::Konto.kredit);
        const std::string bet = bf::Konto.Bet.str();
        // ledgerAccountTotals reads the globals, so the account read at the loop top is put back
        // into bf::Konto before it prints.
        const bf::KontoRec account = bf::Konto;
        if (pass == LedgerPass::Once) {
            // An account missing from the gathered map gets an empty list through operator[] and
            // prints no rows.
            for (const LedgerRow& row : gathered.rows[bet]) {
                if (w.aborted()) break;
                ledgerRow(w, gathered.vouchers[row.voucher], row.side, row.amount);
            }
        } else {
            for (std::int32_t r = 1; r < fileLen && !w.aborted(); ++r) {
                if (readVoucher(r)) ledgerRows(w, bet);
            }
        }
        bf::Konto = account;
        ledgerAccountTotals(w);
    }
    turnoverEnd(w, 2, "Omslutning: ******", debitTotal, creditTotal);
    return true;
}

// ---- account plan and saldo list -----------------------------------------------------

bool KontoplanReport(ReportWriter& w, const ReportRun& run, const std::vector<std::int32_t>& accountRecords) {
    if (!accountReportStart(w, run, jobTitle("kontoplan"), "Kontoplan")) return false;
    // Normal font for the list, popped after the sum line.
    w.pushFont('N');
    BaseInfoBlock(w);
    columnHeadings(w, {{1, "Konto"}, {8, "Namn.."}, {24, "IngBalans."}, {36, "Budget...."}, {48, "D/K"}});
    w.writeLine("");
    double opening = 0, budget = 0;
    const std::size_t n = accountRecords.size();
    for (std::size_t i = 0; i < n && !w.aborted(); ++i) {
        if (accountRecords[i] <= 0 || !readAccount(accountRecords[i])) continue;
        accountStatus(w, i, n);
        const bf::KontoRec& k = bf::Konto;
        opening += value(k.inSaldo);
        budget += value(k.budget);
        accountLineStart(w, k);
        w.tab(24);
        w.write(amount(value(k.inSaldo)));
        w.tab(36);
        w.write(amount(value(k.budget)));
        w.tab(48);
        w.write(std::string(1, k.dkCh));
        w.writeLine("");
    }
    w.reserveLines("", 2);
    w.writeLine("");
    w.write("      Summa:");
    w.tab(24);
    w.write(amount(opening));
    w.tab(36);
    w.write(amount(budget));
    w.writeLine("");
    w.popFont();
    w.pictures();
    w.finish(false);
    return true;
}

bool SaldoReport(ReportWriter& w, const ReportRun& run, const std::vector<std::int32_t>& accountRecords) {
    if (!accountReportStart(w, run, jobTitle("saldolista"), "Saldolista")) return false;
    BaseInfoBlock(w);
    columnHeadings(w, {{1, "Konto"}, {8, "Namn.."}, {26, "IngSaldo.."}, {40, "Debet....."}, {54, "Kredit...."},
                       {68, "UtgSaldo.."}});
    w.writeLine("");
    // Order: opening, debit, credit, closing, matching the columns at 26, 40, 54 and 68.
    double sums[4] = {0, 0, 0, 0};
    const std::size_t n = accountRecords.size();
    for (std::size_t i = 0; i < n && !w.aborted(); ++i) {
        if (accountRecords[i] <= 0 || !readAccount(accountRecords[i])) continue;
        accountStatus(w, i, n);
        const bf::KontoRec& k = bf::Konto;
        const double values[4] = {value(k.inSaldo), value(k.debet), value(k.kredit), value(k.utSaldo)};
        w.reserveLines("", 1);
        w.write(k.Bet.str());
        w.tab(8);
        w.write(k.KTxt.str());
        const int at[4] = {26, 40, 54, 68};
        for (int c = 0; c < 4; ++c) {
            sums[c] += values[c];
            w.tab(at[c]);
            w.write(amount(values[c]));
        }
        w.writeLine("");
    }
    w.reserveLines("", 2);
    w.writeLine("");
    w.write("      Saldotaler:");
    const int at[4] = {26, 40, 54, 68};
    for (int c = 0; c < 4; ++c) {
        w.tab(at[c]);
        w.write(amount(sums[c]));
    }
    w.writeLine("");
    w.pictures();
    w.finish(false);
    return true;
}

// ---- result list ---------------------------------------------------------------------

BudgetShareResult BudgetShare(double budget, double debit, double credit, const std::string& today,
                              const std::string& from, const std::string& to) {
    BudgetShareResult r;
    // No budget gives all zeros, and the result list then leaves the budget columns blank.
    if (budget == 0) return r;
    auto year = [](const std::string& d) { return bf::IntValue(d.substr(0, 4)); };
    // Dates are read as yyyy-mm; a date shorter than seven characters has month 0.
    auto month = [](const std::string& d) { return d.size() >= 7 ? bf::IntValue(d.substr(5, 2)) : 0; };
    const int cy = year(today), cm = month(today);
    const int fy = year(from), fm = month(from);
    const int ty = year(to), tm = month(to);
    int m = 0;
    // Once the current year is past the period's end year the whole budget applies.
    if (cy > ty) {
        m = 1;
    } else {
        // Example: period 2023-01..2023-12 and today 2023-03 give 12 and 3 months, m = 4, so a
        // 12000 budget has share 3000; debit 2500, credit 0 leave rest 500, i.e. 16.67 % and 500
        // kronor. Division is integral: 5 passed months give m = 2.
        const int periodMonths = (ty - fy) * 12 + tm - fm + 1;
        const int passedMonths = (cy - fy) * 12 + cm - fm + 1;
        // Today before the period start gives m = 0; so does a date past the end month in the end
        // year, e.g. 2023-01..2023-06 at 2023-09 gives 6/9 = 0, and both return zeros.
        m = passedMonths > 0 ? periodMonths / passedMonths : 0;
    }
    if (m == 0) return r;
    r.share = budget / m;
    const double rest = r.share - (debit - credit);
    r.deviationPercent = rest / r.share * 100.0;
    r.deviationKronor = rest;
    return r;
}

bool ResultReport(ReportWriter& w, const ReportRun& run, const std::vector<std::int32_t>& accountRecords) {
    // Program id and colon cut to 11, then the job name, cut to 19 in all.
    const std::string title = cut(cut(frame::ProgramId + ":", 11) + "resultat", 19);
    if (!accountReportStart(w, run, title, "Resultatlista")) return false;
    BaseInfoBlock(w);
    columnHeadings(w, {{1, "Konto"}, {8, "Namn.."}, {34, "Belopp...."}, {46, "Budget...."}, {58, "Avvik%...."},
                       {70, "AvvikKr..."}});
    w.writeLine("");
    // The clock is refreshed first so the date part is today's for the budget share.
    text::RefreshNow();
    const std::string today = text::DatePart(TodayPart);
    const std::string from = bf::BfInfo.fromDatum.str(), to = bf::BfInfo.tomDatum.str();
    ResultSums total, group, section;
    for (int g = 0; g < 9 && !w.aborted(); ++g) {
        const Range& range = ResultGroups[g];
        groupAccounts(w, accountRecords, range, [&](const bf::KontoRec& k) {
            const double balance = value(k.utSaldo);
            const BudgetShareResult b = BudgetShare(value(k.budget), value(k.debet), value(k.kredit), today, from, to);
            total.add(balance, b);
            group.add(balance, b);
            section.add(balance, b);
            accountLineStart(w, k);
            w.tab(34);
            w.write(amount(balance));
            if (b.share != 0) {
                w.tab(46);
                w.write(amount(b.share));
                w.tab(58);
                w.write(" %" + text::RealStr(b.deviationPercent, 8));
                w.tab(70);
                w.write(amount(b.deviationKronor));
            }
            w.writeLine("");
        });
        resultSubtotal(w, range.label, group);
        // After group index 2 the section holds groups 0 to 2 and is printed as a further
        // subtotal; after index 7 groups 3 to 7 likewise, then the running total so far; after the
        // last group the total again as the year's result.
        if (g == 2) {
            // Copying the section into group lets resultSubtotal print it and reset it.
            group = section;
            section = {};
            resultSubtotal(w, "Tillg/skulder", group);
        } else if (g == 7) {
            group = section;
            section = {};
            resultSubtotal(w, "Int\xE4kter/kostnader", group);
            resultTotal(w, "Resultat f\xF6re:", total);
        } else if (g == 8) {
            resultTotal(w, "\xC5rets resultat:", total);
        }
    }
    w.pictures();
    w.finish(false);
    return true;
}

// ---- balance report ------------------------------------------------------------------

bool BalansReport(ReportWriter& w, const ReportRun& run, const std::vector<std::int32_t>& accountRecords) {
    if (!accountReportStart(w, run, jobTitle("balans"), "Balansrapport")) return false;
    BaseInfoBlock(w);
    columnHeadings(w, {{1, "Konto"}, {8, "Namn.."}, {38, "inSaldo..."}, {50, "Saldo....."}, {62, "utSaldo..."}});
    BalanceSums total, group, snapshot;
    for (int g = 0; g < 5 && !w.aborted(); ++g) {
        const Range& range = BalanceGroups[g];
        groupAccounts(w, accountRecords, range, [&](const bf::KontoRec& k) {
            const double opening = value(k.inSaldo);
            // Change is the absolute debit minus the absolute credit, whatever their signs in the
            // file.
            const double change = std::fabs(value(k.debet)) - std::fabs(value(k.kredit));
            total.add(opening, change);
            group.add(opening, change);
            accountLineStart(w, k);
            w.tab(38);
            w.write(amount(opening));
            w.tab(50);
            w.write(amount(change));
            w.tab(62);
            w.write(amount(opening + change));
            w.writeLine("");
        });
        w.reserveLines("", 2);
        balanceLine(w, range.label, group);
        w.writeLine("");
        group = {};
        // After the first three groups the running total is printed under the assets label and
        // kept; after the last, the total of all five and that kept total are printed negated.
        if (g == 2) {
            balanceTotal(w, "Summa tillg\xE5ngar:", total);
            snapshot = total;
        } else if (g == 4) {
            balanceTotal(w, "Ber\xE4knat eget kapital:", total.negated());
            balanceTotal(w, "Summa skulder kapital:", snapshot.negated());
        }
    }
    w.pictures();
    w.finish(false);
    return true;
}

// ---- sum groups ----------------------------------------------------------------------

double SumGroupBalance(const bf::TBfInfoRec& info, int group) {
    // Group numbers outside 0 to GroupCount-1 give 0.
    if (group < 0 || group >= bf::GroupCount) return 0;
    return info.grpInSaldo[group] + info.grpRorelse[group];
}

bool SumGroupReport(ReportWriter& w, const ReportRun& run, const std::vector<int>& groups) {
    if (isam::UsedRecs(bf::KontoFile) <= 0) return notEnoughData();
    if (!startReport(w, run, jobTitle("summagrupper"))) return false;
    reportName(w, "Summagrupper");
    BaseInfoBlock(w);
    w.reserveLines("", 1);
    w.tab(1);
    w.write("Grupp. Range= XXXX..YYYY. Single= ,ZZZZ");
    w.tab(69);
    w.write("Summa.....");
    w.writeLine("");
    // Nine lines are reserved once; the group lines below reserve nothing of their own.
    w.reserveLines("", 9);
    for (int g = 0; g < bf::GroupCount; ++g) {
        // An empty list prints every group; otherwise only the listed numbers, in group order
        // whatever the list order.
        if (!groups.empty() && std::find(groups.begin(), groups.end(), g) == groups.end()) continue;
        w.tab(1);
        w.write("#" + text::IntStr(g, 2));
        w.tab(5);
        w.write(bf::BfInfo.grpDef[g].str());
        w.tab(69);
        w.write(amount(SumGroupBalance(bf::BfInfo, g)));
        w.writeLine("");
    }
    w.pictures();
    w.finish(false);
    return true;
}

bool PrintReport(ReportKind kind, ReportWriter& w, const ReportRun& run, const std::vector<std::int32_t>& records) {
    switch (kind) {
    case ReportKind::Grundbok: return GrundbokReport(w, run, records);
    // No pass argument here, so the ledger runs with the declaration's default pass.
    case ReportKind::Huvudbok: return HuvudbokReport(w, run, records);
    case ReportKind::Kontoplan: return KontoplanReport(w, run, records);
    case ReportKind::Saldolista: return SaldoReport(w, run, records);
    case ReportKind::Resultat: return ResultReport(w, run, records);
    case ReportKind::Balans: return BalansReport(w, run, records);
    // The record numbers are taken as group numbers for this report.
    case ReportKind::Summagrupper: return SumGroupReport(w, run, std::vector<int>(records.begin(), records.end()));
    }
    return false;
}

// ---- choices for the command line ----------------------------------------------------

namespace {
std::string trimmed(const std::string& s) {
    // Only spaces are trimmed; a string of spaces becomes empty.
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}
}  // namespace

// Example: "10-20, 35" gives (10,20) and (35,35). out is cleared first and may hold the parts
// before a failing one.
bool ParseNumberRanges(const std::string& list, std::vector<std::pair<long, long>>& out) {
    out.clear();
    std::size_t start = 0;
    // The <= lets a trailing comma produce an empty last part, which fails the number check, as
    // does an empty list.
    while (start <= list.size()) {
        const std::size_t comma = list.find(',', start);
        const std::string part = trimmed(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // The dash is looked for from the second character, so a leading '-' is no range separator
        // and fails as a digit.
        const std::size_t dash = part.find('-', 1);
        auto number = [](const std::string& s, long& v) {
            // Digits only, at most nine, so every accepted value fits in a long.
            if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
            v = std::strtol(s.c_str(), nullptr, 10);
            return true;
        };
        long a = 0, b = 0;
        if (dash == std::string::npos) {
            if (!number(part, a)) return false;
            b = a;
        } else if (!number(trimmed(part.substr(0, dash)), a) || !number(trimmed(part.substr(dash + 1)), b) ||
                   b < a) {
            return false;
        }
        out.emplace_back(a, b);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return !out.empty();
}

namespace {

bool inRanges(long v, const std::vector<std::pair<long, long>>& ranges) {
    // Both bounds are included.
    return std::any_of(ranges.begin(), ranges.end(), [v](const auto& r) { return v >= r.first && v <= r.second; });
}

template <typename Select, typename Keep>
std::vector<std::int32_t> walk(Select select, Keep keep) {
    std::vector<std::int32_t> out;
    std::int32_t rec = 0;
    bool exists = false, fileEnd = false;
    // ClearRtn resets the walk; records come in the order NextRtn gives them, kept when they exist
    // and pass keep, which reads the record just loaded.
    select(isam::ClearRtn, "", rec, exists, fileEnd);
    while (true) {
        select(isam::NextRtn, "", rec, exists, fileEnd);
        if (fileEnd) break;
        if (exists && keep()) out.push_back(rec);
    }
    return out;
}

bool badList(const std::string& list) {
    // Sets the message with the list and fails; out is left as it was.
    text::SetLastMessage("Felaktig lista: " + list);
    return false;
}

}  // namespace

std::vector<std::int32_t> AllAccountRecords() {
    return walk(bf::KontoSelect, [] { return true; });
}

std::vector<std::int32_t> AllVoucherRecords() {
    return walk(bf::VerSelect, [] { return true; });
}

bool AccountRecordsIn(const std::string& list, std::vector<std::int32_t>& out) {
    std::vector<std::pair<long, long>> ranges;
    if (!ParseNumberRanges(list, ranges)) return badList(list);
    out = walk(bf::KontoSelect, [&ranges] {
        bool ok = false;
        // Accounts whose Bet is not a number never match.
        const long n = bf::IntValue(bf::Konto.Bet.str(), &ok);
        return ok && inRanges(n, ranges);
    });
    return true;
}

bool VoucherRecordsIn(const std::string& list, std::vector<std::int32_t>& out) {
    std::vector<std::pair<long, long>> ranges;
    if (!ParseNumberRanges(list, ranges)) return badList(list);
    out = walk(bf::VerSelect, [&ranges] { return inRanges(bf::Ver.verNr, ranges); });
    return true;
}

}  // namespace reports

namespace reports {

SumGroupMonths SumGroupMonthBalances(const std::vector<int>& groups) {
    SumGroupMonths out;
    const std::string from = bf::BfInfo.fromDatum.str(), to = bf::BfInfo.tomDatum.str();
    // The months run from the start month to the end month; a missing start month counts as
    // January and a missing end month as December.
    int y = bf::IntValue(from.substr(0, 4)), m = from.size() >= 7 ? bf::IntValue(from.substr(5, 2)) : 1;
    const int ty = bf::IntValue(to.substr(0, 4)), tm = to.size() >= 7 ? bf::IntValue(to.substr(5, 2)) : 12;
    // Only the start month is clamped; an invalid end month still ends the loop by comparison.
    if (m < 1 || m > 12) m = 1;
    // Example: 2023-07 to 2024-06 gives twelve entries, "2023-07" to "2024-06".
    for (int n = 0; n < 240 && (y < ty || (y == ty && m <= tm)); ++n) {  // at most twenty years
        out.months.push_back(text::IntStrZero(y, 4) + "-" + text::IntStrZero(m, 2));
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    for (int g : groups) {
        // Invalid group numbers are skipped; repeated ones get a series each.
        if (g < 0 || g >= bf::GroupCount) continue;
        SumGroupSeries s;
        s.group = g;
        s.definition = bf::BfInfo.grpDef[g].str();
        out.series.push_back(s);
    }
    std::vector<double> last;
    // Each series starts from its group's opening balance.
    for (const SumGroupSeries& s : out.series) last.push_back(bf::BfInfo.grpInSaldo[s.group]);
    // SumsSelect loads into bf::Sums, so it is saved here and restored after the months.
    const bf::TGruppRec saved = bf::Sums;
    for (const std::string& month : out.months) {
        std::int32_t rec = 0;
        bool exists = false, fileEnd = false;
        if (bf::SumsFile) bf::SumsSelect(isam::FindRtn, month, rec, exists, fileEnd);
        for (std::size_t i = 0; i < out.series.size(); ++i) {
            // A month without its own sums record repeats the previous month's balance, so early
            // gaps show the opening balance.
            if (exists && bf::Sums.manad.str() == month) last[i] = value(bf::Sums.saldo[out.series[i].group]);
            out.series[i].balances.push_back(last[i]);
        }
    }
    bf::Sums = saved;
    return out;
}

bool SumGroupChartReport(ReportWriter& w, const ReportRun& run, const SumGroupMonths& data,
                         const platform::Picture& chart) {
    // Fails with the message when there is no sums file, it has no records or no group was chosen.
    if (!bf::SumsFile || isam::UsedRecs(bf::SumsFile) <= 0 || data.series.empty()) return notEnoughData();
    if (!startReport(w, run, jobTitle("summagrupper"))) return false;
    reportName(w, "Summagrupper grafiskt");
    BaseInfoBlock(w);
    for (const SumGroupSeries& s : data.series) {
        w.reserveLines("", 1);
        w.tab(1);
        w.write("#" + text::IntStr(s.group, 2));
        w.tab(5);
        w.write(s.definition);
        w.tab(69);
        // Each group's line shows its last month's balance, or 0 with no months.
        w.write(amount(s.balances.empty() ? 0.0 : s.balances.back()));
        w.writeLine("");
    }
    w.writeLine("");
    // The chart is drawn only when the picture has content and the writer has a print job.
    if (!chart.empty() && w.job()) {
        // Width is the column less two average character widths; height keeps the picture's aspect
        // ratio, e.g. 600 wide for a 400x200 picture gives 300 high and, at 20 per line, 16 lines.
        const int width = w.columnWidth() - w.metrics().averageCharWidth * 2;
        const int height = static_cast<int>(static_cast<double>(width) * chart.height / chart.width);
        // The line height is taken as at least 1 so the division cannot be by zero; the extra line
        // leaves room below the picture.
        const double lines = static_cast<double>(height) / std::max(1, w.lineHeight()) + 1;
        w.fits(true, lines);
        w.tab(1);
        const int x = w.cursorX(), y = w.cursorY();
        // An aborted run skips the drawing but still reserves the lines.
        if (!w.aborted()) w.job()->drawPicture(x, y, x + width, y + height, chart);
        w.reserveLines("", lines);
        w.gotoXY(1, -static_cast<int>(lines));
    }
    w.finish(false);
    return true;
}

}  // namespace reports
