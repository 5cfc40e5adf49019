// Commands of the group "view": the screen journal of one voucher and the
// screen ledger of one account, as the grid windows show them, printed as a
// table or written as the grid window's exports (HTML, XML with its
// stylesheet beside it, PDF, JPEG) and printed through the report writer:
// the same files and pages as the window's buttons.
#include <iostream>
#include <optional>

#include <QJsonArray>
#include <QJsonObject>

#include "bookkeeping/bfdata.h"
#include "cli/bookkeeping_cmds.h"
#include "cli/printservices.h"
#include "config/glodefs.h"
#include "recordstore/efiler.h"
#include "reports/grid.h"
#include "reports/gridexport.h"
#include "reports/gridpicture.h"
#include "reports/gridprint.h"
#include "reports/ledgerviews.h"
#include "reports/pdfwriter.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace cli::bk {

namespace {

constexpr int AccountDigits = 4;

// The window's buttons: the exports, and "skriv" on the PDF printer
// (--print-pdf) or a printer (--printer).
struct ExportFiles {
    std::string html, xml, pdf, jpg, printPdf, printer;
    bool printing() const { return !printPdf.empty() || !printer.empty(); }
    bool any() const { return !html.empty() || !xml.empty() || !pdf.empty() || !jpg.empty() || printing(); }
};

// Takes the command's one value option (its number), the output options and
// nothing else; ExitOk, or ExitUsage with the reason said.
int TakeViewOptions(Context& ctx, const char* option, const char* missing, std::string& value,
                    ExportFiles& files) {
    if (!ctx.takeOption(option, value)) return Usage(missing);
    ctx.takeOption("--html", files.html);
    ctx.takeOption("--xml", files.xml);
    ctx.takeOption("--pdf", files.pdf);
    ctx.takeOption("--jpg", files.jpg);
    ctx.takeOption("--print-pdf", files.printPdf);
    ctx.takeOption("--printer", files.printer);
    if (!NoArgsLeft(ctx)) return ExitUsage;
    if (!files.printPdf.empty() && !files.printer.empty()) return Usage("ange antingen --print-pdf eller --printer");
    return ExitOk;
}

// A cell's text without the blanks the grid puts around it.
std::string CellText(const std::string& cell) {
    const std::size_t first = cell.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return cell.substr(first, cell.find_last_not_of(' ') - first + 1);
}

// The grid on standard output: the caption, then one line per row with the
// cells' texts separated by tabs; or one JSON object.
void PrintGrid(const Context& ctx, const reports::GridModel& grid) {
    if (ctx.json) {
        QJsonArray rows;
        for (int r = 0; r < grid.rowCount(); ++r) {
            QJsonArray cells;
            for (int c = 0; c < grid.columnCount(); ++c) cells.append(Shown(CellText(grid.cell(c, r))));
            rows.append(cells);
        }
        PrintJson(QJsonObject{{"caption", Shown(grid.caption())}, {"rows", rows}});
        return;
    }
    std::cout << text::AnsiToUtf8(grid.caption()) << '\n';
    for (int r = 0; r < grid.rowCount(); ++r) {
        std::string line;
        for (int c = 0; c < grid.columnCount(); ++c) line += (c > 0 ? "\t" : "") + CellText(grid.cell(c, r));
        std::cout << text::AnsiToUtf8(line) << '\n';
    }
}

// Writes every export asked for; false at the first that fails. The PDF
// and the print load the end pictures with the desktop's picture readers,
// as the window does.
bool WriteExports(const reports::GridModel& grid, const ExportFiles& files) {
    std::optional<PrintServices> printing;
    if (!files.pdf.empty() || files.printing()) printing.emplace();
    if (!files.html.empty() && !reports::WriteHtmlExport(grid, files.html, nullptr)) return false;
    if (!files.xml.empty() && !reports::WriteXmlExport(grid, files.xml, nullptr)) return false;
    if (!files.pdf.empty() && !reports::WritePdfExport(grid, files.pdf, nullptr, reports::PdfSetupFromConfig()))
        return false;
    if (!files.jpg.empty() && !reports::WriteJpegExport(grid, files.jpg)) return false;
    if (files.printing()) {
        const platform::PrintTarget target = PrintTargetFor(files.printPdf, files.printer);
        reports::ReportWriter writer;
        if (!reports::PrintGrid(writer, grid, frame::CurrentReportEnv(), &target)) return false;
    }
    return true;
}

int ShowGrid(const Context& ctx, const ExportFiles& files) {
    const std::shared_ptr<reports::GridModel> grid = reports::TakeShownGrid();
    if (!grid) return Failed();
    if (!files.any()) {
        PrintGrid(ctx, *grid);
        return ExitOk;
    }
    return WriteExports(*grid, files) ? ExitOk : Failed();
}

// The voucher with the number into the voucher buffer.
bool FindVoucher(std::int32_t number) {
    for (std::int32_t r = 1; r < isam::FileLen(bf::VerFile); ++r) {
        std::int32_t rc = r;
        bool exists = false, end = false;
        bf::VerSelect(isam::RcRtn, "", rc, exists, end);
        if (exists && bf::Ver.verNr == number) return true;
    }
    return false;
}

int ViewGrundbok(Context& ctx) {
    ExportFiles files;
    std::string number;
    if (const int usage = TakeViewOptions(ctx, "--voucher", "view grundbok kräver --voucher N", number, files))
        return usage;
    bool ok = false;
    const std::int32_t n = bf::IntValue(number, &ok);
    if (!ok || n <= 0) return Usage("--voucher kräver ett verifikationsnummer");
    return RunOnBase(ctx, {}, [&] {
        if (!reports::GrundbokViewAvailable()) return Failed();
        if (!FindVoucher(n)) {
            text::SetLastMessage("Verifikation " + std::to_string(n) + " finns ej");
            return Failed();
        }
        if (!reports::GrundbokGrid(nullptr)) return Failed();
        return ShowGrid(ctx, files);
    });
}

int ViewHuvudbok(Context& ctx) {
    ExportFiles files;
    std::string typed;
    if (const int usage = TakeViewOptions(ctx, "--account", "view huvudbok kräver --account BET", typed, files))
        return usage;
    bool number = false;
    const std::int32_t v = bf::IntValue(typed, &number);
    if (!number || v <= 0 || v >= 10000) return Usage("--account kräver ett kontonummer");
    return RunOnBase(ctx, {}, [&] {
        if (!reports::HuvudbokViewAvailable()) return Failed();
        std::int32_t rc = 0;
        bool found = false, end = false;
        bf::KontoSelect(isam::FindRtn, text::IntStrZero(v, AccountDigits), rc, found, end);
        if (!found) {
            text::SetLastMessage("Konto " + text::IntStrZero(v, AccountDigits) + " finns ej");
            return Failed();
        }
        if (!reports::HuvudbokGrid(nullptr)) return Failed();
        return ShowGrid(ctx, files);
    });
}

const char kExportUsage[] = "[--html FIL] [--xml FIL] [--pdf FIL] [--jpg FIL] [--print-pdf FIL | --printer NAMN]";

CommandRegistration grundbokReg{"view", "grundbok", std::string("--voucher N ") + kExportUsage,
                                "visar en verifikation som i fönstret \"visa grundbok\"", &ViewGrundbok};
CommandRegistration huvudbokReg{"view", "huvudbok", std::string("--account BET ") + kExportUsage,
                                "visar ett kontos huvudbok som i fönstret \"visa huvudbok\"", &ViewHuvudbok};

}  // namespace

}  // namespace cli::bk
