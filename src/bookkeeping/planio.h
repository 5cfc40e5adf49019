// Export of the chart of accounts and of the vouchers of the open base to a
// text file, and import of a chart of accounts from such a file into the open
// base, taking either the opening or the closing balances of the file as the
// new opening balances.
//
// File format (".bfr"): Windows-1252 lines ended by CR LF, fields separated
// by ","; lines beginning with ";" are comments. Amounts have two decimals,
// a point and a leading "-" when negative. A plan line is
//   Bet,KTxt,dkCh,Secret,inSaldo,budget,utSaldo
// and a voucher is a line "*ver,number,date,text,rows" followed by one line
// "*nr,row,account,side,amount" per row (row right-aligned in 3).
//
// The import checks the whole file before it changes anything: a line with
// more than 55 fields, without an account number, with an amount that is not
// a number or that cannot be stored refuses the file with a message naming
// the line, and nothing is imported. Empty amount fields read as 0; blank
// lines are skipped.
//
// All three take the file name from the caller (the window layer asks the
// user for it), report through the message line and show their progress in a
// counter owned by the counter main window. They return whether they ran to
// the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bf {

enum class ImportBalance : int {
    Opening = 1,  // "importplan ibalans": the file's opening balances
    Closing = 2,  // "importplan ubalans": the file's closing balances
};

constexpr int MaxImportFields = 55;
constexpr int MaxAccountsBeforeAdd = 253;  // more accounts in use: no further ones are added

// What a plan import did, for the caller to show: the file's comment lines,
// every account line that was left out and why, and the counts.
struct PlanImportResult {
    struct LeftOut {
        std::string bet;     // the account number of the line
        std::string reason;  // Windows-1252, e.g. "Max antal konton uppnått kan ej addera!"
    };
    std::vector<std::string> comments;  // in file order, with their ";"
    std::vector<LeftOut> leftOut;
    int added = 0;
    int changed = 0;
    std::int64_t lines = 0;
};

bool ExportPlan(const std::string& fileName);
bool ExportVouchers(const std::string& fileName);
// Imports the plan. When an account line was left out (the account limit),
// the message line says so and names every such account after the closing
// "Import klar!!" text, and the result is false although every other line
// was imported; `result` (when given) tells the details.
bool ImportPlan(ImportBalance mode, const std::string& fileName, PlanImportResult* result = nullptr);
// The lines that tell a user what an import did: the file's comment lines,
// one line per account left out, and the closing line (also the message
// line's text). Windows-1252.
std::vector<std::string> PlanImportReportLines(const PlanImportResult& result);

// An amount as the export files and templates write it: optional blanks and
// sign, digits with an optional "." and decimals, an optional exponent.
enum class AmountParse { Ok, Empty, NotANumber, TooLarge };
// Empty gives 0. TooLarge: the value cannot be kept as an amount, because a
// Real48 cannot hold it or the exports could not write it (AmountWritable).
AmountParse ParseAmount(const std::string& textIn, double& value);

}  // namespace bf
