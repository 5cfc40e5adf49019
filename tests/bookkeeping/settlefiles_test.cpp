// The keyed files of a base are settled when they are opened: a record that
// a stop left without its key is given it or deleted by its file's rule,
// and the blocks then pass the integrity checker.
#include <gtest/gtest.h>

#include <cstring>

#include "bookkeeping/settlefiles.h"
#include "bookkeeping/bftestsupport.h"
#include "recordstore/checker.h"

namespace {

class Settling : public bftest::BaseFixture {
protected:
    // An account record stored without its key, as a stop after AddRec leaves it.
    std::int32_t AccountWithoutKey(const std::string& bet, double inSaldo) {
        bf::KontoClear();
        bf::Konto.Bet = bet;
        bf::Konto.KTxt = "Ny";
        EXPECT_TRUE(bf::SetAmount(bf::Konto.inSaldo, inSaldo));
        EXPECT_TRUE(bf::SetAmount(bf::Konto.utSaldo, inSaldo));
        std::int32_t r = 0;
        isam::AddRec(bf::KontoFile, r, &bf::Konto);
        EXPECT_TRUE(isam::IsamSucceeded);
        return r;
    }
    std::int32_t MonthWithoutKey(const std::string& month, double debit) {
        bf::TGruppRec m;
        std::memset(&m, 0, sizeof m);
        m.manad = month;
        EXPECT_TRUE(bf::SetAmount(m.debet[1], debit));
        std::int32_t r = 0;
        isam::AddRec(bf::SumsFile, r, &m);
        EXPECT_TRUE(isam::IsamSucceeded);
        return r;
    }
    void Reopen() {
        bf::CloseBase();
        ASSERT_TRUE(bf::OpenBase());
    }
    bool Sound(const char* stem) {
        const bool wasOpen = bf::BaseOpen;
        bf::CloseBase();
        const isam::CheckReport r = isam::CheckFileBlock(bf::BaseFileName(stem, base));
        for (const isam::CheckFinding& f : r.findings) ADD_FAILURE() << stem << ": " << f.what;
        if (wasOpen) bf::OpenBase();
        return r.ok();
    }
    bool FindMonth(const std::string& month, bf::TGruppRec& found) {
        std::int32_t rc = 0;
        bool exst = false, fileEnd = false;
        bf::SumsSelect(isam::FindRtn, month, rc, exst, fileEnd);
        found = bf::Sums;
        return exst;
    }
};

TEST_F(Settling, AnAccountStoppedBeforeItsKeyIsThereAfterTheNextOpening) {
    AddAccount("1910", "Kassa", 100);
    const std::int32_t r = AccountWithoutKey("1920", 500);
    EXPECT_FALSE(FindAccount("1920"));
    const int before = isam::SettledInThisProcess().keyed;

    Reopen();
    ASSERT_TRUE(FindAccount("1920"));
    EXPECT_EQ(bf::KontoState.rec, r);
    EXPECT_EQ(bf::Amount(bf::Konto.inSaldo), 500);
    EXPECT_EQ(isam::UsedRecs(bf::KontoFile), 2);
    EXPECT_EQ(isam::SettledInThisProcess().keyed, before + 1);
    EXPECT_TRUE(Sound(bf::KontoFileStem));
}

TEST_F(Settling, AnAccountRecordWhoseNumberIsKeyedAlreadyGoesAndFreesItsSlot) {
    const std::int32_t orphan = AccountWithoutKey("1910", 0);
    AddAccount("1910", "Kassa", 100);  // the addition run again
    ASSERT_EQ(isam::UsedRecs(bf::KontoFile), 2);

    Reopen();
    EXPECT_EQ(isam::UsedRecs(bf::KontoFile), 1);
    EXPECT_EQ(isam::NextRecordNumber(bf::KontoFile), orphan);
    ASSERT_TRUE(FindAccount("1910"));
    EXPECT_EQ(bf::Amount(bf::Konto.inSaldo), 100);
    EXPECT_TRUE(Sound(bf::KontoFileStem));
}

TEST_F(Settling, AnEmptyMonthRecordWithoutKeyGoesOneWithFiguresGetsItsKey) {
    MonthWithoutKey("2024-01", 0);    // added, stopped before its key and figures
    MonthWithoutKey("2024-02", 250);  // cannot come from a stop, but holds figures
    bf::TGruppRec m;
    ASSERT_FALSE(FindMonth("2024-02", m));

    Reopen();
    EXPECT_FALSE(FindMonth("2024-01", m));
    ASSERT_TRUE(FindMonth("2024-02", m));
    EXPECT_EQ(bf::Amount(m.debet[1]), 250);
    EXPECT_EQ(isam::UsedRecs(bf::SumsFile), isam::EntryCount(bf::SumsFile, bf::IndexNr));
    EXPECT_TRUE(Sound(bf::SumsFileStem));
}

TEST_F(Settling, ABaseRecordWithoutItsNumberGetsItWhenTheBaseFileIsOpened) {
    bf::CloseBase();
    bf::TBfInfoRec other;
    std::memset(&other, 0, sizeof other);
    other.namn = "Kopia";
    other.bfNr = "01";  // the source's number, as a copy stopped before its number was written
    std::int32_t r = 0;
    isam::AddRec(bf::InfoFile, r, &other);
    ASSERT_EQ(r, 2);
    ASSERT_FALSE(isam::CheckFileBlock(bf::DataFileName(bf::BaseFileStem)).ok());

    ASSERT_TRUE(bf::OpenBaseFile());
    bf::TBfInfoRec stored;
    isam::GetRec(bf::InfoFile, 2, &stored);
    EXPECT_EQ(stored.bfNr.str(), "02");
    EXPECT_EQ(stored.namn.str(), "Kopia");
    bf::CloseBaseFile();
    EXPECT_TRUE(isam::CheckFileBlock(bf::DataFileName(bf::BaseFileStem)).ok());
}

TEST_F(Settling, ANewBaseRecordCarriesItsNumberFromTheStart) {
    // The record AddRec writes is already complete: a stop before the
    // PutRec that follows leaves nothing to settle.
    bf::CloseBase();
    bf::InfoClear();
    bf::BfInfo.namn = "Andra";
    const std::int32_t expected = isam::NextRecordNumber(bf::InfoFile);
    std::int32_t k = 0;
    ASSERT_TRUE(bf::InfoAddPut(true, k));
    EXPECT_EQ(k, expected);
    bf::CloseBaseFile();
    EXPECT_TRUE(isam::CheckFileBlock(bf::DataFileName(bf::BaseFileStem)).ok());
}

TEST_F(Settling, ARefusedDeletionLeavesTheKeyAlone) {
    const std::int32_t rec = AddAccount("1930", "Bank", 250);
    std::int32_t dRec = 0;
    EXPECT_FALSE(bf::KontoDelete(isam::FindRtn, "1930", dRec, true));
    EXPECT_EQ(dRec, rec);
    EXPECT_EQ(isam::EntryCount(bf::KontoFile, bf::IndexNr), 1);
    EXPECT_TRUE(Sound(bf::KontoFileStem));
}

}  // namespace
