// bftulo report grundbok|huvudbok|kontoplan|saldolista|resultat|balans|summagrupper
//   [--accounts LIST|all] [--vouchers LIST|all] [--setup N] [--groups LIST|all] (--pdf FILE | --printer NAME)
//
// Prints a report of the open base with the report writer the program uses
// (the same pages), on the PDF printer into FILE or on a CUPS printer. LIST
// is numbers and ranges ("1910,3000-3999"); the default is everything. The
// setup is the current report setup unless --setup names another (1..10).
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bookkeeping/bfdata.h"
#include "cli/bookkeeping_cmds.h"
#include "cli/command.h"
#include "cli/printservices.h"
#include "config/envfile.h"
#include "config/glodefs.h"
#include "reports/bookreports.h"
#include "text/messages.h"

namespace cli {

namespace {

using bk::Failed;
using bk::RunOnBase;
using bk::Usage;

// Reads report setup n into out while leaving the user's current setup in place. The env file is
// opened only if it was closed, and closed again afterward. It returns false if the open or the
// read fails; out is still overwritten with whatever the read left, even on failure.
bool readSetup(int n, frame::TReportEnv& out) {
    const frame::TReportEnv current = frame::CurrentReportEnv();
    const bool wasOpen = frame::EnvFileIsOpen();
    if (!wasOpen && !frame::EnvFileOpen()) return false;
    const bool ok = frame::ReportEnvRead(n);
    out = frame::CurrentReportEnv();
    // ReportEnvRead loads into CurrentReportEnv itself, so the copy is taken first and the saved
    // setup is put back here.
    frame::CurrentReportEnv() = current;  // the current setup stays the user's
    if (!wasOpen) frame::EnvFileClose();
    return ok;
}

// Checks every option before RunOnBase, so usage errors are reported without touching the base.
int report(Context& ctx, reports::ReportKind kind) {
    std::string accounts = "all", vouchers = "all", groups = "all", setupText, pdf, printer;
    ctx.takeOption("--accounts", accounts);
    ctx.takeOption("--vouchers", vouchers);
    ctx.takeOption("--groups", groups);
    const bool setupGiven = ctx.takeOption("--setup", setupText);
    ctx.takeOption("--pdf", pdf);
    ctx.takeOption("--printer", printer);
    if (!bk::NoArgsLeft(ctx)) return ExitUsage;
    // Exactly one target is required: both empty or both given is a usage error.
    if (pdf.empty() == printer.empty()) return Usage("report kräver antingen --pdf FIL eller --printer NAMN");
    int setupNumber = 0;
    if (setupGiven) {
        char* end = nullptr;
        const long n = std::strtol(setupText.c_str(), &end, 10);
        // Rejects an empty value, trailing characters and anything outside 1..SetupCount. For
        // example, "3x" leaves end at 'x', so it is refused.
        if (end == setupText.c_str() || *end != '\0' || n < 1 || n > frame::SetupCount)
            return Usage("--setup ska vara ett tal 1..10");
        setupNumber = static_cast<int>(n);
    }
    std::vector<std::int32_t> chosenGroups;
    // Each group 0..GroupCount-1 is kept once if it lies in any range, in ascending order. For
    // example, "4-5,2,5" gives 2,4,5. A list that hits no group is a usage error.
    if (groups != "all") {
        std::vector<std::pair<long, long>> ranges;
        if (!reports::ParseNumberRanges(groups, ranges)) return Usage("--groups: felaktig lista " + groups);
        for (int g = 0; g < bf::GroupCount; ++g) {
            for (const auto& r : ranges)
                if (g >= r.first && g <= r.second) {
                    chosenGroups.push_back(g);
                    break;
                }
        }
        if (chosenGroups.empty()) return Usage("--groups: grupperna är 0..8");
    }

    // The print services are created before the base is opened and live until the lambda has
    // printed.
    PrintServices printing;
    const platform::PrintTarget target = PrintTargetFor(pdf, printer);

    return RunOnBase(ctx, {}, [&]() -> int {
        frame::TReportEnv setup = frame::CurrentReportEnv();
        // A setupNumber of 0 means --setup was not given, so the current setup is used unchanged.
        if (setupNumber > 0 && !readSetup(setupNumber, setup)) return Failed();
        if (!reports::ReportHasData(kind)) return Failed();
        std::vector<std::int32_t> records;
        // Voucher selection is checked first, so a kind that chooses both uses vouchers. A kind
        // that chooses neither keeps an empty list.
        if (reports::ReportChoosesVouchers(kind)) {
            if (vouchers == "all") {
                records = reports::AllVoucherRecords();
            } else if (!reports::VoucherRecordsIn(vouchers, records)) {
                return Failed();
            }
        } else if (reports::ReportChoosesAccounts(kind)) {
            if (accounts == "all") {
                records = reports::AllAccountRecords();
            } else if (!reports::AccountRecordsIn(accounts, records)) {
                return Failed();
            }
        }
        // Summagrupper always gets the chosen groups. With --groups all this is an empty list, and
        // the empty check below does not apply to it.
        if (kind == reports::ReportKind::Summagrupper) records = chosenGroups;
        // Only kinds that select vouchers or accounts fail on an empty selection, with a message
        // saying there is not enough data.
        if (reports::ReportChoosesVouchers(kind) || reports::ReportChoosesAccounts(kind)) {
            if (records.empty()) {
                text::SetLastMessage("Ej tillr\xE4" "ckliga data!");
                return Failed();
            }
        }
        // Clears the last message before printing, so any message seen after a failure comes from
        // PrintReport.
        text::SetLastMessage("");
        reports::ReportWriter writer;
        reports::ReportRun run{&setup, &target};
        if (!reports::PrintReport(kind, writer, run, records)) return Failed();
        // The path is echoed only for --pdf and only after a successful print.
        if (!pdf.empty()) std::cout << pdf << "\n";
        return ExitOk;
    });
}

// Each use defines one registration of "report <name>" that calls report with the matching
// ReportKind.
#define BF_REPORT_COMMAND(kind, name, help)                                                                  \
    CommandRegistration reg_##kind{"report", name,                                                           \
                                   "[--accounts LISTA|all] [--vouchers LISTA|all] [--groups LISTA|all] [--setup N] (--pdf FIL | --printer NAMN)", \
                                   help, [](Context& c) { return report(c, reports::ReportKind::kind); }};

BF_REPORT_COMMAND(Grundbok, "grundbok", "skriver grundboken (verifikationerna) på PDF-fil eller skrivare")
BF_REPORT_COMMAND(Huvudbok, "huvudbok", "skriver huvudboken (kontonas rader) på PDF-fil eller skrivare")
BF_REPORT_COMMAND(Kontoplan, "kontoplan", "skriver kontoplanen")
BF_REPORT_COMMAND(Saldolista, "saldolista", "skriver saldolistan")
BF_REPORT_COMMAND(Resultat, "resultat", "skriver resultatlistan med budgetjämförelse")
BF_REPORT_COMMAND(Balans, "balans", "skriver balansrapporten")
BF_REPORT_COMMAND(Summagrupper, "summagrupper", "skriver summagrupperna")

}  // namespace

}  // namespace cli
