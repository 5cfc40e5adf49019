// Copying a base into a new base and backing it up into another folder:
// byte copies under the names the store gave the files, the refusals, and
// what a failed copy leaves behind.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "baseops_support.h"
#include "config/glodefs.h"

namespace {

namespace fs = std::filesystem;
using bftest::Ansi;
using bftest::FileNamesIn;
using bftest::ReadBytes;
using testfakes::WriteBytes;

// Progress windows that only remember their lines.
class RecordingCounters : public settings::CounterWindowFactory {
public:
    // Appends each line it is given to the factory's list and never reports a cancel, so every
    // copy runs to its end.
    struct Window : settings::CounterWindow {
        std::vector<std::string>* log;
        void setLine(int, const std::string& utf8) override { log->push_back(utf8); }
        bool cancelled() const override { return false; }
    };
    // One log shared by every window this factory makes, in order; tests read its last entry or
    // count its entries.
    std::vector<std::string> lines;
    // Each new window points into the same lines list, so the factory must outlive the windows it
    // makes.
    std::unique_ptr<settings::CounterWindow> create(const settings::CounterSpec&) override {
        auto w = std::make_unique<Window>();
        w->log = &lines;
        return w;
    }
};

// Installs the recording factory both as the counter factory and as the main window. TearDown
// resets the counters and clears both before the base fixture tears down, so no pointer to this
// fixture's factory is left installed.
class CopyingBases : public bftest::BasesFixture {
protected:
    void SetUp() override {
        BasesFixture::SetUp();
        settings::SetCounterWindowFactory(&counters);
        settings::SetCounterMainWindow(&counters);
    }
    void TearDown() override {
        settings::ResetCounters();
        settings::SetCounterMainWindow(nullptr);
        settings::SetCounterWindowFactory(nullptr);
        BasesFixture::TearDown();
    }

    // Bases 1..n; base 3 gets accounts and a voucher when it exists.
    void MakeNumberedBases(int n) {
        // There are eight names, so n may be at most 8; base i+1 gets names[i].
        const char* names[] = {"Ett", "Tv\xE5", "Tre", "Fyra", "Fem", "Sex", "Sju", "\xC5tta"};
        for (int i = 0; i < n; ++i) {
            AddBase(names[i]);
            // Only the third base gets accounts and a voucher; each AddAccount and Post works on
            // the base just added, which is the open one.
            if (i != 2) continue;
            AddAccount("1910", "Kassa", 1000);
            AddAccount("3010", "Intakt", 0);
            // 1910 opens at 1000 and is debited 250, so its balance is 1250 in base 3 and in any
            // copy of it.
            ASSERT_TRUE(Post("Sale", {{"1910", '+', "250"}, {"3010", '-', "250"}}));
        }
    }

    // A backup of the open base into `folder`, remembering what the chooser was given.
    bool Backup(const std::string& folder) {
        // With false, CopyBase makes a backup instead of a new base. The lambda takes the place of
        // the folder chooser: it keeps the title and last folder it was given and returns the
        // folder, where an empty string means no folder was chosen.
        return bf::CopyBase(false, [this, folder](const std::string& title, const std::string& last) {
            chooserTitle = title;
            chooserLast = last;
            return folder;
        });
    }

    // Reads record n of the base file into a fresh record; whether the read succeeded is not
    // checked here.
    bf::TBfInfoRec Record(int n) {
        bf::TBfInfoRec rec;
        isam::GetRec(bf::InfoFile, n, &rec);
        return rec;
    }

    RecordingCounters counters;
    std::string chooserTitle;
    std::string chooserLast;
};

// With five bases and base 3 open, the copy takes number 6, opens it and keeps the name of base 3,
// and each of the five data files is byte-identical under the new two-digit number.
TEST_F(CopyingBases, BaseThreeOfFiveBecomesBaseSixWithByteIdenticalFiles) {
    MakeNumberedBases(5);
    bf::SelectBase(3);
    ASSERT_TRUE(bf::CopyBase(true));

    EXPECT_EQ(bf::CurrentBase(), 6);
    EXPECT_TRUE(bf::BaseOpen);
    EXPECT_EQ(frame::Env().currentBase, 6);
    EXPECT_EQ(bf::BfInfo.namn.str(), "Tre");
    EXPECT_EQ(Record(6).bfNr.str(), "06");
    EXPECT_EQ(text::LastMessage(), "BfDataBas nr.03 kopierad till " + Ansi(dir.str().c_str()) + " ..lyckad kopiering!!");
    for (const char* file : {"Konto#.DAT", "Konto#.IX", "Bf#.DAT", "BfSums#.DAT", "BfSums#.IX"}) {
        // The '#' in each name becomes the two-digit base number: 03 for the source and 06 for the
        // copy.
        std::string from = file, to = file;
        from.replace(from.find('#'), 1, "03");
        to.replace(to.find('#'), 1, "06");
        SCOPED_TRACE(to);
        ASSERT_TRUE(fs::exists(DataPath(to)));
        EXPECT_EQ(ReadBytes(DataPath(to)), ReadBytes(DataPath(from)));
    }
    // The balance and voucher count read from the open copy show that it holds base 3's data: an
    // opening of 1000 plus 250.
    EXPECT_DOUBLE_EQ(Balance("1910"), 1250);
    EXPECT_EQ(bf::BfInfo.verAntal, 1);
    // The progress line named each file with its byte count and ended "..done".
    ASSERT_FALSE(counters.lines.empty());
    // The last progress line comes from the last file copied, BfSums06.DAT, with its byte count
    // and the done mark.
    EXPECT_NE(counters.lines.back().find("/BfSums06.DAT bytes:"), std::string::npos) << counters.lines.back();
    EXPECT_NE(counters.lines.back().find(" ..done"), std::string::npos);
}

// With eight bases every place is used, so the copy is refused; the count stays at 8 and base 8,
// added last, stays open.
TEST_F(CopyingBases, EightBasesAreTheMostACopyCanMake) {
    MakeNumberedBases(8);
    EXPECT_FALSE(bf::CopyBase(true));
    EXPECT_EQ(text::LastMessage(), Ansi("Max antal baser uppnått kan ej kopiera!"));
    EXPECT_EQ(bf::InfoUsedRecs, 8);
    EXPECT_TRUE(bf::BaseOpen);
    EXPECT_EQ(bf::CurrentBase(), 8);
}

// A backup writes the shared base file and the five files of the open base under their own names,
// keeps the base open, and stores the folder both in memory and in the base's record.
TEST_F(CopyingBases, ABackupToAnEmptyFolderHoldsTheBaseFileAndTheFiveFilesOfTheBase) {
    MakeNumberedBases(3);
    bftest::TempDir target;
    ASSERT_TRUE(Backup(target.str()));

    EXPECT_EQ(chooserTitle, "Kopia till..");
    // No backup was made before, so the chooser is offered an empty last folder.
    EXPECT_EQ(chooserLast, "");
    const std::set<std::string> expected{"BfTulo.DAT",  "Konto03.DAT", "Konto03.IX",
                                         "Bf03.DAT",    "BfSums03.DAT", "BfSums03.IX"};
    EXPECT_EQ(FileNamesIn(target.str()), expected);
    for (const std::string& f : expected) EXPECT_EQ(ReadBytes(fs::path(target.str()) / f), ReadBytes(DataPath(f))) << f;
    EXPECT_EQ(bf::CurrentBase(), 3);
    EXPECT_TRUE(bf::BaseOpen);
    EXPECT_EQ(bf::BfInfo.backupDir.str(), target.str());
    EXPECT_EQ(Record(3).backupDir.str(), target.str());

    // The next backup offers the folder of this one.
    ASSERT_TRUE(Backup(target.str()));
    EXPECT_EQ(chooserLast, target.str());
}

TEST_F(CopyingBases, ABackupTakesLabelGiroAndTemplateFilesWhateverTheCaseOfTheirNames) {
    MakeNumberedBases(1);
    // Besides the six base files, a backup takes the template, label and giro files whatever the
    // case of their names, and leaves other files behind; 6 + 5 names in the target shows that
    // nothing else was copied.
    const std::vector<std::string> extra{"LON.VER", "etikett.dat", "Etikett.IX", "giroP.DAT", "GIROB.ix"};
    for (const std::string& f : extra) WriteBytes(DataPath(f), "inneh\xE5ll " + f);
    WriteBytes(DataPath("annat.txt"), "tas inte med");
    bftest::TempDir target;
    ASSERT_TRUE(Backup(target.str() + "/"));  // one trailing slash is dropped

    const std::set<std::string> names = FileNamesIn(target.str());
    for (const std::string& f : extra) {
        ASSERT_TRUE(names.count(f)) << f;
        EXPECT_EQ(ReadBytes(fs::path(target.str()) / f), "inneh\xE5ll " + f);
    }
    EXPECT_FALSE(names.count("annat.txt"));
    EXPECT_EQ(names.size(), 6 + extra.size());
    // The folder is stored without the trailing slash that was dropped.
    EXPECT_EQ(bf::BfInfo.backupDir.str(), target.str());
}

TEST_F(CopyingBases, ABackupIntoTheDataDirectoryItselfIsRefused) {
    MakeNumberedBases(1);
    const auto before = FileNamesIn(dir.str());
    std::string upper = dir.str();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The data folder is refused however it is written: with a trailing slash, in upper case, or
    // ending in "/.". Each attempt keeps the base open, and no file is added or removed.
    for (const std::string& target : {dir.str(), dir.str() + "/", upper, dir.str() + "/."}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(Backup(target));
        EXPECT_EQ(text::LastMessage(), "Kopiering till samma bibliotek, ange annat bibliotek!");
        EXPECT_TRUE(bf::BaseOpen);
    }
    EXPECT_EQ(FileNamesIn(dir.str()), before);
}

// An empty answer from the chooser ends the backup with no counter window left open and no folder
// stored.
TEST_F(CopyingBases, GivingNoFolderStopsTheBackup) {
    MakeNumberedBases(1);
    text::SetLastMessage("");
    EXPECT_FALSE(Backup(""));
    EXPECT_TRUE(bf::BaseOpen);
    EXPECT_EQ(settings::CounterDepth(), 0);
    EXPECT_EQ(bf::BfInfo.backupDir.str(), "");
}

// A missing folder is not created. The copy fails with an error code in the message and an
// information box, and afterwards both the base file and base 2 are open again.
TEST_F(CopyingBases, ABackupIntoAMissingFolderReportsTheErrorAndReopensTheBase) {
    MakeNumberedBases(2);
    const std::string missing = dir.str() + "-finns-inte";
    EXPECT_FALSE(Backup(missing));
    EXPECT_EQ(text::LastMessage(), "Error vid kopiering 002");
    ASSERT_FALSE(presenter.boxes.empty());
    EXPECT_EQ(presenter.boxes.back().boxClass, platform::ClassInformation);
    EXPECT_TRUE(bf::BaseFileOpen);
    EXPECT_TRUE(bf::BaseOpen);
    EXPECT_EQ(bf::CurrentBase(), 2);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(settings::CounterDepth(), 0);
}

// A directory with the ".kopia" name the copy first writes to makes the new-base copy fail.
// Nothing is added, base 3 stays open with its data, and the data folder holds the same names as
// before.
TEST_F(CopyingBases, AFailedCopyToANewBaseLeavesNoNewBaseAndNoFiles) {
    MakeNumberedBases(3);
    fs::create_directory(DataPath("Bf04.DAT.kopia"));  // the copy cannot create this file
    const auto before = FileNamesIn(dir.str());

    EXPECT_FALSE(bf::CopyBase(true));
    EXPECT_EQ(text::LastMessage(), "Error vid kopiering 021");
    EXPECT_EQ(bf::InfoUsedRecs, 3);
    EXPECT_EQ(bf::CurrentBase(), 3);
    EXPECT_TRUE(bf::BaseOpen);
    EXPECT_EQ(bf::BfInfo.namn.str(), "Tre");
    EXPECT_DOUBLE_EQ(Balance("1910"), 1250);
    EXPECT_EQ(FileNamesIn(dir.str()), before);
    // The base record is added only once the files are in place: the base
    // file is untouched, and the fourth place is still free.
    EXPECT_EQ(bf::RefreshBaseMenus()[3].caption, "vakant");
}

// A failed backup leaves the earlier backup alone: Konto03.DAT keeps its old bytes even though an
// account was added since, and no .kopia file is left beside it.
TEST_F(CopyingBases, AFailedBackupLeavesTheEarlierBackupAsItWas) {
    MakeNumberedBases(3);
    bftest::TempDir target;
    ASSERT_TRUE(Backup(target.str()));
    const std::string kontoBefore = ReadBytes(fs::path(target.str()) / "Konto03.DAT");
    AddAccount("2010", "Skuld", -5);
    fs::create_directory(fs::path(target.str()) / "BfSums03.DAT.kopia");

    EXPECT_FALSE(Backup(target.str()));
    EXPECT_EQ(text::LastMessage(), "Error vid kopiering 021");
    EXPECT_EQ(ReadBytes(fs::path(target.str()) / "Konto03.DAT"), kontoBefore);
    EXPECT_FALSE(fs::exists(fs::path(target.str()) / "Konto03.DAT.kopia"));
}

// A stale .DIA journal with the new number is emptied or removed by the copy; the check allows at
// most one byte, and the copied base still opens with its balance.
TEST_F(CopyingBases, AJournalLeftBesideACopiedFileIsRemoved) {
    MakeNumberedBases(3);
    WriteBytes(DataPath("Konto04.DIA"), std::string(200, '\x55'));  // from a base 4 of long ago
    ASSERT_TRUE(bf::CopyBase(true));
    EXPECT_EQ(bf::CurrentBase(), 4);
    EXPECT_TRUE(bf::BaseOpen);
    EXPECT_DOUBLE_EQ(Balance("1910"), 1250);
    EXPECT_LE(fs::file_size(DataPath("Konto04.DIA")), 1u);
}

// CopyOneFile takes the source folder and name, the target folder and name, and the name shown in
// progress. A missing source is not an error and creates nothing in the target.
TEST_F(CopyingBases, CopyOneFileSkipsAMissingSourceAndCopiesBytesExactly) {
    bftest::TempDir target;
    const bf::FileCopy missing = bf::CopyOneFile(dir.str(), "saknas.DAT", target.str(), "saknas.DAT", "saknas.DAT");
    EXPECT_FALSE(missing.copied);
    EXPECT_FALSE(missing.targetMade);
    EXPECT_EQ(missing.error, 0);
    EXPECT_TRUE(FileNamesIn(target.str()).empty());

    std::string big(100000, '\0');
    // Bytes i * 7 + 3 wrap modulo 256, so the data is not uniform and a shifted or dropped block
    // would show up.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + 3);
    WriteBytes(DataPath("stor.bin"), big);
    // A counter window is opened around this direct call so that the progress lines have a window
    // to go to.
    settings::OpenFrameCounter(3, "kopierar");
    const bf::FileCopy copied = bf::CopyOneFile(dir.str(), "stor.bin", target.str(), "stor.tmp", "stor.bin");
    settings::CloseCounter();
    EXPECT_TRUE(copied.copied);
    EXPECT_EQ(copied.bytes, 100000);
    EXPECT_EQ(ReadBytes(fs::path(target.str()) / "stor.tmp"), big);
    // Reads of at most 32767 bytes: four progress lines, then the final one.
    ASSERT_EQ(counters.lines.size(), 5u);
    // 100000 bytes read 32767 at a time take three full reads (98301 bytes) and one read of 1699.
    // The lines show the running total right-aligned to six places, under the display name rather
    // than the target name.
    EXPECT_EQ(counters.lines[0], target.str() + "/stor.bin bytes:  32767");
    EXPECT_EQ(counters.lines[4], target.str() + "/stor.bin bytes: 100000 ..done");
}

// FindFileNoCase returns the name as stored on disk for a case-insensitive match, or an empty
// string when there is none; directories do not count as matches.
TEST_F(CopyingBases, FilesAreFoundWhateverTheCaseOfTheirNames) {
    WriteBytes(DataPath("KONTO05.dat"), "x");
    WriteBytes(DataPath("Konto06.DAT"), "y");
    EXPECT_EQ(bf::FindFileNoCase(dir.str(), "Konto05.DAT"), "KONTO05.dat");
    EXPECT_EQ(bf::FindFileNoCase(dir.str(), "konto06.dat"), "Konto06.DAT");
    EXPECT_EQ(bf::FindFileNoCase(dir.str(), "Konto07.DAT"), "");
    fs::create_directory(DataPath("Mapp.DAT"));
    EXPECT_EQ(bf::FindFileNoCase(dir.str(), "mapp.dat"), "");
}

}  // namespace
