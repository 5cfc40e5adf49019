// The rebuild of a base: balances and totals recomputed from the opening
// balances and the vouchers, files renumbered without free slots, month
// records kept, and the refusals.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "baseops_support.h"
#include "recordstore/reindex.h"

namespace {

namespace fs = std::filesystem;

struct Figures {
    double in, debet, kredit, ut;
};

class RebuildingABase : public bftest::BasesFixture {
protected:
    void SetUp() override {
        BasesFixture::SetUp();
        AddBase("Firma");
        AddAccount("1020", "Bank", 700);
        AddAccount("1910", "Kassa", 1000);
        AddAccount("2440", "Skuld", -400);
        AddAccount("3010", "Intakt", 0);
        AddAccount("5010", "Hyra", 0);
        // The openings in the totals, as the register books them.
        for (const char* bet : {"1020", "1910", "2440"}) {
            ASSERT_TRUE(FindAccount(bet));
            const double v = bf::Amount(bf::Konto.inSaldo);
            bf::BfInfo.sumAlla += v;
            if (std::string(bet) == "1020") bf::BfInfo.sum1020 += v;
            bf::BfInfo.grpInSaldo[bf::SumGroupOf(bet)] += v;
        }
        ASSERT_TRUE(Post("Sale", {{"3010", '-', "1500"}, {"1020", '+', "1500"}}));
        ASSERT_TRUE(Post("Hyra", {{"5010", '+', "800"}, {"1910", '-', "800"}}));
        ASSERT_TRUE(Post("Betalt", {{"2440", '+', "400"}, {"1020", '-', "150"}, {"1910", '-', "250"}}));
        ASSERT_TRUE(Post("Sale2", {{"3010", '-', "99.95"}, {"1910", '=', ""}}));
    }

    std::map<std::string, Figures> Snapshot() {
        std::map<std::string, Figures> m;
        for (const char* bet : {"1020", "1910", "2440", "3010", "5010"}) {
            EXPECT_TRUE(FindAccount(bet));
            m[bet] = {bf::Amount(bf::Konto.inSaldo), bf::Amount(bf::Konto.debet), bf::Amount(bf::Konto.kredit),
                      bf::Amount(bf::Konto.utSaldo)};
        }
        return m;
    }

    void ExpectSame(const std::map<std::string, Figures>& expected) {
        for (const auto& [bet, f] : expected) {
            SCOPED_TRACE(bet);
            ASSERT_TRUE(FindAccount(bet));
            EXPECT_NEAR(bf::Amount(bf::Konto.inSaldo), f.in, 1e-9);
            EXPECT_NEAR(bf::Amount(bf::Konto.debet), f.debet, 1e-9);
            EXPECT_NEAR(bf::Amount(bf::Konto.kredit), f.kredit, 1e-9);
            EXPECT_NEAR(bf::Amount(bf::Konto.utSaldo), f.ut, 1e-9);
        }
    }

    void ExpectTotals(const bf::TBfInfoRec& expected) {
        EXPECT_NEAR(bf::BfInfo.sumAlla, expected.sumAlla, 1e-9);
        EXPECT_NEAR(bf::BfInfo.sum1020, expected.sum1020, 1e-9);
        for (int g = 0; g < bf::GroupCount; ++g) {
            EXPECT_NEAR(bf::BfInfo.grpInSaldo[g], expected.grpInSaldo[g], 1e-9) << g;
            EXPECT_NEAR(bf::BfInfo.grpRorelse[g], expected.grpRorelse[g], 1e-9) << g;
        }
        EXPECT_EQ(bf::BfInfo.verAntal, expected.verAntal);
    }

    // What a program that stopped before writing the accounts leaves: the
    // vouchers are stored, the accounts and totals know nothing of them.
    void ForgetThePostings() {
        for (const char* bet : {"1020", "1910", "2440", "3010", "5010"}) {
            ASSERT_TRUE(FindAccount(bet));
            bf::Konto.debet = bf::Real48Zero();
            bf::Konto.kredit = bf::Real48Zero();
            bf::Konto.utSaldo = bf::Konto.inSaldo;
            ASSERT_TRUE(bf::KontoPut(bf::KontoState.rec));
        }
        for (int g = 0; g < bf::GroupCount; ++g) {
            bf::BfInfo.grpRorelse[g] = 0;
            bf::BfInfo.grpInSaldo[g] = 12345;  // nonsense the rebuild must not keep
        }
        bf::BfInfo.sumAlla = -1;
        bf::BfInfo.sum1020 = 0;
        bf::BfInfo.verAntal = 1;
    }
};

TEST_F(RebuildingABase, AfterACrashBeforeTheAccountsWereWrittenTheBalancesAreAsIfNothingHadGoneWrong) {
    const auto balances = Snapshot();
    const bf::TBfInfoRec totals = bf::BfInfo;
    ASSERT_NEAR(balances.at("1910").ut, 1000 - 800 - 250 + 99.95, 1e-6);  // Real48 keeps 39 bits
    ForgetThePostings();

    ASSERT_TRUE(bf::RebuildBase()) << text::LastMessage();
    EXPECT_TRUE(bf::BaseOpen);
    EXPECT_EQ(bf::CurrentBase(), 1);
    ExpectSame(balances);
    ExpectTotals(totals);

    // The result is on disk, not only in the buffers.
    bf::CloseBase();
    frame::Env().currentBase = 1;
    ASSERT_TRUE(bf::OpenStoredBase());
    ExpectSame(balances);
    ExpectTotals(totals);
}

TEST_F(RebuildingABase, FreeSlotsAreDroppedAndTheRecordsRenumbered) {
    // Voucher 2 (the rent) freed as if it had never been entered, and one
    // empty account deleted.
    isam::DeleteRec(bf::VerFile, 2);
    ASSERT_TRUE(isam::IsamSucceeded);
    AddAccount("6000", "Tom", 0);
    std::int32_t rec = 0;
    ASSERT_TRUE(bf::KontoDelete(isam::FindRtn, "6000", rec, true));

    ASSERT_TRUE(bf::RebuildBase()) << text::LastMessage();
    EXPECT_EQ(isam::UsedRecs(bf::VerFile), 3);
    EXPECT_EQ(isam::FileLen(bf::VerFile), 4);  // records 1..3, no free slot
    EXPECT_EQ(isam::UsedRecs(bf::KontoFile), 5);
    EXPECT_EQ(isam::FileLen(bf::KontoFile), 6);
    EXPECT_EQ(bf::BfInfo.verAntal, 3);

    // The numbers stored in the vouchers stay as they were.
    std::vector<int> numbers;
    std::int32_t rc = 0;
    bool exists = false, fileEnd = false;
    bf::VerSelect(isam::ClearRtn, "", rc, exists, fileEnd);
    while (!fileEnd) {
        bf::VerSelect(isam::NextRtn, "", rc, exists, fileEnd);
        if (exists) numbers.push_back(bf::Ver.verNr);
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 3, 4}));

    // Without the rent: 5010 holds nothing and 1910 got the 800 back.
    EXPECT_DOUBLE_EQ(Balance("5010"), 0);
    EXPECT_NEAR(Balance("1910"), 1000 - 250 + 99.95, 1e-6);
    EXPECT_FALSE(FindAccount("6000"));

    // The account index is whole again: a walk meets every account in order.
    std::vector<std::string> walked;
    bf::KontoSelect(isam::ClearRtn, "", rc, exists, fileEnd);
    while (!fileEnd) {
        bf::KontoSelect(isam::NextRtn, "", rc, exists, fileEnd);
        if (exists) walked.push_back(bf::Konto.Bet.str());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"1020", "1910", "2440", "3010", "5010"}));
}

TEST_F(RebuildingABase, TheMonthRecordsKeepTheirValues) {
    bf::CloseBase();  // books the month sums
    clock.set(2024, 4, 2);
    frame::Env().currentBase = 1;
    ASSERT_TRUE(bf::OpenStoredBase());
    ASSERT_TRUE(Post("April", {{"5010", '+', "10"}, {"1910", '-', "10"}}));
    bf::CloseBase();
    ASSERT_TRUE(bf::OpenStoredBase());
    const std::string before = bftest::ReadBytes(DataPath("BfSums01.DAT"));

    ASSERT_TRUE(bf::RebuildBase()) << text::LastMessage();
    EXPECT_EQ(isam::UsedRecs(bf::SumsFile), 2);
    for (const char* month : {"2024-03", "2024-04"}) {
        std::int32_t rc = 0;
        bool exists = false, fileEnd = false;
        bf::SumsSelect(isam::FindRtn, month, rc, exists, fileEnd);
        ASSERT_TRUE(exists) << month;
        bf::TGruppRec stored;
        std::memcpy(&stored, before.data() + rc * bf::GruppRecLen, sizeof stored);
        EXPECT_EQ(std::memcmp(&stored, &bf::Sums, sizeof stored), 0) << month;
    }
}

TEST_F(RebuildingABase, ABaseWhoseIndexIsLostCannotBeOpenedButCanBeRebuilt) {
    const auto balances = Snapshot();
    const bf::TBfInfoRec totals = bf::BfInfo;
    bf::CloseBase();
    std::ofstream(DataPath("Konto01.IX"), std::ios::binary | std::ios::trunc);  // an empty index file
    frame::Env().currentBase = 1;
    ASSERT_FALSE(bf::OpenStoredBase());
    ASSERT_EQ(bf::CurrentBase(), 1);

    ASSERT_TRUE(bf::RebuildBase()) << text::LastMessage();
    EXPECT_TRUE(bf::BaseOpen);
    ExpectSame(balances);
    ExpectTotals(totals);
}

TEST_F(RebuildingABase, WithoutAnOpenBaseOrBaseFileNothingIsRebuilt) {
    const std::string konto = bftest::ReadBytes(DataPath("Konto01.DAT"));
    bf::CloseBase();
    bf::SetCurrentBase(0);
    EXPECT_FALSE(bf::RebuildBase());
    EXPECT_EQ(text::LastMessage(), "Kan ej bygga ytterligare index om inte BfBas vald!");
    EXPECT_EQ(settings::CounterDepth(), 0);

    bf::CloseBaseFile();
    EXPECT_FALSE(bf::RebuildBase());
    EXPECT_EQ(text::LastMessage(), "Databas ej vald/ datafiler saknas!");
    EXPECT_EQ(bftest::ReadBytes(DataPath("Konto01.DAT")), konto);
}

TEST_F(RebuildingABase, ARebuildTheStoreRefusesLeavesTheBaseAsItWas) {
    const auto balances = Snapshot();
    const bf::TBfInfoRec totals = bf::BfInfo;
    bf::CloseBase();
    const std::string konto = bftest::ReadBytes(DataPath("Konto01.DAT"));
    // The work file of an interrupted reorganisation is still there.
    std::ofstream(DataPath("Konto01.SAV"), std::ios::binary) << konto;
    frame::Env().currentBase = 1;
    ASSERT_TRUE(bf::OpenStoredBase());

    EXPECT_FALSE(bf::RebuildBase());
    EXPECT_FALSE(text::LastMessage().empty());
    EXPECT_TRUE(bf::BaseOpen);
    ExpectSame(balances);
    ExpectTotals(totals);
    EXPECT_EQ(bftest::ReadBytes(DataPath("Konto01.DAT")), konto);
}

// A rebuild cut off at some point: what the files hold then. The postings
// are forgotten in each, as the accounts are posted again only at the end.
struct CutOff {
    const char* name;
    void (*apply)(const std::string& dataDir);
};

std::string InDir(const std::string& dir, const char* file) { return (fs::path(dir) / file).string(); }

const CutOff kCutOffs[] = {
    // The vouchers marked at the start, before the accounts were reorganised.
    {"VouchersMarked", [](const std::string& d) { ASSERT_TRUE(isam::MarkRebuildUnfinished(InDir(d, "Bf01"), true)); }},
    // The voucher file moved aside as the work file of its reorganisation.
    {"VoucherWorkFile", [](const std::string& d) { fs::rename(InDir(d, "Bf01.DAT"), InDir(d, "Bf01.SAV")); }},
    // The vouchers reorganised, the accounts not yet written back.
    {"AccountsMarked", [](const std::string& d) { ASSERT_TRUE(isam::MarkRebuildUnfinished(InDir(d, "Konto01"), true)); }},
    // The account index thrown away and not yet built again.
    {"AccountIndexMissing",
     [](const std::string& d) {
         ASSERT_TRUE(isam::MarkRebuildUnfinished(InDir(d, "Konto01"), true));
         fs::remove(InDir(d, "Konto01.IX"));
     }},
};

class CutOffRebuild : public RebuildingABase, public ::testing::WithParamInterface<CutOff> {};

TEST_P(CutOffRebuild, IsFinishedWhenTheBaseIsOpened) {
    const auto balances = Snapshot();
    const bf::TBfInfoRec totals = bf::BfInfo;
    ForgetThePostings();
    bf::CloseBase();
    GetParam().apply(bf::DataDirectory());

    frame::Env().currentBase = 1;
    ASSERT_TRUE(bf::OpenStoredBase()) << text::LastMessage();
    ExpectSame(balances);
    ExpectTotals(totals);
    for (const char* block : {"Konto01", "Bf01", "BfSums01"}) {
        EXPECT_FALSE(isam::RebuildUnfinished(DataPath(block).string())) << block;
        EXPECT_FALSE(fs::exists(DataPath(std::string(block) + ".SAV"))) << block;
    }

    // Finished for good: the next opening finds the base as it is.
    bf::CloseBase();
    const std::string konto = bftest::ReadBytes(DataPath("Konto01.DAT"));
    ASSERT_TRUE(bf::OpenStoredBase());
    ExpectSame(balances);
    bf::CloseBase();
    EXPECT_EQ(bftest::ReadBytes(DataPath("Konto01.DAT")), konto);
}

INSTANTIATE_TEST_SUITE_P(Rebuilds, CutOffRebuild, ::testing::ValuesIn(kCutOffs),
                         [](const ::testing::TestParamInfo<CutOff>& info) { return info.param.name; });

// An account addition cut off between its record and its key, and run
// again: the account's record without key goes, the keyed one stays. A
// record without key whose number no account has is kept.
TEST_F(RebuildingABase, DropsAnAccountRecordWithoutKeyThatAKeyedAccountRepeats) {
    const auto balances = Snapshot();
    ASSERT_TRUE(FindAccount("1910"));
    bf::Konto.KTxt = "Gammal";
    std::int32_t r = 0;
    isam::AddRec(bf::KontoFile, r, &bf::Konto);
    ASSERT_TRUE(isam::IsamSucceeded);
    bf::KontoClear();
    bf::Konto.Bet = "7000";
    bf::Konto.KTxt = "Ensam";
    isam::AddRec(bf::KontoFile, r, &bf::Konto);
    ASSERT_TRUE(isam::IsamSucceeded);

    ASSERT_TRUE(bf::RebuildBase()) << text::LastMessage();
    std::vector<std::string> walked;
    std::int32_t rc = 0;
    bool exists = false, fileEnd = false;
    bf::KontoSelect(isam::ClearRtn, "", rc, exists, fileEnd);
    while (!fileEnd) {
        bf::KontoSelect(isam::NextRtn, "", rc, exists, fileEnd);
        if (exists) walked.push_back(bf::Konto.Bet.str() + " " + bf::Konto.KTxt.str());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"1020 Bank", "1910 Kassa", "2440 Skuld", "3010 Intakt", "5010 Hyra",
                                                "7000 Ensam"}));
    ExpectSame(balances);
}

}  // namespace
