// The base menus, choosing and opening bases, and deleting a base: which
// base is open and current afterwards, what the configuration remembers, and
// which files go.
#include <filesystem>
#include <string>

#include "baseops_support.h"
#include "config/glodefs.h"

namespace {

namespace fs = std::filesystem;
// Uses the bases fixture unchanged; MakeBases adds the bases in order, and the last one stays
// open.
class BaseMenus : public bftest::BasesFixture {};

std::string Caption(const bf::BaseMenuItem& item) { return item.caption; }

// After base 2 is deleted the menu still has eight items. Used places show their names and are
// enabled; the deleted place reads raderad and unused places read vakant, both disabled. Only the
// selected base 3 is checked.
TEST_F(BaseMenus, ADeletedBaseReadsRaderadAndTheRestVakant) {
    MakeBases({"Ett", "Tv\xE5", "Tre", "Fyra"});
    ASSERT_EQ(bf::DeleteBase(2), bf::BaseOpResult::Done);
    bf::SelectBase(3);

    const bf::BaseMenu menu = bf::RefreshBaseMenus();
    const std::string expected[] = {"Ett", "raderad", "Tre", "Fyra", "vakant", "vakant", "vakant", "vakant"};
    for (std::size_t i = 0; i < menu.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(Caption(menu[i]), expected[i]);
        const bool inUse = i == 0 || i == 2 || i == 3;
        EXPECT_EQ(menu[i].enabled, inUse);
        EXPECT_EQ(menu[i].checked, i == 2);
    }
    EXPECT_EQ(bf::CurrentBase(), 3);
}

// A name changed only in memory appears in the menu, so the refresh writes the open base's record
// before reading the records, and the record in memory keeps the new name.
TEST_F(BaseMenus, TheOpenBaseIsWrittenBackBeforeTheMenusAreRead) {
    MakeBases({"Gammalt"});
    bf::BfInfo.namn = std::string("Nytt namn");
    const bf::BaseMenu menu = bf::RefreshBaseMenus();
    EXPECT_EQ(menu[0].caption, "Nytt namn");
    EXPECT_EQ(bf::BfInfo.namn.str(), "Nytt namn");
}

// With the base file closed there is nothing to read: every item is vakant and disabled, and the
// checks come from the menu passed in rather than being reset.
TEST_F(BaseMenus, WithoutABaseFileEveryItemIsVakantAndTheChecksStay) {
    MakeBases({"Ett", "Tv\xE5"});
    bf::CloseBaseFile();
    bf::BaseMenu shown;
    shown[1].checked = true;
    const bf::BaseMenu menu = bf::RefreshBaseMenus(shown);
    for (std::size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(menu[i].caption, "vakant");
        EXPECT_FALSE(menu[i].enabled);
        EXPECT_EQ(menu[i].checked, i == 1);
    }
}

// Each selection calls the update-menus hook once, including 7 and 0, which open no base, so five
// selections give five calls. The hook is cleared at the end so that it does not reach other
// tests.
TEST_F(BaseMenus, SelectingABaseOpensItAndRemembersIt) {
    MakeBases({"Ett", "Tv\xE5", "Tre"});
    int refreshed = 0;
    bf::SetUpdateMenusHook([&refreshed] { ++refreshed; });

    struct Case {
        int select;
        int open;  // the base open afterwards, 0 = none
    };
    // Selecting an unused number such as 7, or 0, closes the base that was open, leaves none open
    // and stores 0 as the current base.
    const Case cases[] = {{1, 1}, {3, 3}, {2, 2}, {7, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        bf::SelectBase(c.select);
        EXPECT_EQ(bf::BaseOpen, c.open != 0);
        EXPECT_EQ(frame::Env().currentBase, c.open);
        if (c.open != 0) {
            EXPECT_EQ(bf::CurrentBase(), c.open);
        }
    }
    EXPECT_EQ(refreshed, 5);
    bf::SetUpdateMenusHook({});
}

// OpenStoredBase opens the remembered base only when that place is in use. For a deleted, unused
// or negative number it opens nothing and resets the stored number to 0.
TEST_F(BaseMenus, TheStoredBaseIsOpenedOnlyWhenItIsInUse) {
    MakeBases({"Ett", "Tv\xE5"});
    ASSERT_EQ(bf::DeleteBase(2), bf::BaseOpResult::Done);
    struct Case {
        int stored;
        bool opens;
    };
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{8, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.stored);
        bf::CloseBase();
        frame::Env().currentBase = c.stored;
        EXPECT_EQ(bf::OpenStoredBase(), c.opens);
        EXPECT_EQ(frame::Env().currentBase, c.opens ? c.stored : 0);
    }
}

// ---- deleting -----------------------------------------------------------------------

struct DeleteCase {
    // Also used as the gtest name of each instance.
    const char* name;
    int current;    // the open base before
    int deleted;    // the base asked for
    int answer;     // to the question
    bool gone;      // base `deleted` no longer exists afterwards
    int openAfter;  // the open base afterwards, 0 = none
};

// The three names are shared so that the menu caption of a base that was kept can be checked
// against them.
class DeletingABase : public bftest::BasesFixture, public ::testing::WithParamInterface<DeleteCase> {
protected:
    const std::string names[3] = {"Ett", "Tv\xE5", "Tre"};
};

// The question is asked exactly once. Deleting the open base leaves no base open whatever the
// answer, while deleting another base leaves the current one open. The data files of the deleted
// number go only on yes, and its menu item then reads raderad.
TEST_P(DeletingABase, LeavesTheRightBaseOpenAndTheRightFiles) {
    const DeleteCase& c = GetParam();
    MakeBases({names[0], names[1], names[2]});
    bf::SelectBase(c.current);
    presenter.questionAnswer = c.answer;

    const bf::BaseOpResult result = bf::DeleteBase(c.deleted);

    EXPECT_EQ(result, c.gone ? bf::BaseOpResult::Done : bf::BaseOpResult::Declined);
    EXPECT_EQ(presenter.questions(), 1);
    EXPECT_EQ(bf::BaseOpen, c.openAfter != 0);
    EXPECT_EQ(frame::Env().currentBase, c.openAfter);
    if (c.openAfter != 0) {
        EXPECT_EQ(bf::CurrentBase(), c.openAfter);
    }
    // The two-digit form used in the file names, e.g. 3 gives "03".
    const std::string nn = bf::TwoDigits(c.deleted);
    for (const char* stem : {"Konto", "Bf", "BfSums"})
        EXPECT_EQ(fs::exists(DataPath(stem + nn + ".DAT")), !c.gone) << stem;
    const std::size_t i = static_cast<std::size_t>(c.deleted - 1);
    EXPECT_EQ(bf::RefreshBaseMenus()[i].caption, c.gone ? "raderad" : names[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeletingABase,
    ::testing::Values(DeleteCase{"CurrentYes", 2, 2, platform::BoxYes, true, 0},
                      DeleteCase{"CurrentNo", 2, 2, platform::BoxNo, false, 0},
                      DeleteCase{"OtherYes", 1, 3, platform::BoxYes, true, 1},
                      DeleteCase{"OtherNo", 3, 1, platform::BoxNo, false, 3}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

// The base's number, name and end date are joined into the question and into the notice that
// follows. Only one box is shown, the question; the notice goes to the message line.
TEST_F(BaseMenus, TheQuestionAndTheNoticeNameTheBaseByNumberNameAndEndDate) {
    AddBase("Firma");
    bf::BfInfo.tomDatum = std::string("2024-12-31");
    AddBase("Annan");
    ASSERT_EQ(bf::DeleteBase(1), bf::BaseOpResult::Done);
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].text, "BfDataBas: 01 Firma 2024-12-31 raderas ");
    EXPECT_EQ(text::LastMessage(), "BfDataBas: 01 Firma 2024-12-31 raderad");
}

// With two bases, the numbers 5, 9 and 0 fail before any question, leaving base 2 open and the
// count at 2.
TEST_F(BaseMenus, ABaseThatDoesNotExistIsNotDeletedAndTheOpenBaseStays) {
    MakeBases({"Ett", "Tv\xE5"});
    for (int n : {5, 9, 0}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(bf::DeleteBase(n), bf::BaseOpResult::Failed);
        EXPECT_EQ(presenter.questions(), 0);
        EXPECT_TRUE(bf::BaseOpen);
        EXPECT_EQ(bf::CurrentBase(), 2);
        EXPECT_EQ(bf::InfoUsedRecs, 2);
    }
}

// A new, empty base file is made in another folder and a base 1 is created there. Deleting base 1
// then removes files only from the new folder, and the old folder keeps the files of its own base
// 1.
TEST_F(BaseMenus, DeletingAfterAChangeOfDataDirectoryRemovesTheFilesOfTheNewDirectory) {
    MakeBases({"Gamla"});
    bftest::TempDir other;
    bf::CloseBaseFile();
    frame::Env().dataDir = other.str();
    isam::CreateFileBlock(bf::DataFileName(bf::BaseFileStem), bf::InfoRecLen, 0, {});
    ASSERT_TRUE(bf::OpenBaseFile());
    MakeBases({"Nya"});

    ASSERT_EQ(bf::DeleteBase(1), bf::BaseOpResult::Done);
    EXPECT_FALSE(fs::exists(fs::path(other.str()) / "Konto01.DAT"));
    EXPECT_TRUE(fs::exists(DataPath("Konto01.DAT")));
    EXPECT_TRUE(fs::exists(DataPath("Bf01.DAT")));
}

}  // namespace
