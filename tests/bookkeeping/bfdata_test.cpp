// The record-access layer on real files in a temporary data directory:
// opening the base file, creating a base, the select walks, writing and
// deleting accounts, the month records written at close, and the code-page
// fix after a read.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bookkeeping/bfdata.h"
#include "bftestsupport.h"
#include "text/messages.h"

namespace {

using bf::Amount;
using bftest::Ansi;

class BaseFile : public bftest::StoreFixture {};

TEST_F(BaseFile, AMissingBaseFileLeavesTheProgramWithoutFiles) {
    // With no base file in the data directory the open fails, and the record count of the base
    // information stays at zero because nothing was read.
    EXPECT_FALSE(bf::OpenBaseFile());
    EXPECT_FALSE(bf::BaseFileOpen);
    EXPECT_EQ(bf::InfoFileLen, 0);
    EXPECT_EQ(text::LastMessage(), "Datafiler saknas/ ej i aktuellt bibliotek");
}

// Three bytes appended to the data file make its size disagree with the record layout. The open
// refuses it with exactly one message box, and the unchanged size shows the file was neither
// truncated nor rewritten.
TEST_F(BaseFile, ABaseFileOfTheWrongSizeIsRefusedAndLeftAsItWas) {
    MakeBaseFile();
    bf::CloseBaseFile();
    const std::string dat = bf::DataFileName(bf::BaseFileStem) + ".DAT";
    std::ofstream(dat, std::ios::app | std::ios::binary) << "xyz";
    const auto size = std::filesystem::file_size(dat);

    // The presenter is installed only for this test so the refusal box is recorded, because this
    // fixture has none of its own.
    testfakes::RecordingPresenter presenter;
    platform::ScopedService<platform::MessagePresenter> guard(platform::services().presenter, &presenter);
    EXPECT_FALSE(bf::OpenBaseFile());
    EXPECT_FALSE(bf::BaseFileOpen);
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].text, "versionskonflikt: datafilerna ej för denna version eller skadade!");
    EXPECT_EQ(std::filesystem::file_size(dat), size);
}

// The first base gets number 1, stored as the two-character "01". That number names its three file
// blocks Konto01, Bf01 and BfSums01, so they must exist as .DAT files once MakeBase returns.
TEST_F(BaseFile, ANewBaseGetsItsNumberAndItsThreeFileBlocks) {
    MakeBaseFile();
    EXPECT_EQ(text::LastMessage(), Ansi("Filerna öppna...."));
    const int k = MakeBase("Hemma");
    EXPECT_EQ(k, 1);
    EXPECT_EQ(bf::CurrentBase(), 1);
    EXPECT_EQ(bf::BfInfo.bfNr.str(), "01");
    EXPECT_EQ(frame::Env().currentBase, 1);
    for (const char* stem : {"Konto01", "Bf01", "BfSums01"})
        EXPECT_TRUE(std::filesystem::exists(dir.str() + "/" + stem + ".DAT")) << stem;
    EXPECT_EQ(bf::InfoUsedRecs, 1);

    bf::CloseBaseFile();  // closes the base first, then the file
    EXPECT_FALSE(bf::BaseOpen);
    EXPECT_EQ(text::LastMessage(), Ansi("Filerna stängda.."));
}

// Bases 1 to 3 are made and record 2 is freed. The NextRtn walk then reports the freed slot with
// exst false but fileEnd false, and only the step past record 3 sets fileEnd.
TEST_F(BaseFile, InfoSelectWalksTheBasesAndSkipsAFreedOne) {
    MakeBaseFile();
    for (const char* name : {"Ett", "Tva", "Tre"}) {
        MakeBase(name);
        bf::CloseBase();
    }
    isam::DeleteRec(bf::InfoFile, 2);
    ASSERT_TRUE(isam::IsamSucceeded);

    struct Step {
        std::int32_t rc;
        bool exst;
        bool fileEnd;
        const char* name;
    };
    const Step expected[] = {{1, true, false, "Ett"}, {2, false, false, ""}, {3, true, false, "Tre"}, {4, false, true, ""}};
    std::int32_t rc = 0;
    bool exst = false, fileEnd = false;
    bf::SetCurrentBase(0);
    for (const Step& step : expected) {
        bf::InfoSelect(isam::NextRtn, "", rc, exst, fileEnd);
        EXPECT_EQ(rc, step.rc);
        EXPECT_EQ(exst, step.exst) << step.rc;
        EXPECT_EQ(fileEnd, step.fileEnd) << step.rc;
        if (step.exst) {
            EXPECT_EQ(bf::BfInfo.namn.str(), step.name);
        }
    }
    // FindRtn looks the base up by its two-character number, here "03", and makes it current. The
    // used count is 2 because one of the three records was freed.
    bf::InfoSelect(isam::FindRtn, "03xyz", rc, exst, fileEnd);  // the key is cut to two characters
    EXPECT_TRUE(exst);
    EXPECT_EQ(rc, 3);
    EXPECT_EQ(bf::CurrentBase(), 3);
    EXPECT_EQ(bf::InfoUsedRecs, 2);
}

// Fixture with an open base. Its Post finds the account first, so that the Konto buffer and
// KontoState.rec name it. It then puts the amount in voucher row 1, applies that row to the
// buffer, and writes the buffer back at that record.
class Base : public bftest::BaseFixture {
protected:
    // Posts one row to an account the way a voucher row is posted.
    void Post(const std::string& bet, char side, double amount) {
        ASSERT_TRUE(FindAccount(bet)) << bet;
        ASSERT_TRUE(bf::SetAmount(bf::Ver.belopp[1], amount));
        ASSERT_TRUE(bf::ApplyRow(side, 1, 1));
        ASSERT_TRUE(bf::KontoPut(bf::KontoState.rec));
    }

    // All month records in index order.
    std::vector<bf::TGruppRec> MonthRecords() {
        // Clears the position, then steps with NextRtn until fileEnd. Freed slots come back with
        // exst false and are not collected.
        std::vector<bf::TGruppRec> out;
        std::int32_t rc = 0;
        bool exst = false, fileEnd = false;
        bf::SumsSelect(isam::ClearRtn, "", rc, exst, fileEnd);
        for (;;) {
            bf::SumsSelect(isam::NextRtn, "", rc, exst, fileEnd);
            if (fileEnd) break;
            if (exst) out.push_back(bf::Sums);
        }
        return out;
    }
};

// An empty number is stored as "XXXX" when the account is added. A later put with an empty number
// writes "XXX" instead, and RcRtn reads the record by number to show that "XXX" is what reached
// the file.
TEST_F(Base, AnEmptyAccountNumberIsStoredAsXXXXAndWrittenBackAsXXX) {
    const std::int32_t rec = AddAccount("", "Tom");
    EXPECT_EQ(bf::Konto.Bet.str(), "XXXX");
    EXPECT_TRUE(FindAccount("XXXX"));
    EXPECT_EQ(bf::KontoState.rec, rec);

    bf::Konto.Bet = "";
    ASSERT_TRUE(bf::KontoPut(rec));
    EXPECT_EQ(bf::Konto.Bet.str(), "XXX");
    std::int32_t rc = rec;
    bool exst = false, fileEnd = false;
    bf::KontoSelect(isam::RcRtn, "", rc, exst, fileEnd);
    EXPECT_TRUE(exst);
    EXPECT_EQ(bf::Konto.Bet.str(), "XXX");
}

TEST_F(Base, KontoSelectWalksTheAccountsInNumberOrder) {
    // The accounts are added out of order, so a walk in number order can only come from the index.
    for (const char* bet : {"3010", "1910", "2640", "1020"}) AddAccount(bet, bet);
    std::vector<std::string> seen;
    std::int32_t rc = 0;
    bool exst = false, fileEnd = false;
    bf::KontoSelect(isam::ClearRtn, "", rc, exst, fileEnd);
    EXPECT_EQ(bf::KontoState.rec, 0);
    // The cap of 10 steps ends the loop even if fileEnd never comes.
    for (int guard = 0; guard < 10; ++guard) {
        bf::KontoSelect(isam::NextRtn, "", rc, exst, fileEnd);
        if (fileEnd) break;
        if (exst) seen.push_back(bf::Konto.Bet.str());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1020", "1910", "2640", "3010"}));

    // SearchRtn lands on the first key not below "2000", which is "2640". FindRtn needs an exact
    // match, so it fails without reaching the end.
    bf::KontoSelect(isam::SearchRtn, "2000", rc, exst, fileEnd);
    EXPECT_TRUE(exst);
    EXPECT_EQ(bf::Konto.Bet.str(), "2640");
    bf::KontoSelect(isam::FindRtn, "2000", rc, exst, fileEnd);
    EXPECT_FALSE(exst);
    EXPECT_FALSE(fileEnd);
}

TEST_F(Base, VerSelectGoesOnOverAFreedVoucher) {
    // Vouchers 1 to 5 go into records 1 to 5 in turn, and record 3 is then freed.
    for (int i = 1; i <= 5; ++i) {
        bf::VerClear();
        bf::Ver.verNr = static_cast<std::int16_t>(i);
        std::int32_t rec = 0;
        ASSERT_TRUE(bf::VerAddPut(true, rec));
        EXPECT_EQ(bf::VerState.rec, rec);
    }
    isam::DeleteRec(bf::VerFile, 3);
    ASSERT_TRUE(isam::IsamSucceeded);

    struct Step {
        bool exst;
        bool fileEnd;
    };
    const Step expected[] = {{true, false}, {true, false}, {false, false}, {true, false}, {true, false}, {false, true}};
    std::int32_t rc = 0;
    bool exst = false, fileEnd = false;
    bf::VerSelect(isam::ClearRtn, "", rc, exst, fileEnd);
    EXPECT_EQ(bf::VerState.rec, 0);
    // Each NextRtn advances rc by one, including over the freed record 3. The sixth step passes
    // the end, yet VerState.rec stays at 5, the last voucher actually read.
    for (std::int32_t r = 1; r <= 6; ++r) {
        bf::VerSelect(isam::NextRtn, "", rc, exst, fileEnd);
        EXPECT_EQ(rc, r);
        EXPECT_EQ(exst, expected[r - 1].exst) << r;
        EXPECT_EQ(fileEnd, expected[r - 1].fileEnd) << r;
        if (exst) {
            EXPECT_EQ(bf::Ver.verNr, r);
        }
    }
    EXPECT_EQ(bf::VerState.rec, 5);  // the last voucher read
}

TEST_F(Base, TextFieldsWrittenByOlderProgramsAreReadInWindowsLetters) {
    bf::KontoClear();
    bf::Konto.Bet = "1910";
    bf::Konto.KTxt = "K\x94p";                 // ö in the OEM code page
    // The expected text is FromOem of the whole mixed field, so Windows letters already in the
    // field are run through the conversion as well.
    bf::Konto.Secret = Ansi("Köp") + "\x86";   // mixed: the whole field is converted
    std::int32_t rec = 0;
    ASSERT_TRUE(bf::KontoAddPut(true, rec));
    bf::KontoClear();
    ASSERT_TRUE(FindAccount("1910"));
    EXPECT_EQ(bf::Konto.KTxt.str(), Ansi("Köp"));
    EXPECT_EQ(bf::Konto.Secret.str(), text::FromOem(Ansi("Köp") + "\x86"));

    // The base information keeps the name "Övriga" of group 0 in OEM letters.
    std::int32_t rc = base;
    bool exst = false, fileEnd = false;
    bf::CloseBase();
    bf::InfoSelect(isam::RcRtn, "", rc, exst, fileEnd);
    ASSERT_TRUE(exst);
    EXPECT_EQ(bf::BfInfo.grpDef[0].str(), Ansi("Övriga"));
    EXPECT_EQ(bf::BfInfo.namn.str(), "Testbas");
}

TEST_F(Base, AnAccountIsDeletedOnlyWithoutAmounts) {
    struct DeleteCase {
        const char* bet;
        double inSaldo, debet, kredit;
        bool deleted;
        const char* message;
    };
    // The message lists credit, debit and closing balance. Example: 1940 with credit 100 gives
    // "100.00 0.00 -100.00". 1950 nets to zero but is still refused because debit and credit are
    // each 100, while 1920 with 0.40 on each side is deleted.
    const DeleteCase cases[] = {
        {"1910", 0, 0, 0, true, "KontoRecord \"1910\", raderad..."},
        {"1920", 0, 0.40, 0.40, true, "KontoRecord \"1920\", raderad..."},  // less than one krona on each
        {"1930", 250, 0, 0, false, "Konto \"1930\" ej nollställd! 0.00 0.00 250.00"},
        {"1940", 0, 0, 100, false, "Konto \"1940\" ej nollställd! 100.00 0.00 -100.00"},  // sum would be 0
        {"1950", 0, 100, 100, false, "Konto \"1950\" ej nollställd! 100.00 100.00 0.00"},
    };
    for (const DeleteCase& c : cases) {
        const std::int32_t rec = AddAccount(c.bet, "konto", c.inSaldo);
        ASSERT_TRUE(bf::SetAmount(bf::Konto.debet, c.debet));
        ASSERT_TRUE(bf::SetAmount(bf::Konto.kredit, c.kredit));
        // The closing balance is set as opening plus debit minus credit, the relation posting
        // keeps.
        ASSERT_TRUE(bf::SetAmount(bf::Konto.utSaldo, c.inSaldo + c.debet - c.kredit));
        ASSERT_TRUE(bf::KontoPut(rec));

        std::int32_t dRec = 0;
        EXPECT_EQ(bf::KontoDelete(isam::FindRtn, c.bet, dRec, true), c.deleted) << c.bet;
        // The record found is returned through dRec even when the delete is refused.
        EXPECT_EQ(dRec, rec) << c.bet;
        EXPECT_EQ(text::LastMessage(), Ansi(c.message)) << c.bet;
        EXPECT_EQ(FindAccount(c.bet), !c.deleted) << c.bet;  // a refused account keeps its key
    }
}

TEST_F(Base, KontoDeleteWithoutRecsOnlyRemovesTheKey) {
    const std::int32_t rec = AddAccount("1910", "Bank", 500);
    std::int32_t dRec = 0;
    // With the records flag false the delete succeeds despite the 500 opening balance. Only the
    // key is removed, and the record stays readable by number.
    EXPECT_TRUE(bf::KontoDelete(isam::FindRtn, "1910", dRec, false));
    EXPECT_EQ(dRec, rec);
    EXPECT_FALSE(FindAccount("1910"));
    std::int32_t rc = rec;
    bool exst = false, fileEnd = false;
    bf::KontoSelect(isam::RcRtn, "", rc, exst, fileEnd);
    EXPECT_TRUE(exst);  // the record itself is still there
    std::int32_t none = 0;
    // An unknown number fails and leaves dRec at 0.
    EXPECT_FALSE(bf::KontoDelete(isam::FindRtn, "7777", none, true));
    EXPECT_EQ(none, 0);
}

TEST_F(Base, CloseBaseWritesTheBaseInformationBack) {
    AddAccount("1910", "Bank");
    Post("1910", '+', 125.00);
    bf::BfInfo.verAntal = 3;
    bf::CloseBase();
    // Clearing the buffer before the read proves the 125 in group 1 and in sumAlla came from the
    // written record.
    bf::InfoClear();
    std::int32_t rc = base;
    bool exst = false, fileEnd = false;
    bf::InfoSelect(isam::RcRtn, "", rc, exst, fileEnd);
    ASSERT_TRUE(exst);
    EXPECT_EQ(bf::BfInfo.verAntal, 3);
    EXPECT_EQ(bf::BfInfo.grpRorelse[1], 125.00);
    EXPECT_EQ(bf::BfInfo.sumAlla, 125.00);
}

// Both closes fall in March, so the second updates the same month record. Debits add up to 100 +
// 50 = 150, and the credit to 3010 is kept as -100.
TEST_F(Base, ClosingTwiceInAMonthUpdatesOneMonthRecord) {
    AddAccount("1910", "Bank", 1000);
    AddAccount("3010", "Lon");
    Post("1910", '+', 100);
    Post("3010", '-', 100);
    bf::CloseBase();
    ASSERT_TRUE(bf::OpenBase());
    Post("1910", '+', 50);
    bf::CloseBase();
    ASSERT_TRUE(bf::OpenBase());

    const auto months = MonthRecords();
    ASSERT_EQ(months.size(), 1u);
    const bf::TGruppRec& m = months[0];
    EXPECT_EQ(m.manad.str(), "2024-03");
    EXPECT_EQ(Amount(m.debet[1]), 150);
    EXPECT_EQ(Amount(m.kredit[3]), -100);
    EXPECT_EQ(Amount(m.kredit[1]), 0);
    // Balance: opening plus movement; account openings are not in the group
    // openings unless posted there, so only the movement shows here.
    EXPECT_EQ(Amount(m.saldo[1]), bf::BfInfo.grpInSaldo[1] + 150);
    EXPECT_EQ(Amount(m.saldo[3]), -100);
}

// MonthRecords at the second open leaves March's figures in the month buffer. The April record
// must still start at zero, with DataStatus 0 and only the 20 on group 1. Its balance of 120
// carries March's 100 forward.
TEST_F(Base, ANewMonthRecordHoldsOnlyWhatWasPostedSinceTheBaseWasOpened) {
    AddAccount("1910", "Bank");
    AddAccount("3010", "Lon");
    Post("1910", '+', 100);
    Post("3010", '-', 100);
    bf::CloseBase();                 // books March
    clock.set(2024, 4, 1);
    ASSERT_TRUE(bf::OpenBase());
    MonthRecords();                  // the month buffer now holds March's figures
    Post("1910", '+', 20);
    bf::CloseBase();                 // books April
    ASSERT_TRUE(bf::OpenBase());

    const auto months = MonthRecords();
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0].manad.str(), "2024-03");
    EXPECT_EQ(Amount(months[0].debet[1]), 100);
    const bf::TGruppRec& april = months[1];
    EXPECT_EQ(april.manad.str(), "2024-04");
    EXPECT_EQ(april.DataStatus, 0);
    for (int g = 0; g < bf::GroupCount; ++g) {
        EXPECT_EQ(Amount(april.debet[g]), g == 1 ? 20 : 0) << g;
        EXPECT_EQ(Amount(april.kredit[g]), 0) << g;
    }
    EXPECT_EQ(Amount(april.saldo[1]), 120);
    EXPECT_EQ(Amount(april.saldo[3]), -100);
}

// The month file block is deleted while the base is closed, so the next open has to create it
// again.
TEST_F(Base, AMissingMonthFileIsCreatedWhenTheBaseOpens) {
    bf::CloseBase();
    isam::DeleteFileBlock(bf::BaseFileName(bf::SumsFileStem, base));
    ASSERT_TRUE(isam::IsamSucceeded);
    ASSERT_TRUE(bf::OpenBase());
    EXPECT_TRUE(std::filesystem::exists(dir.str() + "/BfSums01.DAT"));
    EXPECT_NE(bf::SumsFile, nullptr);
}

// A month file without a header makes the open fail. The account and voucher files are left
// unopened, and the damaged file keeps its size rather than being replaced by a new one.
TEST_F(Base, AMonthFileThatCannotBeOpenedIsNotOverwritten) {
    AddAccount("1910", "Bank");
    Post("1910", '+', 100);
    bf::CloseBase();
    const std::string dat = dir.str() + "/BfSums01.DAT";
    std::ofstream(dat, std::ios::trunc | std::ios::binary) << "damaged";  // no header any more
    const auto size = std::filesystem::file_size(dat);
    EXPECT_FALSE(bf::OpenBase());
    EXPECT_FALSE(bf::BaseOpen);
    EXPECT_EQ(bf::KontoFile, nullptr);
    EXPECT_EQ(bf::VerFile, nullptr);
    EXPECT_EQ(std::filesystem::file_size(dat), size);
}

}  // namespace
