// The public operations: engine start and stop, the checks every operation
// makes, creating, opening, closing and deleting blocks, and exclusive use.
#include "recordstore/btbase.h"
#include "recordstore/engine.h"

#include "storetest.h"

#include <cstdio>
#include <functional>
#include <tuple>
#include <sys/wait.h>
#include <unistd.h>

using namespace isam;
using namespace storetest;

namespace {

constexpr int kLen = 32;

// Every operation on a block, with the arguments of a harmless call.
struct BlockOp {
    const char* name;
    std::function<void(TIsamFileBlock*)> call;
};

std::vector<BlockOp> BlockOps() {
    // The record is static, so the capture-free lambdas below can refer to it.
    static std::string rec = Record(kLen, "r");
    return {
        {"AddRec", [](TIsamFileBlock* b) { std::int32_t r = 0; AddRec(b, r, rec.data()); }},
        {"GetRec", [](TIsamFileBlock* b) { std::string d(kLen, '\0'); GetRec(b, 1, d.data()); }},
        {"PutRec", [](TIsamFileBlock* b) { PutRec(b, 1, rec.data()); }},
        {"DeleteRec", [](TIsamFileBlock* b) { DeleteRec(b, 1); }},
        {"FileLen", [](TIsamFileBlock* b) { EXPECT_EQ(FileLen(b), 0); }},
        {"UsedRecs", [](TIsamFileBlock* b) { EXPECT_EQ(UsedRecs(b), 0); }},
        {"AddKey", [](TIsamFileBlock* b) { AddKey(b, 1, 1, "A"); }},
        {"DeleteKey", [](TIsamFileBlock* b) { DeleteKey(b, 1, 1, "A"); }},
        {"FindKey", [](TIsamFileBlock* b) { std::int32_t r = 0; FindKey(b, 1, r, "A"); }},
        {"SearchKey", [](TIsamFileBlock* b) { std::int32_t r = 0; std::string k = "A"; SearchKey(b, 1, r, k); }},
        {"NextKey", [](TIsamFileBlock* b) { std::int32_t r = 0; std::string k; NextKey(b, 1, r, k); }},
        {"ClearKey", [](TIsamFileBlock* b) { ClearKey(b, 1); }},
    };
}

class PublicOpsTest : public EngineTest {};

TEST_F(PublicOpsTest, OperationsWithoutABlockAreRefused) {
    // A block object that was never opened must be refused just like a null pointer.
    TIsamFileBlock stranger;  // never opened: no tag, not in the list
    for (const BlockOp& op : BlockOps()) {
        op.call(nullptr);
        EXPECT_EQ(IsamError, ErrNotOpenBlock) << op.name;
        op.call(&stranger);
        EXPECT_EQ(IsamError, ErrNotOpenBlock) << op.name;
    }
}

TEST_F(PublicOpsTest, OperationsAfterExitIsamAreRefused) {
    TIsamFileBlock* b = createAndOpen("T", kLen, {{4, 0}});
    // The block opened above stays in hand, so each call below uses a pointer that was valid
    // before the engine stopped.
    ExitIsam();
    ASSERT_TRUE(IsamSucceeded);
    for (const BlockOp& op : BlockOps()) {
        op.call(b);
        EXPECT_EQ(IsamError, ErrNotInitialized) << op.name;
    }
    CreateFileBlock(blockName("U"), kLen, 0, {});
    EXPECT_EQ(IsamError, ErrNotInitialized);
    OpenFileBlock(b, blockName());
    EXPECT_EQ(IsamError, ErrNotInitialized);
    // Stopping an engine that is not running is itself an error.
    ExitIsam();
    EXPECT_EQ(IsamError, ErrNotInitialized);
}

TEST_F(PublicOpsTest, KeyOperationsCheckTheIndexNumber) {
    TIsamFileBlock* b = createAndOpen("T", kLen, {{4, 0}, {4, 1}});
    AddKey(b, 1, 1, "A");
    const std::string before = ReadWholeFile(indexFile());
    // Index numbers start at 1; with two indexes, 0, 3 and -1 are each refused, and the index file
    // stays unchanged.
    for (int k : {0, 3, -1}) {
        AddKey(b, k, 1, "B");
        EXPECT_EQ(IsamError, ErrKeyNumber) << k;
        DeleteKey(b, k, 1, "A");
        EXPECT_EQ(IsamError, ErrKeyNumber) << k;
        std::int32_t r = 0;
        FindKey(b, k, r, "A");
        EXPECT_EQ(IsamError, ErrKeyNumber) << k;
        ClearKey(b, k);
        EXPECT_EQ(IsamError, ErrKeyNumber) << k;
    }
    EXPECT_EQ(ReadWholeFile(indexFile()), before);
}

TEST_F(PublicOpsTest, ErrorClasses) {
    struct Case {
        std::int32_t error;
        int cls;
    };
    const Case cases[] = {{0, 0},     {9903, 1},  {10200, 1}, {10250, 1},  {10299, 1}, {10410, 1},
                          {9900, 2},  {10065, 2}, {10397, 2}, {10330, 2},  {10001, 3}, {10003, 3},
                          {10009, 3}, {10180, 4}, {10140, 4}, {10010, 4},  {10300, 4}, {9901, 4}};
    for (const Case& c : cases) {
        // IsamErrorClass reads the global IsamError, so each code is set there first; 0 maps to
        // class 0.
        IsamError = c.error;
        EXPECT_EQ(IsamErrorClass(), c.cls) << c.error;
    }
}

TEST(EngineStart, InitIsamChecksItsArguments) {
    struct Case {
        int mode;
        int buffers;
        std::int32_t error;
    };
    // Mode 0 needs at least 8 buffers, modes 1 and 3 are refused, and mode 2 with 8 buffers or
    // mode 0 with 200 succeeds.
    const Case cases[] = {{0, 7, ErrTooFewBuffers}, {1, 200, ErrNetMode}, {3, 200, ErrNetMode}, {2, 8, 0}, {0, 200, 0}};
    for (const Case& c : cases) {
        const int made = InitIsam(c.mode, c.buffers);
        EXPECT_EQ(IsamError, c.error) << c.mode << " " << c.buffers;
        // On success InitIsam returns the number of buffers, and on failure it returns 0.
        EXPECT_EQ(made, c.error == 0 ? c.buffers : 0);
        if (c.error == 0) {
            // A second start while the engine runs returns 0 and sets ErrAlreadyInitialized; the
            // engine is then stopped so each case begins uninitialised.
            EXPECT_EQ(InitIsam(c.mode, c.buffers), 0);
            EXPECT_EQ(IsamError, ErrAlreadyInitialized);
            ExitIsam();
            EXPECT_TRUE(IsamSucceeded);
        }
        EXPECT_FALSE(IsamInitialized());
    }
}

class CreateTest : public EngineTest {};

TEST_F(CreateTest, WrongArgumentsCreateNoFiles) {
    struct Case {
        const char* what;
        std::int32_t recordLength;
        std::vector<KeyInfo> keys;
        std::int32_t error;
    };
    // When both the record length and the index count are wrong, the index count's error is the
    // one reported.
    const Case cases[] = {
        {"record length 20", 20, {}, ErrRecordTooShort},
        {"101 indexes", kLen, std::vector<KeyInfo>(101, KeyInfo{4, 0}), ErrTooManyKeysAtCreate},
        {"key length 0", kLen, {{4, 0}, {0, 0}}, ErrBadKeyLenAtCreate},
        {"key length 31", kLen, {{31, 0}}, ErrBadKeyLenAtCreate},
        {"both record length and indexes", 20, std::vector<KeyInfo>(101, KeyInfo{4, 0}), ErrTooManyKeysAtCreate},
    };
    for (const Case& c : cases) {
        CreateFileBlock(blockName(), c.recordLength, static_cast<std::uint16_t>(c.keys.size()), c.keys);
        EXPECT_EQ(IsamError, c.error) << c.what;
        // A refused create must leave neither the data file nor the index file behind.
        EXPECT_FALSE(FileThere(dataFile())) << c.what;
        EXPECT_FALSE(FileThere(indexFile())) << c.what;
    }
}

TEST_F(CreateTest, ANewBlockIsByteExact) {
    CreateFileBlock(blockName(), 40, 2, {{4, 0}, {22, 1}});
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    EXPECT_FALSE(FileThere(journalFile()));  // made by the first open

    std::string data(40, '\0');
    // Data header: FreeHead -1 at offset 0, SlotLen 40 at offset 12 and the index count 2 at
    // offset 16, with every other byte zero.
    PutI32At(data, 0, -1);
    PutI32At(data, 12, 40);
    PutI32At(data, 16, 2);
    EXPECT_EQ(ReadWholeFile(dataFile()), data);

    // Each index header's length grows with its key length: 62 × 4 + 564 = 812 and 62 × 22 + 564 =
    // 1928, so the index file is 2740 bytes with the headers back to back.
    const std::int32_t len1 = 62 * 4 + 564;
    const std::int32_t len2 = 62 * 22 + 564;
    std::string index(static_cast<std::size_t>(len1 + len2), '\0');
    for (auto [offset, len, dups] : {std::tuple{0, len1, 0}, std::tuple{len1, len2, 1}}) {
        const auto at = static_cast<std::size_t>(offset);
        PutI32At(index, at + 0, -1);
        PutI32At(index, at + 12, len);
        // Byte 20 of each index header holds the duplicates flag, and offset 26 holds the 16-bit
        // value 62.
        index[at + 20] = static_cast<char>(dups);
        PutU16At(index, at + 26, 62);
    }
    EXPECT_EQ(ReadWholeFile(indexFile()), index);

    TIsamFileBlock* b = nullptr;
    OpenFileBlock(b, blockName());
    ASSERT_TRUE(IsamSucceeded);
    EXPECT_EQ(IsamDosError, 0);  // the missing journal was no failure
    // The first open creates the missing journal as a single zero byte without setting a system
    // error.
    EXPECT_EQ(ReadWholeFile(journalFile()), std::string(1, '\0'));
}

TEST_F(CreateTest, ABlockWithoutIndexesHasNoIndexFile) {
    TIsamFileBlock* b = createAndOpen("T", kLen, {});
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(FileThere(indexFile()));
    std::int32_t r = 0;
    AddRec(b, r, Record(kLen, "a").data());
    EXPECT_EQ(r, 1);
    // A block without indexes refuses even index 1.
    AddKey(b, 1, r, "A");
    EXPECT_EQ(IsamError, ErrKeyNumber);
}

TEST_F(CreateTest, NamesWithASemicolonPutTheIndexElsewhere) {
    // The data and journal files take the name before ';', and the index file takes the name after
    // it; deleting the block removes all three.
    const std::string name = dir_.file("D") + ";" + dir_.file("X");
    CreateFileBlock(name, kLen, 1, {{4, 0}});
    ASSERT_TRUE(IsamSucceeded);
    TIsamFileBlock* b = nullptr;
    OpenFileBlock(b, name);
    ASSERT_TRUE(IsamSucceeded);
    EXPECT_TRUE(FileThere(dir_.file("D.DAT")));
    EXPECT_TRUE(FileThere(dir_.file("X.IX")));
    EXPECT_TRUE(FileThere(dir_.file("D.DIA")));
    CloseFileBlock(b);
    DeleteFileBlock(name);
    EXPECT_TRUE(IsamSucceeded);
    EXPECT_FALSE(FileThere(dir_.file("D.DAT")));
    EXPECT_FALSE(FileThere(dir_.file("X.IX")));
    EXPECT_FALSE(FileThere(dir_.file("D.DIA")));
}

class OpenTest : public EngineTest {};

TEST_F(OpenTest, AMissingDataFileLeavesNoJournalBehind) {
    TIsamFileBlock* b = nullptr;
    OpenFileBlock(b, blockName());
    // A failed open leaves the pointer null and creates no journal.
    EXPECT_EQ(IsamError, ErrFileNotFound);
    EXPECT_EQ(b, nullptr);
    EXPECT_FALSE(FileThere(journalFile()));
}

TEST_F(OpenTest, DamagedFilesAreRefused) {
    CreateFileBlock(blockName(), kLen, 1, {{4, 0}});
    const std::string data = ReadWholeFile(dataFile());
    const std::string index = ReadWholeFile(indexFile());
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::int32_t error;
    };
    // Byte 20 of the data header marks the block in use, and an open refuses such a block with
    // ErrCannotOpenIndex.
    const Case cases[] = {
        {"data file marked in use", [&] { std::string d = data; d[20] = 1; WriteWholeFile(dataFile(), d); },
         ErrCannotOpenIndex},
        {"101 indexes", [&] { std::string d = data; d[16] = 101; WriteWholeFile(dataFile(), d); }, ErrBadDataFile},
        {"record length below 21", [&] { std::string d = data; PutI32At(d, 12, 8); WriteWholeFile(dataFile(), d); },
         ErrBadDataFile},
        {"short data header", [&] { WriteWholeFile(dataFile(), data.substr(0, 10)); }, ErrShortRead},
        {"index file missing", [&] { std::remove(indexFile().c_str()); }, ErrCannotOpenIndex},
    };
    for (const Case& c : cases) {
        // Both files are restored before each case, so only that case's damage is present.
        WriteWholeFile(dataFile(), data);
        WriteWholeFile(indexFile(), index);
        c.damage();
        TIsamFileBlock* b = nullptr;
        OpenFileBlock(b, blockName());
        EXPECT_EQ(IsamError, c.error) << c.what;
        EXPECT_EQ(b, nullptr) << c.what;
    }
}

TEST_F(OpenTest, ABlockOpenedTwiceInOneProcessIsRefusedTheSecondTime) {
    TIsamFileBlock* first = createAndOpen("T", kLen, {{4, 0}});
    AddKey(first, 1, 1, "A");
    TIsamFileBlock* second = nullptr;
    OpenFileBlock(second, blockName());
    // While the block is open, a second open, a fresh create and a delete in the same process all
    // fail, and the first handle still finds its key.
    EXPECT_EQ(IsamError, ErrGeneral);
    EXPECT_EQ(second, nullptr);
    // Nor may it be created anew or deleted under the first one's feet.
    CreateFileBlock(blockName(), kLen, 1, {{4, 0}});
    EXPECT_FALSE(IsamSucceeded);
    DeleteFileBlock(blockName());
    EXPECT_FALSE(IsamSucceeded);
    EXPECT_TRUE(FileThere(journalFile()));
    std::int32_t r = 0;
    FindKey(first, 1, r, "A");
    EXPECT_TRUE(IsamSucceeded);
    EXPECT_EQ(r, 1);
    ExpectSoundStore(dataFile(), indexFile());
}

TEST_F(OpenTest, AnotherProcessCannotOpenAnOpenBlock) {
    TIsamFileBlock* b = createAndOpen("T", kLen, {{4, 0}});
    ASSERT_NE(b, nullptr);
    const std::string before = ReadWholeFile(dataFile()) + ReadWholeFile(indexFile());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The forked child inherits the engine, so it stops that copy and starts its own before trying
    // to open.
    if (child == 0) {
        // A fresh engine in the child, as a second copy of the program.
        ExitIsam();
        int code = 1;
        if (InitIsam(0, 8) > 0) {
            TIsamFileBlock* other = nullptr;
            OpenFileBlock(other, blockName());
            // The child exits with 0 if the open is refused with ErrGeneral, 2 if it is not, and 1
            // if its engine fails to start.
            code = (other == nullptr && IsamError == ErrGeneral) ? 0 : 2;
        }
        // _exit ends the child without running the exit handlers and buffered output it shares
        // with the test process.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The refused open in the other process must leave the data and index files byte-identical.
    EXPECT_EQ(ReadWholeFile(dataFile()) + ReadWholeFile(indexFile()), before);
    CloseFileBlock(b);
    OpenFileBlock(b, blockName());  // free again once closed
    EXPECT_TRUE(IsamSucceeded) << IsamError;
}

TEST_F(OpenTest, CloseAndReopenKeepEverything) {
    TIsamFileBlock* b = createAndOpen("T", kLen, {{6, 0}, {6, 1}});
    // No record is freed while these are added, so record i lands in slot i + 1.
    for (int i = 0; i < 500; ++i) {
        std::int32_t r = 0;
        AddRec(b, r, Record(kLen, std::to_string(i)).data());
        AddKey(b, 1, r, "U" + std::to_string(i));
        AddKey(b, 2, r, "D" + std::to_string(i % 7));
    }
    // Deleting every third i from 0 to 498 removes 167 records and leaves 333.
    for (int i = 0; i < 500; i += 3) {
        DeleteKey(b, 1, i + 1, "U" + std::to_string(i));
        DeleteKey(b, 2, i + 1, "D" + std::to_string(i % 7));
        DeleteRec(b, i + 1);
    }
    const StoreView before(dataFile(), indexFile());
    CloseFileBlock(b);
    EXPECT_EQ(b, nullptr);
    OpenFileBlock(b, blockName());
    ASSERT_TRUE(IsamSucceeded);
    const StoreView after(dataFile(), indexFile());
    EXPECT_EQ(after.signature(), before.signature());
    EXPECT_EQ(UsedRecs(b), 500 - 167);
    std::int32_t r = 0;
    FindKey(b, 1, r, "U499");
    EXPECT_EQ(r, 500);
    ExpectSoundStore(dataFile(), indexFile());
}

TEST_F(OpenTest, CloseOfABlockNotOpen) {
    TIsamFileBlock* b = nullptr;
    // Closing a null pointer or a block that was never opened gives ErrCloseNotOpen.
    CloseFileBlock(b);
    EXPECT_EQ(IsamError, ErrCloseNotOpen);
    TIsamFileBlock stranger;
    b = &stranger;
    CloseFileBlock(b);
    EXPECT_EQ(IsamError, ErrCloseNotOpen);
}

TEST_F(OpenTest, ExitIsamClosesEveryOpenBlock) {
    createAndOpen("A", kLen, {{4, 0}});
    createAndOpen("B", kLen, {});
    // Stopping the engine closes both open blocks, so after a restart block A opens again.
    ExitIsam();
    EXPECT_TRUE(IsamSucceeded);
    ASSERT_GT(InitIsam(0, 8), 0);
    TIsamFileBlock* b = nullptr;
    OpenFileBlock(b, blockName("A"));  // not held any more
    EXPECT_TRUE(IsamSucceeded) << IsamError;
}

TEST_F(OpenTest, DeleteFileBlockOfAMissingBlock) {
    DeleteFileBlock(blockName("none"));
    EXPECT_EQ(IsamError, ErrFileNotFound);
}

// --- Without journal: the mode of the rebuild ---------------------------------

TEST_F(OpenTest, WithoutJournalTheInUseByteGuardsTheFilesUntilClose) {
    CreateFileBlock(blockName(), kLen, 1, {{6, 0}});
    TIsamFileBlock* b = nullptr;
    OpenFileBlock(b, blockName());
    CloseFileBlock(b);
    ASSERT_TRUE(FileThere(journalFile()));
    // Opened in this mode, the block deletes the old journal and sets the in-use byte at offset 20
    // of the data header until it is closed.
    OpenFileBlockMode(b, blockName(), OpenMode{false, false});
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    EXPECT_FALSE(FileThere(journalFile()));  // the old journal goes
    for (int i = 1; i <= 300; ++i) {
        std::int32_t r = 0;
        AddRec(b, r, Record(kLen, "n").data());
        AddKey(b, 1, r, "K" + std::to_string(1000 + i));
        ASSERT_TRUE(IsamSucceeded) << IsamError;
    }
    EXPECT_EQ(ReadWholeFile(dataFile())[20], 1);  // in use while open
    CloseFileBlock(b);
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    EXPECT_EQ(ReadWholeFile(dataFile())[20], 0);
    ExpectSoundStore(dataFile(), indexFile());
    // All 300 keys added without a journal are present after the close.
    EXPECT_EQ(StoreView(dataFile(), indexFile()).checkIndex(1).entryCount, 300);
}

}  // namespace
