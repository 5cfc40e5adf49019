// The printed bookkeeping reports of the open base: the journal
// ("grundbok"), the general ledger ("huvudbok"), the account plan, the saldo
// list, the result list, the balance report and the sum-group report, each
// headed by the base-information block. The window picks the accounts or
// vouchers and the command line names them; both hand the chosen record
// numbers, in the order chosen, to the same functions here.
//
// A report with nothing to print leaves "Ej tillräckliga data!" in the
// message line and returns false; so does one whose printer could not be
// started (with the writer's message).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bookkeeping/records.h"
#include "config/envrecord.h"
#include "platform/printsurface.h"
#include "reports/reportwriter.h"

namespace reports {

enum class ReportKind { Grundbok, Huvudbok, Kontoplan, Saldolista, Resultat, Balans, Summagrupper };

// The report's job name ("grundbok", "huvudbok", "kontoplan", "saldolista",
// "resultat", "balans", "summagrupper").
const char* ReportJobName(ReportKind kind);
bool ReportKindFromName(const std::string& name, ReportKind& kind);
// True when the report chooses vouchers (the journal), false for accounts;
// the sum-group report chooses nothing.
bool ReportChoosesVouchers(ReportKind kind);
bool ReportChoosesAccounts(ReportKind kind);

// Whether the open base has what the report needs (accounts; the journal
// vouchers; the ledger both). When not, "Ej tillräckliga data!" is in the
// message line (message kind 1) and the result is false.
bool ReportHasData(ReportKind kind);

// Where the report is printed: the setup's printer, or target when given.
struct ReportRun {
    const frame::TReportEnv* setup = nullptr;
    const platform::PrintTarget* target = nullptr;
};

// How the ledger reads the vouchers: once for all chosen accounts, or once
// per account (the plain loop; the same pages, kept as the yardstick).
enum class LedgerPass { Once, PerAccount };

// The reports. records are the chosen record numbers (vouchers for the
// journal, accounts otherwise) in the order chosen; entries of 0 or below
// are skipped. True when the report was printed (or cancelled after it
// started).
bool GrundbokReport(ReportWriter& w, const ReportRun& run, const std::vector<std::int32_t>& voucherRecords);
bool HuvudbokReport(ReportWriter& w, const ReportRun& run, const std::vector<std::int32_t>& accountRecords,
                    LedgerPass pass = LedgerPass::Once);
bool KontoplanReport(ReportWriter& w, const ReportRun& run, const std::vector<std::int32_t>& accountRecords);
bool SaldoReport(ReportWriter& w, const ReportRun& run, const std::vector<std::int32_t>& accountRecords);
bool ResultReport(ReportWriter& w, const ReportRun& run, const std::vector<std::int32_t>& accountRecords);
bool BalansReport(ReportWriter& w, const ReportRun& run, const std::vector<std::int32_t>& accountRecords);
// The sum-group report lists all nine groups, or the chosen ones (0..8) in
// ascending order.
bool SumGroupReport(ReportWriter& w, const ReportRun& run, const std::vector<int>& groups = {});
// Any of the above by kind (for the sum-group report the records are the
// chosen group numbers).
bool PrintReport(ReportKind kind, ReportWriter& w, const ReportRun& run, const std::vector<std::int32_t>& records);

// Parts the reports share, inside a running report.
void BaseInfoBlock(ReportWriter& w);
// One voucher of the journal (the current voucher buffer); adds its debit
// and credit rows to the sums.
void VoucherBlock(ReportWriter& w, double& debit, double& credit);

// The budget comparison of one account for the part of the period that has
// passed. today, from and to are "yyyy-mm-dd".
struct BudgetShareResult {
    double share = 0;
    double deviationPercent = 0;
    double deviationKronor = 0;
};
BudgetShareResult BudgetShare(double budget, double debit, double credit, const std::string& today,
                              const std::string& from, const std::string& to);

// The sum group balances the sum-group report shows: each group's opening
// balance plus its movement in the base information.
double SumGroupBalance(const bf::TBfInfoRec& info, int group);

// Record numbers for the command line: every account in key order, every
// voucher in number order, and those whose number lies in one of the ranges
// ("1910,3000-3999"; false on a malformed list, with the reason in
// LastMessage).
std::vector<std::int32_t> AllAccountRecords();
std::vector<std::int32_t> AllVoucherRecords();
bool AccountRecordsIn(const std::string& list, std::vector<std::int32_t>& out);
bool VoucherRecordsIn(const std::string& list, std::vector<std::int32_t>& out);
// Parses "1910,3000-3999" into inclusive ranges.
bool ParseNumberRanges(const std::string& list, std::vector<std::pair<long, long>>& out);

}  // namespace reports

namespace reports {

// The balance of sum groups month by month over the base's period, from the
// month-sums file: a month without a record keeps the balance of the month
// before (the first month starts from the group's opening balance).
struct SumGroupSeries {
    int group = 0;
    std::string definition;      // Windows-1252
    std::vector<double> balances;  // one a month
};
struct SumGroupMonths {
    std::vector<std::string> months;  // "yyyy-mm"
    std::vector<SumGroupSeries> series;
};
SumGroupMonths SumGroupMonthBalances(const std::vector<int>& groups);

// The sum-group chart as a printed report: name, base-information block,
// the chosen groups with their definitions, and the chart across the column.
bool SumGroupChartReport(ReportWriter& w, const ReportRun& run, const SumGroupMonths& data,
                         const platform::Picture& chart);

}  // namespace reports
