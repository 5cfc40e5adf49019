// The report entries of the main window and the register windows' printer.
#include "reports/windows/reportwindows.h"

#include "bookkeeping/bfdata.h"
#include "bookkeeping/windows/bfpick.h"
#include "config/glodefs.h"
#include "recordstore/efiler.h"
#include "reports/windows/rapportdlg.h"
#include "reports/windows/sumgroupchart.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace reports {

namespace {

// The record numbers chosen in a pick window, in the order chosen.
template <typename Pick>
bool Picked(QWidget* owner, const std::string& caption, std::vector<std::int32_t>& out) {
    // The pick window is modal here. If the user cancels, out is left untouched and the caller
    // gives up.
    Pick pick(owner, caption, 0, true, true);
    if (!pick.OkExec()) return false;
    // GetPickData is read index by index until it returns -1, which ends the list.
    for (int i = 0;; ++i) {
        const std::int32_t r = pick.GetPickData(i);
        if (r == -1) break;
        out.push_back(r);
    }
    return true;
}

bool PickedGroups(QWidget* owner, std::vector<int>& groups) {
    // An unopened base, a missing sums file or an empty one ends quietly, without opening the pick
    // window.
    if (!bf::BaseOpen || !bf::SumsFile || isam::UsedRecs(bf::SumsFile) <= 0) return false;  // nothing, no message
    std::vector<std::int32_t> picked;
    if (!Picked<registers::TGruppPick>(owner, text::Utf8ToAnsi("Välj grupp"), picked)) return false;
    for (std::int32_t g : picked)
        if (g >= 0 && g < bf::GroupCount) groups.push_back(static_cast<int>(g));
    return !groups.empty();
}

}  // namespace

void RunReport(QWidget* owner, ReportKind kind) {
    // A report without data ends here, before any pick window opens.
    if (!ReportHasData(kind)) return;
    std::vector<std::int32_t> records;
    if (ReportChoosesVouchers(kind)) {
        if (!Picked<registers::TVerPick>(owner, text::Utf8ToAnsi("Välj verifikation(er)"), records)) return;
    } else if (ReportChoosesAccounts(kind)) {
        if (!Picked<registers::TKontoPick>(owner, text::Utf8ToAnsi("Välj konto(n)"), records)) return;
    }
    // The writer and its progress window live only for this call, on the printer of the current
    // report setup.
    ReportWriter writer(ProgressWindowsOver(owner));
    ReportRun run{&frame::CurrentReportEnv(), nullptr};
    PrintReport(kind, writer, run, records);
}

void ShowSumGroupChart(QWidget* owner) {
    std::vector<int> groups;
    if (!PickedGroups(owner, groups)) return;
    auto* window = new SumGroupChartWindow(owner, SumGroupMonthBalances(groups));
    window->show();
}

void PrintSumGroupChart(QWidget* owner) {
    std::vector<int> groups;
    if (!PickedGroups(owner, groups)) return;
    const SumGroupMonths data = SumGroupMonthBalances(groups);
    ReportWriter writer(ProgressWindowsOver(owner));
    ReportRun run{&frame::CurrentReportEnv(), nullptr};
    // The chart is drawn into a 2400 × 1500 picture for the printed page.
    SumGroupChartReport(writer, run, data, SumGroupChartPicture(data, 2400, 1500));
}

// ---- the register windows' printer ---------------------------------------------------

ReportListPrinter::ReportListPrinter() = default;
ReportListPrinter::~ReportListPrinter() = default;

bool ReportListPrinter::prinit(const std::string& title, const frame::TPrinterEnv& printer, QWidget* owner) {
    // A second job is refused while one is running.
    if (writer_ && writer_->running()) return false;
    // The setup is a copy of the current one with the caller's printer put in, so the shared
    // report setup is not changed. It is kept until prexit.
    setup_ = std::make_unique<frame::TReportEnv>(frame::CurrentReportEnv());
    setup_->printer = printer;
    writer_ = std::make_unique<ReportWriter>(ProgressWindowsOver(owner));
    if (writer_->start(title, *setup_)) return true;
    // After a failed start writer_ is null, so the later pr* calls do nothing.
    writer_.reset();
    return false;
}

void ReportListPrinter::prstatus1(const std::string& text) {
    if (writer_) writer_->status(1, text);
}
void ReportListPrinter::prheading(const std::string& title) {
    if (writer_) writer_->heading(title);
}
void ReportListPrinter::prrule() {
    if (writer_) writer_->rule();
}
void ReportListPrinter::prcount(int i, int n) {
    if (writer_) writer_->count(i, n);
}
void ReportListPrinter::prlines(const std::string& text, int n) {
    if (writer_) writer_->reserveLines(text, n);
}
void ReportListPrinter::prtab(int column) {
    if (writer_) writer_->tab(column);
}
void ReportListPrinter::prwriteln(const std::string& line) {
    if (writer_) writer_->writeLine(line);
}
void ReportListPrinter::prexit() {
    if (!writer_) return;
    // The job is finished and then both the writer and the setup are dropped. A later prinit can
    // start a new job.
    writer_->finish(false);
    writer_.reset();
    setup_.reset();
}

}  // namespace reports
