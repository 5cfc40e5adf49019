// How the rebuild posts the vouchers again: every row goes to the account its
// number finds first (of two accounts with the same number, the first), rows
// of the same account add up across rows and vouchers, a row naming no
// account is skipped, and a row whose amount the account cannot hold is left
// out while the rows before and after it stand.
#include <cstdint>
#include <string>
#include <vector>

#include "baseops_support.h"

namespace {

struct VoucherRow {
    std::int16_t account;
    char side;
    double amount;
};

// An account as the rebuild must leave it, by record number.
struct Expected {
    std::int32_t rec;
    const char* bet;
    double in, debet, kredit, ut;
};

constexpr double kHuge = 6e27;  // twice this is more than a stored amount may be (the exports could not write it)

class RebuildPosting : public bftest::BasesFixture {
protected:
    void SetUp() override {
        BasesFixture::SetUp();
        AddBase("Firma");
        AddAccount("1910", "Kassa", 100);   // record 1
        AddAccount("1910", "Kassa2", 50);   // record 2: the same number
        AddAccount("3010", "Intakt", 0);    // record 3
        AddAccount("4000", "Inkop", 0);     // record 4
        // Stored as they stand; the rebuild posts them.
        StoreVoucher({{1910, '+', 10}, {3010, '-', 10}});
        StoreVoucher({{1910, '-', 5}, {4000, '+', 5}, {9999, '+', 7}});
        StoreVoucher({{3010, '+', kHuge}, {3010, '+', kHuge}, {4000, '+', 0}});
        StoreVoucher({{1910, '+', 1}, {1910, '+', 2}, {1910, '-', 3}});
    }

    void StoreVoucher(const std::vector<VoucherRow>& rows) {
        bf::VerClear();
        bf::Ver.konto[0] = static_cast<std::int16_t>(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            bf::Ver.konto[i + 1] = rows[i].account;
            bf::Ver.sida[i + 1] = rows[i].side;
            ASSERT_TRUE(bf::SetAmount(bf::Ver.belopp[i + 1], rows[i].amount));
        }
        bf::BfInfo.verAntal += 1;
        std::int32_t rec = 0;
        ASSERT_TRUE(bf::VerAddPut(true, rec));
    }

    void ExpectAccounts() {
        const Expected expected[] = {
            {1, "1910", 100, 13, 8, 105},
            {2, "1910", 50, 0, 0, 50},
            {3, "3010", 0, kHuge, 10, kHuge - 10},
            {4, "4000", 0, 5, 0, 5},
        };
        for (const Expected& e : expected) {
            SCOPED_TRACE("record " + std::to_string(e.rec));
            bf::KontoRec k{};
            isam::GetRec(bf::KontoFile, e.rec, &k);
            ASSERT_TRUE(isam::IsamSucceeded);
            EXPECT_EQ(k.Bet.str(), e.bet);
            EXPECT_DOUBLE_EQ(bf::Amount(k.inSaldo), e.in);
            EXPECT_NEAR(bf::Amount(k.debet), e.debet, e.debet * 1e-11);
            EXPECT_NEAR(bf::Amount(k.kredit), e.kredit, 1e-9);
            EXPECT_NEAR(bf::Amount(k.utSaldo), e.ut, e.ut * 1e-11 + 1e-9);
        }
        // Exact group movements: group 1 holds 1910, group 4 holds 4000.
        EXPECT_NEAR(bf::BfInfo.grpRorelse[1], 10 - 5 + 1 + 2 - 3, 1e-9);
        EXPECT_NEAR(bf::BfInfo.grpRorelse[4], 5, 1e-9);
        EXPECT_NEAR(bf::BfInfo.grpInSaldo[1], 150, 1e-9);
        EXPECT_EQ(bf::BfInfo.verAntal, 4);
    }
};

TEST_F(RebuildPosting, RowsGoToTheFirstAccountOfTheirNumberAndAddUp) {
    ASSERT_TRUE(bf::RebuildBase()) << text::LastMessage();
    ASSERT_TRUE(bf::BaseOpen);
    ExpectAccounts();

    // The balances are in the file, not only in memory.
    bf::CloseBase();
    frame::Env().currentBase = 1;
    ASSERT_TRUE(bf::OpenStoredBase());
    ExpectAccounts();
}

TEST_F(RebuildPosting, ASecondRebuildGivesTheSameBalances) {
    ASSERT_TRUE(bf::RebuildBase()) << text::LastMessage();
    ASSERT_TRUE(bf::RebuildBase()) << text::LastMessage();
    ExpectAccounts();
}

}  // namespace
