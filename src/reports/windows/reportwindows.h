// The report entries of the main window: each picks its vouchers, accounts
// or sum groups in the pick window and prints through the report writer on
// the printer of the current report setup, with the progress window over
// the owner; the sum-group chart window; and the list printer the register
// windows' "S&kriv" prints their chosen lines with.
#pragma once

#include <memory>
#include <string>

#include "reports/bookreports.h"
#include "ui/listprint.h"

class QWidget;

namespace reports {

// grundbokClick, huvudbokClick, kontoplanClick, saldorapportClick,
// resultatrapportClick, balansrapportClick, grafrapportClick.
void RunReport(QWidget* owner, ReportKind kind);
// "visa grafiskt": the chosen groups' balances month by month in a chart
// window (with its own print button).
void ShowSumGroupChart(QWidget* owner);
// "grafiskt": the chosen groups' chart printed through the report writer.
void PrintSumGroupChart(QWidget* owner);

// The register windows' printing through the report writer.
class ReportListPrinter final : public registers::ListPrinter {
public:
    ReportListPrinter();
    ~ReportListPrinter() override;
    bool prinit(const std::string& title, const frame::TPrinterEnv& printer, QWidget* owner) override;
    void prstatus1(const std::string& text) override;
    void prheading(const std::string& title) override;
    void prrule() override;
    void prcount(int i, int n) override;
    void prlines(const std::string& text, int n) override;
    void prtab(int column) override;
    void prwriteln(const std::string& line) override;
    void prexit() override;

private:
    std::unique_ptr<ReportWriter> writer_;
    std::unique_ptr<frame::TReportEnv> setup_;
};

}  // namespace reports
