// Commands of the group "sie": export of a base as an accountants' exchange
// file (SIE 4E) and import of such a file into a new base.
#include <iostream>

#include <QJsonArray>
#include <QJsonObject>

#include "bookkeeping/bfdata.h"
#include "bookkeeping/sieexport.h"
#include "bookkeeping/sieimport.h"
#include "cli/bookkeeping_cmds.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace cli::bk {

namespace {

// Takes exactly one file argument and exports the open base to it. Outcome turns the export's
// result into the exit code.
int SieExport(Context& ctx) {
    std::string file;
    if (!TakeFileArgument(ctx, file)) return Usage("sie export kräver en fil");
    return RunOnBase(ctx, {}, [&file] { return Outcome(bf::ExportSie(file)); });
}

int SieImport(Context& ctx) {
    std::string file;
    if (!TakeFileArgument(ctx, file)) return Usage("sie import kräver en SIE-fil");
    // needBase is false because the import creates a new base from the file. keepsSelection is
    // passed as true.
    return RunOnBase(ctx, {.needBase = false, .keepsSelection = true}, [&] {
        bf::SieImportSummary summary;
        // Declined gets its own exit code, separate from Refused and Failed, which share Failed.
        // Any other outcome continues only after Done.
        switch (bf::ImportSie(file, &summary)) {
            case bf::SieImportResult::Done: break;
            case bf::SieImportResult::Declined: return Declined();
            case bf::SieImportResult::Refused:
            case bf::SieImportResult::Failed: return Failed();
        }
        // With --json, the new base, the counts and each difference (through Shown) are printed as
        // one object.
        if (ctx.json) {
            QJsonArray differences;
            for (const std::string& d : summary.differences) differences.append(Shown(d));
            PrintJson(QJsonObject{{"base", summary.base},
                                  {"accounts", summary.accounts},
                                  {"vouchers", summary.vouchers},
                                  {"differences", differences}});
            return ExitOk;
        }
        // In text mode the message is printed first, then each difference on its own indented
        // line, converted from the ANSI code page to UTF-8.
        PrintNewMessage();
        for (const std::string& d : summary.differences) std::cout << "  " << text::AnsiToUtf8(d) << "\n";
        return ExitOk;
    });
}

CommandRegistration exportReg{"sie", "export", "FIL", "exporterar bokföringen som SIE-fil (typ 4E) till revisorn",
                              &SieExport};
CommandRegistration importReg{"sie", "import", "FIL",
                              "skapar en ny bokföring från en SIE-fil (typ 4); svara Ja med --yes", &SieImport};

}  // namespace

}  // namespace cli::bk
