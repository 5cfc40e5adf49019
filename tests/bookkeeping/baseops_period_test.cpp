// The period reset, the initialisation of the base file, and creating a base
// or changing its information without the dialog.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "baseops_support.h"
#include "config/glodefs.h"

namespace {

namespace fs = std::filesystem;
using bftest::Ansi;

// ---- reset ---------------------------------------------------------------------------

class PeriodReset : public bftest::BasesFixture {
protected:
    // Six accounts and three vouchers: 1200 from 3010 to 1910, 300 from 2910 to 1020, and 50 from
    // 2890 to 2900. Closing balances are 1020 at 800, 1910 at 2200, 2890 at -250, 2900 at 50, 2910
    // at -600 and 3010 at -1200.
    void SetUp() override {
        BasesFixture::SetUp();
        AddBase("Firma");
        AddAccount("1020", "Bank", 500);
        AddAccount("1910", "Kassa", 1000);
        AddAccount("2890", "Skuld", -200);
        AddAccount("2900", "Upplupet", 0);
        AddAccount("2910", "Avsatt", -300);
        AddAccount("3010", "Intakt", 0);
        ASSERT_TRUE(Post("Sale", {{"3010", '-', "1200"}, {"1910", '+', "1200"}}));
        ASSERT_TRUE(Post("Bank", {{"2910", '-', "300"}, {"1020", '+', "300"}}));
        ASSERT_TRUE(Post("Flytt", {{"2900", '+', "50"}, {"2890", '-', "50"}}));
        ASSERT_EQ(bf::BfInfo.verAntal, 3);
    }

    // Records in use in the voucher file of the open base.
    int VouchersInUse() { return isam::UsedRecs(bf::VerFile); }
};

// After a reset, each account below 2900 opens with its closing balance and has no movement, while
// the accounts from 2900 up start at 0. The base totals are rebuilt from the new openings: group 1
// holds 1020 and 1910 (3000) and group 2 holds only 2890 (-250).
TEST_F(PeriodReset, ClosingBalancesBecomeOpeningBalancesExceptFrom2900Upwards) {
    ASSERT_EQ(bf::ResetBase(), bf::BaseOpResult::Done);
    EXPECT_EQ(presenter.boxes.at(0).text, "Alla verifikationer kommer att raderas OK!");

    struct Expected {
        const char* bet;
        double opening;
    };
    // Result accounts (3010 and up) start from 0 like the accounts from 2900.
    const Expected table[] = {{"1020", 800}, {"1910", 2200}, {"2890", -250},
                              {"2900", 0},   {"2910", 0},    {"3010", 0}};
    for (const Expected& e : table) {
        SCOPED_TRACE(e.bet);
        ASSERT_TRUE(FindAccount(e.bet));
        EXPECT_DOUBLE_EQ(bf::Amount(bf::Konto.inSaldo), e.opening);
        EXPECT_DOUBLE_EQ(bf::Amount(bf::Konto.utSaldo), e.opening);
        EXPECT_DOUBLE_EQ(bf::Amount(bf::Konto.debet), 0);
        EXPECT_DOUBLE_EQ(bf::Amount(bf::Konto.kredit), 0);
    }
    // 2750 is 800 + 2200 - 250; 2900 and 2910 add nothing because they were reset to 0.
    EXPECT_DOUBLE_EQ(bf::BfInfo.sumAlla, 800 + 2200 - 250);
    EXPECT_DOUBLE_EQ(bf::BfInfo.sum1020, 800);
    EXPECT_DOUBLE_EQ(bf::BfInfo.grpInSaldo[1], 3000);
    EXPECT_DOUBLE_EQ(bf::BfInfo.grpInSaldo[2], -250);
    EXPECT_DOUBLE_EQ(bf::BfInfo.grpInSaldo[3], 0);
    for (int g = 0; g < bf::GroupCount; ++g) EXPECT_DOUBLE_EQ(bf::BfInfo.grpRorelse[g], 0) << g;
}

// After a reset the voucher file is empty and the count is 0. The first new voucher is number 1
// and posts on the carried balance: 2200 - 100 = 2100.
TEST_F(PeriodReset, TheVoucherFileIsEmptyAndTheNextVoucherIsNumberOne) {
    ASSERT_EQ(bf::ResetBase(), bf::BaseOpResult::Done);
    EXPECT_EQ(VouchersInUse(), 0);
    EXPECT_EQ(bf::BfInfo.verAntal, 0);
    EXPECT_EQ(bf::Ver.verNr, 1);
    ASSERT_TRUE(Post("Ny period", {{"1910", '-', "100"}, {"3010", '+', "100"}}));
    EXPECT_EQ(bf::Ver.verNr, 1);
    EXPECT_EQ(VouchersInUse(), 1);
    EXPECT_DOUBLE_EQ(Balance("1910"), 2100);
}

// The reset is on disk: closing both files and reopening base 1 through the stored number gives
// the same count and total, and an empty voucher file.
TEST_F(PeriodReset, TheResetSurvivesClosingAndOpeningTheBase) {
    ASSERT_EQ(bf::ResetBase(), bf::BaseOpResult::Done);
    bf::CloseBase();
    bf::CloseBaseFile();
    ASSERT_TRUE(bf::OpenBaseFile());
    frame::Env().currentBase = 1;
    ASSERT_TRUE(bf::OpenStoredBase());
    EXPECT_EQ(bf::BfInfo.verAntal, 0);
    EXPECT_DOUBLE_EQ(bf::BfInfo.sumAlla, 2750);
    EXPECT_DOUBLE_EQ(Balance("2910"), 0);
    EXPECT_EQ(VouchersInUse(), 0);
}

// Declining leaves the record in memory byte-identical (memcmp over the whole struct), keeps all
// three vouchers, and keeps 1910's opening of 1000 and its balance of 2200.
TEST_F(PeriodReset, AnsweringNoChangesNothing) {
    presenter.questionAnswer = platform::BoxNo;
    const bf::TBfInfoRec before = bf::BfInfo;
    EXPECT_EQ(bf::ResetBase(), bf::BaseOpResult::Declined);
    EXPECT_EQ(VouchersInUse(), 3);
    EXPECT_EQ(std::memcmp(&before, &bf::BfInfo, sizeof before), 0);
    EXPECT_DOUBLE_EQ(Balance("1910"), 2200);
    ASSERT_TRUE(FindAccount("1910"));
    EXPECT_DOUBLE_EQ(bf::Amount(bf::Konto.inSaldo), 1000);
}

// Without an open base the reset fails with the message before any question is shown.
TEST_F(PeriodReset, WithoutAnOpenBaseNothingIsAsked) {
    bf::CloseBase();
    EXPECT_EQ(bf::ResetBase(), bf::BaseOpResult::Failed);
    EXPECT_EQ(presenter.questions(), 0);
    EXPECT_EQ(text::LastMessage(), "Databas ej vald/ datafiler saknas!");
}

// ---- initialisation ----------------------------------------------------------------------

enum class Before { NoFile, EmptyFile, WithBases, DamagedFile };

// answer is given to the question if one is asked; asks and openAfter are the expected outcomes.
struct InitCase {
    const char* name;
    Before before;
    int answer;
    bool asks;
    bool openAfter;
};

// A store without bases, where the recording presenter answers yes unless a case sets another
// answer.
class InitialisingTheBaseFile : public bftest::StoreFixture, public ::testing::WithParamInterface<InitCase> {
protected:
    testfakes::RecordingPresenter presenter{platform::BoxYes};
    // Members are built in declaration order, so presenter exists before guard takes its address
    // and is destroyed after guard.
    platform::ScopedService<platform::MessagePresenter> guard{platform::services().presenter, &presenter};
};

// The question is asked only when bases could be lost, that is, when the file holds bases or does
// not open. With no file or an empty one, the file is made without asking.
TEST_P(InitialisingTheBaseFile, AsksWhenBasesMayBeLost) {
    const InitCase& c = GetParam();
    const fs::path dat = fs::path(dir.str()) / "BfTulo.DAT";
    if (c.before != Before::NoFile) MakeBaseFile();
    if (c.before == Before::WithBases) MakeBase("Finns");
    if (c.before == Before::DamagedFile) {
        bf::CloseBaseFile();
        // Appending three bytes makes the base file fail to open; the initialisation then asks
        // before replacing it.
        std::ofstream(dat, std::ios::app | std::ios::binary) << "xyz";
        EXPECT_FALSE(bf::OpenBaseFile());
    }
    // Boxes left over from making bases are cleared so that only the initialisation's question is
    // counted.
    presenter.boxes.clear();
    presenter.questionAnswer = c.answer;
    // 0 when there is no file; used to show that a declined initialisation leaves the file as it
    // was.
    const auto sizeBefore = fs::exists(dat) ? fs::file_size(dat) : 0;

    const bf::BaseOpResult result = bf::InitBaseFile();

    EXPECT_EQ(presenter.questions(), c.asks ? 1 : 0);
    if (c.asks) {
        EXPECT_EQ(presenter.boxes.at(0).text, "Befintliga datafiler kommer att förstöras OK?");
    }
    EXPECT_EQ(bf::BaseFileOpen, c.openAfter);
    EXPECT_EQ(result, c.openAfter ? bf::BaseOpResult::Done : bf::BaseOpResult::Declined);
    if (c.openAfter) {
        // On success the base file is open and empty, and no base is open.
        EXPECT_EQ(bf::InfoUsedRecs, 0);
        EXPECT_FALSE(bf::BaseOpen);
    } else {
        EXPECT_EQ(fs::file_size(dat), sizeBefore);  // left as it was
    }
    // The files of old bases stay until a new base of that number replaces them.
    if (c.before == Before::WithBases) {
        EXPECT_TRUE(fs::exists(fs::path(dir.str()) / "Konto01.DAT"));
    }
}

// With no file or an empty file, the BoxNo answer is never used, because no question is asked and
// the file is made.
INSTANTIATE_TEST_SUITE_P(
    Cases, InitialisingTheBaseFile,
    ::testing::Values(InitCase{"NoFile", Before::NoFile, platform::BoxNo, false, true},
                      InitCase{"EmptyFile", Before::EmptyFile, platform::BoxNo, false, true},
                      InitCase{"BasesYes", Before::WithBases, platform::BoxYes, true, true},
                      InitCase{"BasesNo", Before::WithBases, platform::BoxNo, true, false},
                      InitCase{"DamagedNo", Before::DamagedFile, platform::BoxNo, true, false},
                      InitCase{"DamagedYes", Before::DamagedFile, platform::BoxYes, true, true}),
    [](const ::testing::TestParamInfo<InitCase>& info) { return std::string(info.param.name); });

// ---- new base and changed information ------------------------------------------------------

class NewAndChangedBases : public bftest::BasesFixture {
protected:
    // A name and a whole-year period; the groups are left unset.
    bf::BaseInfoInput Input(const std::string& name) {
        bf::BaseInfoInput in;
        in.name = name;
        in.from = "2024-01-01";
        in.to = "2024-12-31";
        return in;
    }
    // Reads record n of the base file and expects the read to succeed.
    bf::TBfInfoRec Record(int n) {
        bf::TBfInfoRec rec;
        isam::GetRec(bf::InfoFile, n, &rec);
        EXPECT_TRUE(isam::IsamSucceeded);
        return rec;
    }
};

// The new base takes the next free number, 4, and opens. Groups 1 to 8 get the defaults
// g*1000..g*1000+999, e.g. "3000..3999" for group 3, and the three data files start empty.
TEST_F(NewAndChangedBases, ANewBaseGetsTheNextNumberTheDefaultGroupsAndEmptyFiles) {
    MakeBases({"Ett", "Tv\xE5", "Tre"});
    ASSERT_TRUE(bf::NewBase(Input("Fyra")));
    EXPECT_EQ(bf::CurrentBase(), 4);
    EXPECT_TRUE(bf::BaseOpen);
    EXPECT_EQ(frame::Env().currentBase, 4);
    const bf::TBfInfoRec rec = Record(4);
    EXPECT_EQ(rec.bfNr.str(), "04");
    EXPECT_EQ(rec.namn.str(), "Fyra");
    EXPECT_EQ(rec.fromDatum.str(), "2024-01-01");
    EXPECT_EQ(rec.tomDatum.str(), "2024-12-31");
    for (int g = 1; g <= 8; ++g)
        EXPECT_EQ(rec.grpDef[g].str(), std::to_string(g * 1000) + ".." + std::to_string(g * 1000 + 999));
    EXPECT_EQ(isam::UsedRecs(bf::KontoFile), 0);
    EXPECT_EQ(isam::UsedRecs(bf::VerFile), 0);
    EXPECT_EQ(isam::UsedRecs(bf::SumsFile), 0);
}

// The place freed by deleting base 2 is taken before number 4.
TEST_F(NewAndChangedBases, ANewBaseTakesTheNumberOfADeletedOne) {
    MakeBases({"Ett", "Tv\xE5", "Tre"});
    ASSERT_EQ(bf::DeleteBase(2), bf::BaseOpResult::Done);
    ASSERT_TRUE(bf::NewBase(Input("Igen")));
    EXPECT_EQ(bf::CurrentBase(), 2);
    EXPECT_EQ(Record(2).namn.str(), "Igen");
}

// Making a new base first writes the open base's record to the base file, including a total and a
// group changed only in memory.
TEST_F(NewAndChangedBases, ANewBaseLeavesTheRecordOfTheOpenBaseAsItWas) {
    AddBase("Gammal");
    AddAccount("1910", "Kassa", 0);
    ASSERT_TRUE(Post("Rad", {{"1910", '+', "75"}, {"1910", '-', "75"}}));
    bf::BfInfo.sumAlla = 123.5;  // in memory only, written at close
    bf::BfInfo.grpDef[3] = std::string("3010,3020");

    ASSERT_TRUE(bf::NewBase(Input("Ny")));
    const bf::TBfInfoRec old = Record(1);
    EXPECT_EQ(old.namn.str(), "Gammal");
    EXPECT_EQ(old.bfNr.str(), "01");
    EXPECT_DOUBLE_EQ(old.sumAlla, 123.5);
    EXPECT_EQ(old.verAntal, 1);
    EXPECT_EQ(old.grpDef[3].str(), "3010,3020");
}

// With eight bases no new base is made, and base 8 stays open.
TEST_F(NewAndChangedBases, ANinthBaseIsRefusedAndTheOpenBaseStaysOpen) {
    MakeBases({"1", "2", "3", "4", "5", "6", "7", "8"});
    EXPECT_FALSE(bf::NewBase(Input("Nio")));
    EXPECT_EQ(text::LastMessage(), Ansi("Max antal bokföringar uppnått!"));
    EXPECT_TRUE(bf::BaseOpen);
    EXPECT_EQ(bf::CurrentBase(), 8);
    EXPECT_EQ(bf::InfoUsedRecs, 8);
}

// Changing the information writes the end date and group 3 into the record. The name, group 2 and
// the voucher count stay, and the account and voucher files keep their bytes.
TEST_F(NewAndChangedBases, ChangingTheEndDateChangesOnlyTheInformationRecord) {
    AddBase("Firma");
    AddAccount("1910", "Kassa", 0);
    AddAccount("3010", "Intakt", 0);
    ASSERT_TRUE(Post("Rad", {{"1910", '+', "75"}, {"3010", '-', "75"}}));
    const std::string kontoBefore = bftest::ReadBytes(DataPath("Konto01.DAT"));
    const std::string verBefore = bftest::ReadBytes(DataPath("Bf01.DAT"));

    bf::BaseInfoInput change;
    change.to = "2025-06-30";
    change.groups[3] = "3010";
    ASSERT_TRUE(bf::ChangeBaseInfo(change));
    const bf::TBfInfoRec rec = Record(1);
    EXPECT_EQ(rec.tomDatum.str(), "2025-06-30");
    EXPECT_EQ(rec.fromDatum.str(), "");
    EXPECT_EQ(rec.namn.str(), "Firma");
    EXPECT_EQ(rec.grpDef[3].str(), "3010");
    EXPECT_EQ(rec.grpDef[2].str(), "2000..2999");
    EXPECT_EQ(rec.verAntal, 1);
    EXPECT_TRUE(bf::BaseOpen);
    EXPECT_EQ(bftest::ReadBytes(DataPath("Konto01.DAT")), kontoBefore);
    EXPECT_EQ(bftest::ReadBytes(DataPath("Bf01.DAT")), verBefore);
}

// With the base file closed both calls fail with the message, and no data file of base 1 is
// created.
TEST_F(NewAndChangedBases, WithoutABaseFileNothingIsCreated) {
    bf::CloseBaseFile();
    EXPECT_FALSE(bf::NewBase(Input("Ingen")));
    EXPECT_FALSE(bf::ChangeBaseInfo(Input("Ingen")));
    EXPECT_EQ(text::LastMessage(), "Databas ej vald/ datafiler saknas!");
    EXPECT_FALSE(fs::exists(DataPath("Konto01.DAT")));
}

}  // namespace
