// The screen journal and ledger filled into the grid.
#include "reports/ledgerviews.h"

#include "bookkeeping/bfdata.h"
#include "config/glodefs.h"
#include "recordstore/efiler.h"
#include "reports/grid.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace reports {

namespace {

constexpr int MessageLineOnly = 1;
// Every amount cell is formatted this wide.
constexpr int AmountWidth = 10;
constexpr int RowNumberWidth = 3;
constexpr int AccountWidth = 4;
constexpr int VoucherNumberWidth = 3;

std::string Amount(double v) { return text::RealStr(v, AmountWidth); }

// Only these sign characters count as debit or credit in the totals.
bool IsDebit(char sign) { return sign == 'D' || sign == 'd' || sign == '+'; }
bool IsCredit(char sign) { return sign == 'K' || sign == 'k' || sign == '-'; }

// The account number as the key both for the account lookup and for comparing with an account's
// Bet.
std::string AccountKey(int account) { return text::IntStrZero(account, AccountWidth); }

// Sets the message and returns false, so the availability checks can return it directly.
bool Refuse() {
    text::SetLastMessage(NotEnoughDataText);
    text::MsgCode(MessageLineOnly);
    return false;
}

// A missing file and a file with no used records both count as no data.
bool HasRecords(isam::TIsamFileBlock* file) { return file != nullptr && isam::UsedRecs(file) > 0; }

// The amount of a voucher row in its column: a credit row leaves the debit
// cell empty; the amount ends the row.
void AmountCells(char sign, double amount) {
    // Any sign that is not credit puts the amount in the debet column.
    if (IsCredit(sign)) gridcell("");
    gridcellln(Amount(amount));
}

}  // namespace

// The last cuts.size() pieces each carry a cut: after such a piece is appended, the whole string
// is cut to that length. E.g. pieces {"abc", "de"} and cuts {4}: "abc" stays, "abcde" becomes
// "abcd". With more cuts than pieces the extra cuts are unused.
std::string JoinCut(const std::vector<std::string>& pieces, const std::vector<std::size_t>& cuts) {
    std::string s;
    const std::size_t uncut = pieces.size() > cuts.size() ? pieces.size() - cuts.size() : 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        s += pieces[i];
        if (i >= uncut && s.size() > cuts[i - uncut]) s.resize(cuts[i - uncut]);
    }
    return s;
}

bool GrundbokViewAvailable() { return HasRecords(bf::VerFile) ? true : Refuse(); }

bool HuvudbokViewAvailable() { return HasRecords(bf::KontoFile) && HasRecords(bf::VerFile) ? true : Refuse(); }

// Each cut caps the caption's running length after its piece, so a long name stops at 48
// characters and the later pieces follow from there.
std::string GrundbokCaption() {
    const bf::TVerRec& v = bf::Ver;
    return JoinCut({frame::ProgramId, ": ", "grundbok: ", bf::BfInfo.namn.str(), ": verifikation ",
                    text::IntStr(v.verNr, VoucherNumberWidth), " ", v.datum.str(), " ", v.verText.str()},
                   {12, 22, 48, 63, 95, 96, 106, 107, 132});
}

std::string HuvudbokCaption() {
    const bf::KontoRec& k = bf::Konto;
    return JoinCut({frame::ProgramId, ": ", "huvudbok: ", bf::BfInfo.namn.str(), ": ", k.Bet.str(), " ", k.KTxt.str()},
                   {12, 22, 48, 50, 54, 55, 63});
}

bool GrundbokGrid(void* owner) {
    // The account lookups below replace the account buffer; the voucher stays.
    const bf::TVerRec voucher = bf::Ver;
    if (!gridopen(owner, GrundbokCaption())) return false;
    // Five headings; the last one ends the heading row.
    for (const char* heading : {"rad", "konto", "text", "debet"}) gridcell(heading);
    gridcellln("kredit");
    double debit = 0, credit = 0;
    // Voucher rows are numbered from 1 up to RowCount.
    for (int k = 1; k <= bf::RowCount(voucher); ++k) {
        const double amount = bf::Amount(voucher.belopp[k]);
        const char sign = voucher.sida[k];
        gridcell(text::IntStr(k, RowNumberWidth));
        gridcell(text::IntStr(voucher.konto[k], AccountWidth));
        std::int32_t rc = 0;
        bool found = false, end = false;
        // An account that is not found leaves an empty text cell.
        bf::KontoSelect(isam::FindRtn, AccountKey(voucher.konto[k]), rc, found, end);
        gridcell(found ? bf::Konto.KTxt.str() : std::string());
        AmountCells(sign, amount);
        if (IsDebit(sign)) debit += amount;
        if (IsCredit(sign)) credit += amount;
    }
    // Three empty cells put the totals under the debet and kredit headings.
    for (int i = 0; i < 3; ++i) gridcell("");
    gridcell(Amount(debit));
    gridcellln(Amount(credit));
    gridshow();
    return true;
}

bool HuvudbokGrid(void* owner) {
    // The account is copied before the voucher loop and is what the summary lines show.
    const bf::KontoRec account = bf::Konto;
    const std::string bet = account.Bet.str();
    if (!gridopen(owner, HuvudbokCaption())) return false;
    for (const char* heading : {"ver", "datum", "text", "debet"}) gridcell(heading);
    gridcellln("kredit");
    // Walks record numbers downward from FileLen - 1 to 1; record 0 is never read, and numbers
    // with no record are skipped.
    for (std::int32_t r = isam::FileLen(bf::VerFile) - 1; r >= 1; --r) {
        std::int32_t rc = r;
        bool exists = false, end = false;
        bf::VerSelect(isam::RcRtn, "", rc, exists, end);
        if (!exists) continue;
        const bf::TVerRec& v = bf::Ver;
        for (int k = 1; k <= bf::RowCount(v); ++k) {
            // Matches by comparing the padded account key with the account's Bet text.
            if (AccountKey(v.konto[k]) != bet) continue;
            gridcell(text::IntStr(v.verNr, VoucherNumberWidth));
            gridcell(v.datum.str());
            gridcell(v.verText.str());
            AmountCells(v.sida[k], bf::Amount(v.belopp[k]));
        }
    }
    gridcellln("");
    // Two empty cells and the label in the text column put the amounts under debet, and the second
    // turnover amount under kredit.
    auto summary = [](const char* label) {
        gridcell("");
        gridcell("");
        gridcell(label);
    };
    // The literal is split so the escape ends at its two hex digits; otherwise the following 'e'
    // and 'd' would be read as part of it.
    summary("Ing\xE5" "ende balans:");
    gridcellln(Amount(bf::Amount(account.inSaldo)));
    summary("Omslutning:");
    gridcell(Amount(bf::Amount(account.debet)));
    gridcellln(Amount(bf::Amount(account.kredit)));
    summary("Utg\xE5" "ende balans:");
    gridcellln(Amount(bf::Amount(account.utSaldo)));
    summary("Budget:");
    gridcellln(Amount(bf::Amount(account.budget)));
    gridshow();
    return true;
}

}  // namespace reports
