// The screen journal and ledger filled into the grid from a real base: the
// heading rows, amounts in their columns, a missing account, a sign that
// belongs to neither side, the sums, the ledger from the newest voucher
// down with its four summary rows, the captions, and the refusal of an
// empty base.
#include "reports/ledgerviews.h"

#include <gtest/gtest.h>

#include "bookkeeping/bftestsupport.h"
#include "reports/grid.h"
#include "reports_testsupport.h"
#include "text/messages.h"

namespace {

using reportstest::Bare;

struct RowSpec {
    int account;
    char sign;
    double amount;
};

class LedgerViews : public bftest::BaseFixture {
protected:
    // Rebuilds the shared bf::Ver record from scratch and stores it with VerAddPut. Rows go into
    // slots 1..n and slot 0 of konto gets the row count. The ASSERTs inside this void helper only
    // leave the helper, so the test body goes on after a failed amount or store.
    void AddVoucher(int number, const char* date, const char* text, std::initializer_list<RowSpec> rows) {
        // Clearing first keeps rows, text or amounts from the previous voucher out of this one.
        bf::VerClear();
        bf::Ver.verNr = static_cast<std::int16_t>(number);
        bf::Ver.datum = date;
        bf::Ver.verText = text;
        int k = 0;
        for (const RowSpec& r : rows) {
            // The counter is raised before it is used, so the first row lands in slot 1 and slot 0
            // stays free for the count.
            ++k;
            bf::Ver.konto[k] = static_cast<std::int16_t>(r.account);
            bf::Ver.sida[k] = r.sign;
            ASSERT_TRUE(bf::SetAmount(bf::Ver.belopp[k], r.amount));
        }
        // With the four rows of the journal test, slot 0 holds 4.
        bf::Ver.konto[0] = static_cast<std::int16_t>(k);
        std::int32_t rec = 0;
        // rec is passed by reference and is not read afterwards.
        ASSERT_TRUE(bf::VerAddPut(true, rec));
    }

    // The grid the view handed over, as bare texts by row.
    std::vector<std::vector<std::string>> Shown(std::shared_ptr<reports::GridModel>& grid) {
        // grid is handed back to the caller, so a test can still check the caption and the padded
        // cells.
        grid = reports::TakeShownGrid();
        std::vector<std::vector<std::string>> rows;
        // A missing grid yields no rows, so the comparison fails instead of the loop dereferencing
        // null; callers then ASSERT on grid.
        if (!grid) return rows;
        for (int r = 0; r < grid->rowCount(); ++r) {
            rows.emplace_back();
            // cell takes the column first. The cells are stored padded (see "     100.50   "
            // below), so rows are compared in their bare form.
            for (int c = 0; c < grid->columnCount(); ++c) rows.back().push_back(Bare(grid->cell(c, r)));
        }
        return rows;
    }

    using Rows = std::vector<std::vector<std::string>>;
};

// A base with no vouchers is refused with a message. Accounts alone are still not enough for the
// ledger, but one voucher makes both views available.
TEST_F(LedgerViews, AnEmptyBaseHasNothingToShow) {
    EXPECT_FALSE(reports::GrundbokViewAvailable());
    // The literal is split because a hex escape takes every hex digit after it, and "c" would
    // otherwise become part of \xE4.
    EXPECT_EQ(text::LastMessage(), "Ej tillr\xE4" "ckliga data!");
    AddAccount("1020", "Kassa");
    EXPECT_FALSE(reports::HuvudbokViewAvailable()) << "accounts without vouchers";
    AddVoucher(1, "2024-03-15", "a", {{1020, '+', 1}});
    EXPECT_TRUE(reports::GrundbokViewAvailable());
    EXPECT_TRUE(reports::HuvudbokViewAvailable());
}

TEST_F(LedgerViews, TheJournalOfOneVoucherPutsEachAmountInItsColumnAndSumsOnlyDebitAndCredit) {
    AddAccount("1020", "Kassa");
    AddAccount("3010", bftest::Ansi("Lön"));
    // 'D', 'k', '+' and 'X' are all tried. Row 3 uses account 9999, which was never added, and the
    // sign 'X'. The debit sum is 100.50 + 2.00 = 102.50, so the 3.00 on that row is left out of
    // it.
    AddVoucher(7, "2024-03-15", bftest::Ansi("Lön mars").c_str(), {{1020, 'D', 100.5}, {3010, 'k', 100.5}, {9999, 'X', 3}, {1020, '+', 2}});
    std::shared_ptr<reports::GridModel> grid;
    ASSERT_TRUE(reports::GrundbokGrid(nullptr));
    const Rows rows = Shown(grid);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->caption(), "BFTULOW64: grundbok: Testbas: verifikation   7 2024-03-15 L\xF6n mars");
    // Six columns with the last one empty, then the sum row, then an empty row.
    const Rows expected = {
        {"rad", "konto", "text", "debet", "kredit", ""},
        {"1", "1020", "Kassa", "100.50", "", ""},
        {"2", "3010", bftest::Ansi("Lön"), "", "100.50", ""},
        {"3", "9999", "", "3.00", "", ""},  // no such account, a sign of neither side: in neither sum
        {"4", "1020", "Kassa", "2.00", "", ""},
        {"", "", "", "102.50", "100.50", ""},
        {"", "", "", "", "", ""},
    };
    EXPECT_EQ(rows, expected);
    // The amount is right-aligned in a 10-character field and followed by three spaces.
    EXPECT_EQ(grid->cell(3, 1), "     100.50   ") << "amounts in 10 characters";
}

TEST_F(LedgerViews, TheLedgerListsTheAccountsRowsFromTheNewestVoucherDownThenItsBalances) {
    // The third argument is the opening balance that the "Ingående balans" row shows as 500.00.
    AddAccount("1020", "Kassa", 500);
    AddAccount("5010", "Hyra");
    AddVoucher(1, "2024-01-02", "Hyra jan", {{5010, '+', 300}, {1020, '-', 300}});
    AddVoucher(2, "2024-02-02", bftest::Ansi("Insättning").c_str(), {{1020, '+', 50}, {1020, '+', 25}, {5010, '-', 75}});
    // Voucher 3 touches only 5010, so none of its rows appear in the 1020 ledger.
    AddVoucher(3, "2024-03-02", "Annat", {{5010, '+', 1}, {5010, '-', 1}});
    // FindAccount makes 1020 the current bf::Konto. The figures set next are the ones the four
    // summary rows are expected to show.
    ASSERT_TRUE(FindAccount("1020"));
    ASSERT_TRUE(bf::SetAmount(bf::Konto.debet, 75));
    ASSERT_TRUE(bf::SetAmount(bf::Konto.kredit, -300));
    ASSERT_TRUE(bf::SetAmount(bf::Konto.utSaldo, 275));
    ASSERT_TRUE(bf::SetAmount(bf::Konto.budget, 1000));
    std::shared_ptr<reports::GridModel> grid;
    ASSERT_TRUE(reports::HuvudbokGrid(nullptr));
    const Rows rows = Shown(grid);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->caption(), "BFTULOW64: huvudbok: Testbas: 1020 Kassa");
    // Voucher 2's two rows come before voucher 1's, newest voucher first, and within a voucher the
    // rows keep their order.
    const Rows expected = {
        {"ver", "datum", "text", "debet", "kredit", ""},
        {"2", "2024-02-02", "Ins\xE4ttning", "50.00", "", ""},
        {"2", "2024-02-02", "Ins\xE4ttning", "25.00", "", ""},
        {"1", "2024-01-02", "Hyra jan", "", "300.00", ""},
        {"", "", "", "", "", ""},
        {"", "", "Ing\xE5" "ende balans:", "500.00", "", ""},
        {"", "", "Omslutning:", "75.00", "-   300.00", ""},  // the minus sign at the left edge of the field
        {"", "", "Utg\xE5" "ende balans:", "275.00", "", ""},
        {"", "", "Budget:", "1000.00", "", ""},
        {"", "", "", "", "", ""},
    };
    EXPECT_EQ(rows, expected);
}

// A 26-character base name and a 25-character text both appear whole. The ledger caption reads Bet
// and KTxt straight from bf::Konto, with no account stored in the base.
TEST_F(LedgerViews, CaptionsAreCutPieceByPiece) {
    bf::BfInfo.namn = std::string(26, 'N');
    bf::Ver.verNr = 123;
    bf::Ver.datum = "2024-12-31";
    bf::Ver.verText = std::string(25, 'T');
    const std::string g = reports::GrundbokCaption();
    EXPECT_EQ(g, "BFTULOW64: grundbok: " + std::string(26, 'N') + ": verifikation 123 2024-12-31 " + std::string(25, 'T'));
    bf::Konto.Bet = "1020";
    bf::Konto.KTxt = "Kassa123";
    EXPECT_EQ(reports::HuvudbokCaption(), "BFTULOW64: huvudbok: " + std::string(26, 'N') + ": 1020 Kassa123");
}

}  // namespace
