// Commands of the groups "voucher", "plan" and "vouchers": posting a voucher
// row by row through the voucher posting model (nothing is stored unless the
// whole voucher balances), playing a voucher template, listing the vouchers,
// and the export and import of charts of accounts and the voucher export.
#include <iostream>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>

#include "bookkeeping/bfdata.h"
#include "bookkeeping/planio.h"
#include "bookkeeping/startercharts.h"
#include "bookkeeping/vertemplate.h"
#include "bookkeeping/voucherentry.h"
#include "cli/bookkeeping_cmds.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace cli::bk {

namespace {

// Turns command-line words into calls on the bookkeeping library, each run inside RunOnBase, and
// prints the result as text or JSON. For voucher post, every row argument is parsed and checked
// before the base is opened. The rows are then fed to one VoucherEntry in turn: account, side,
// amount, accept. The first refused step cancels the entry and keeps its status text as the
// message. Listing walks the voucher file with VerSelect, clearing the position first and then
// stepping to the end. The other commands hand a file name to the library and turn its result into
// an exit code.
constexpr char RowSeparator = ':';
// Account numbers 1..9999 are written with this many digits, both as lookup keys and in every
// printed row.
constexpr int AccountDigits = 4;
constexpr int VoucherNumberDigits = 4;
constexpr int RowNumberWidth = 3;

// One row as written on the command line: ACCOUNT:SIDE:AMOUNT.
struct RowArg {
    std::string account;
    char side = '+';
    std::string amount;  // empty for "="
};

// Splits ACCOUNT:SIDE:AMOUNT; "=" takes no amount (ACCOUNT:= or ACCOUNT:=:).
bool ParseRow(const std::string& arg, RowArg& row) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = arg.find(RowSeparator, start);
        // When no colon is left, colon is npos, so substr takes the rest and the last piece is
        // pushed before the loop stops; an empty argument yields one empty piece.
        parts.push_back(arg.substr(start, colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    // The pieces are always one more than the colons. "1930:+:250" gives {"1930", "+", "250"} and
    // passes. "1930:=" and "1930:=:" both leave the amount empty and pass. "1930:+" has no amount
    // and "1930:+:250:x" has four pieces, so both fail. row is filled before the side checks, so
    // on false it may hold part of a rejected row.
    if (parts.size() < 2 || parts.size() > 3 || parts[0].empty() || parts[1].size() != 1) return false;
    row.account = parts[0];
    row.side = parts[1][0];
    row.amount = parts.size() == 3 ? parts[2] : std::string();
    if (row.side == '=') return row.amount.empty();
    return (row.side == '+' || row.side == '-') && !row.amount.empty();
}

// A numeric account is looked up with four digits, as it is stored.
std::string AccountKey(const std::string& typed) {
    bool number = false;
    const std::int32_t v = bf::IntValue(typed, &number);
    // Only a whole number from 1 to 9999 is padded: "930" becomes a four-digit key. "0", "12345",
    // a negative number or any text goes through Ansi unchanged.
    return number && v > 0 && v < 10000 ? text::IntStrZero(v, AccountDigits) : Ansi(typed);
}

// Gives up the entry: every posted row is taken back, the reason stays.
int GiveUp(bf::VoucherEntry& entry, const std::string& reason) {
    // The caller evaluates the reason before cancel runs, and it becomes the message after it; the
    // single return of Failed() lets callers return the call directly.
    entry.cancel();
    text::SetLastMessage(reason);
    return Failed();
}

// Rows run from 1 to RowCount(v) because the record's row arrays are indexed from 1; each row
// carries its number, the account in four digits, the side and the amount as AmountText writes it.
QJsonObject VoucherJson(const bf::TVerRec& v) {
    QJsonArray rows;
    for (int r = 1; r <= bf::RowCount(v); ++r) {
        rows.append(QJsonObject{{"row", r},
                                {"account", QString::fromStdString(text::IntStrZero(v.konto[r], AccountDigits))},
                                {"side", Shown(std::string(1, v.sida[r]))},
                                {"amount", QString::fromStdString(AmountText(bf::Amount(v.belopp[r])))}});
    }
    return QJsonObject{{"nr", v.verNr},
                       {"date", Shown(v.datum.str())},
                       {"text", Shown(v.verText.str())},
                       {"rows", rows}};
}

// Text form: a header line of the voucher number in four digits, the date and the text, then one
// line per row with the row number in a field three wide; stored texts are converted from ANSI to
// UTF-8 for output.
void PrintVoucher(const Context& ctx, const bf::TVerRec& v) {
    if (ctx.json) {
        PrintJson(VoucherJson(v));
        return;
    }
    std::cout << text::IntStrZero(v.verNr, VoucherNumberDigits) << " " << v.datum.str() << " "
              << text::AnsiToUtf8(v.verText.str()) << "\n";
    for (int r = 1; r <= bf::RowCount(v); ++r) {
        std::cout << text::IntStr(r, RowNumberWidth) << " " << text::IntStrZero(v.konto[r], AccountDigits) << " "
                  << text::AnsiToUtf8(std::string(1, v.sida[r])) << " " << AmountText(bf::Amount(v.belopp[r]))
                  << "\n";
    }
}

// ---- the commands --------------------------------------------------------------------

int VoucherPost(Context& ctx) {
    std::string voucherText;
    if (!ctx.takeOption("--text", voucherText)) return Usage("voucher post kräver --text");
    // The length is measured after the Ansi conversion, in the form that is stored, against the
    // capacity of the voucher text field.
    if (Ansi(voucherText).size() > bf::Ver.verText.capacity()) return Usage("--text får vara högst 25 tecken");
    std::vector<RowArg> rows;
    // All rows are parsed before the base is opened, so a malformed row is a usage error and
    // nothing in the base is touched.
    for (const std::string& arg : ctx.args) {
        RowArg row;
        if (!ParseRow(arg, row)) return Usage("raden '" + arg + "' ska skrivas KONTO:+:BELOPP, KONTO:-:BELOPP eller KONTO:=");
        rows.push_back(row);
    }
    if (rows.empty()) return Usage("voucher post kräver minst en rad");
    if (rows.size() > static_cast<std::size_t>(bf::MaxVoucherRows)) return Usage("en verifikation har högst 100 rader");
    return RunOnBase(ctx, {}, [&] {
        // In AtOk mode the rows are committed only by ok() below; any refusal on the way goes
        // through GiveUp, which cancels every accepted row.
        bf::VoucherEntry entry(bf::PostingMode::AtOk);
        entry.setVoucherText(Ansi(voucherText));
        for (const RowArg& row : rows) {
            entry.setAccount(AccountKey(row.account));
            if (!entry.setSide(std::string(1, row.side))) return GiveUp(entry, entry.statusText());
            // An "=" row sets no amount; the usage text describes that side as the amount that
            // makes the voucher balance.
            if (row.side != '=') entry.setAmount(row.amount);
            if (!entry.acceptRow()) return GiveUp(entry, entry.statusText());
        }
        // ok() refuses the voucher as a whole, for example when it does not balance; its status
        // text then becomes the message.
        if (!entry.ok()) return GiveUp(entry, entry.statusText());
        // JSON output prints bf::Ver as the posted voucher, while the text form only names the new
        // voucher number.
        if (ctx.json) PrintJson(VoucherJson(bf::Ver));
        else std::cout << "verifikation " << entry.voucherNumberText() << "\n";
        return ExitOk;
    });
}

int VoucherPlay(Context& ctx) {
    std::string file;
    if (!TakeFileArgument(ctx, file)) return Usage("voucher play kräver en mallfil (.ver)");
    return RunOnBase(ctx, {}, [&file] { return Outcome(bf::PlayVoucherTemplate(file)); });
}

int VoucherList(Context& ctx) {
    if (!NoArgsLeft(ctx)) return ExitUsage;
    return RunOnBase(ctx, {}, [&ctx] {
        std::int32_t rec = 0;
        bool exists = false, fileEnd = false;
        // ClearRtn resets the selection before the walk. Each NextRtn then moves one record, and
        // the loop runs until fileEnd is set. A step that finds no existing record is skipped and
        // does not end the walk.
        bf::VerSelect(isam::ClearRtn, "", rec, exists, fileEnd);
        while (!fileEnd) {
            bf::VerSelect(isam::NextRtn, "", rec, exists, fileEnd);
            if (!fileEnd && exists) PrintVoucher(ctx, bf::Ver);
        }
        return ExitOk;
    });
}

int PlanExport(Context& ctx) {
    std::string file;
    if (!TakeFileArgument(ctx, file)) return Usage("plan export kräver en fil");
    return RunOnBase(ctx, {}, [&file] { return Outcome(bf::ExportPlan(file)); });
}

int PlanImport(Context& ctx) {
    std::string chart;
    const bool shipped = ctx.takeOption("--template", chart);
    const bool openingGiven = ctx.takeFlag("--ibalans");
    const bool closing = ctx.takeFlag("--ubalans");
    const bool opening = openingGiven || (shipped && !closing);  // a shipped chart has no balances
    // Cases traced: --template alone gives opening; --template --ubalans gives closing; a file
    // with --ibalans or --ubalans gives that one. A file with neither flag, or with both flags,
    // makes opening equal closing and is a usage error.
    if (opening == closing) return Usage("plan import kräver --ibalans eller --ubalans");
    std::string file;
    if (shipped) {
        // A shipped chart is named by --template, so any further argument is a usage error.
        if (!NoArgsLeft(ctx)) return ExitUsage;
        file = bf::StarterChartFile(chart);
        // An unknown chart name gives an empty file name, and the command fails without opening
        // the base.
        if (file.empty()) return Failed();
    } else if (!TakeFileArgument(ctx, file)) {
        return Usage("plan import kräver en fil eller --template foretag|hushall");
    }
    const bf::ImportBalance mode = opening ? bf::ImportBalance::Opening : bf::ImportBalance::Closing;
    return RunOnBase(ctx, {}, [&] {
        bf::PlanImportResult result;
        // complete is false both for a refused file and for an import that left accounts out; an
        // empty leftOut tells the refused file apart.
        const bool complete = bf::ImportPlan(mode, file, &result);
        // A refused file says why in the message line; nothing was imported.
        if (!complete && result.leftOut.empty()) return Failed();
        // Every comment line of the file, each account left out and the closing
        // line; an import that left accounts out fails, with its accounts and
        // the closing line on standard error too.
        for (const std::string& line : bf::PlanImportReportLines(result)) {
            std::cout << text::AnsiToUtf8(line) << "\n";
            // Lines beginning with ";" are the file's comment lines and go to standard output
            // only; when the import is incomplete, every other line is also written to standard
            // error.
            if (!complete && line.rfind(";", 0) != 0) PrintError(line);
        }
        return complete ? ExitOk : ExitFailed;
    });
}

int VouchersExport(Context& ctx) {
    std::string file;
    if (!TakeFileArgument(ctx, file)) return Usage("vouchers export kräver en fil");
    return RunOnBase(ctx, {}, [&file] { return Outcome(bf::ExportVouchers(file)); });
}

// Namespace-scope objects constructed at static initialisation; each pairs a group and a command
// name with its argument synopsis, a description and the handler.
CommandRegistration postReg{"voucher", "post", "--text TEXT KONTO:SIDA:BELOPP...",
                            "bokför en verifikation (sida +, - eller = för det som balanserar)", &VoucherPost};
CommandRegistration playReg{"voucher", "play", "FIL.ver", "bokför en verifikation från en mall", &VoucherPlay};
CommandRegistration listReg{"voucher", "list", "", "visar verifikationerna", &VoucherList};
CommandRegistration exportPlanReg{"plan", "export", "FIL", "exporterar kontoplanen", &PlanExport};
CommandRegistration importPlanReg{"plan", "import", "FIL --ibalans|--ubalans | --template foretag|hushall",
                                  "importerar en kontoplan med ingående eller utgående saldon som nya ingående, "
                                  "eller en av programmets kontoplaner",
                                  &PlanImport};
CommandRegistration exportVouchersReg{"vouchers", "export", "FIL", "exporterar verifikationerna", &VouchersExport};

}  // namespace

}  // namespace cli::bk
