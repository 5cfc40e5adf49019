// The start of the record store by the program, and the lock primitives of
// the network modes.
#include "recordstore/btbase.h"
#include "recordstore/engine.h"
#include "recordstore/netmode.h"
#include "platform/services.h"
#include "text/messages.h"

#include "storetest.h"
#include "support/fakeservices.h"

using namespace isam;
using namespace storetest;

namespace {

// Fixture that puts a recording message presenter in place for each test, so boxes shown during a
// start can be inspected, and ends the engine if a test left it running.
class StartTest : public ::testing::Test {
protected:
    // TearDown runs even when an assertion stops a test midway, so an engine left initialised by a
    // failed case does not carry over into the next test.
    void TearDown() override {
        if (IsamInitialized()) ExitIsam();
    }
    testfakes::RecordingPresenter presenter_;
    // For the fixture's lifetime the scoped service installs &presenter_ as the platform
    // presenter; it is declared after presenter_ and so is destroyed first, before the presenter
    // it points to.
    platform::ScopedService<platform::MessagePresenter> installed_{platform::services().presenter, &presenter_};
};

TEST_F(StartTest, AnArgumentHoldingNetSelectsTheNetworkMode) {
    struct Case {
        std::vector<std::string> args;
        int mode;
    };
    // A case-insensitive "/NET" inside an argument selects network mode, as the mixed-case and
    // prefixed forms show; "NET" without the slash and the shorter "/NE" do not.
    const std::vector<Case> cases = {
        {{"bftulo"}, SingleUserMode},
        {{"bftulo", "/NET"}, NetworkMode},
        {{"bftulo", "/net"}, NetworkMode},
        {{"bftulo", "x/NeTy"}, NetworkMode},
        {{"bftulo", "NET", "/NE"}, SingleUserMode},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(StartRecordStore(c.args));
        // The last argument is streamed so a failing case can be identified.
        EXPECT_EQ(CurrentNetMode(), c.mode) << c.args.back();
        EXPECT_EQ(WorkstationLimit(), c.mode == NetworkMode ? NetworkWorkstationLimit : 0);
        // Each case ends the engine, because a second start on a running engine fails, as the next
        // test shows.
        ExitIsam();
    }
    EXPECT_TRUE(presenter_.boxes.empty());
}

TEST_F(StartTest, AFailedStartIsReportedInTheMessageLineAndABox) {
    // Starting the engine directly first makes StartRecordStore's own initialisation fail.
    ASSERT_GT(InitIsam(0, 8), 0);
    EXPECT_FALSE(StartRecordStore({"bftulo"}));  // already started: 10450
    const std::string expectedStart =
        "IsamDosError:   0 IsamError: 10450 IsamErrorClass:  4Ej tillr\xE4"
        "ckligt minne vid initiering av BTREE!eller, Fel n\xE4tverk.";
    // Only the prefix is compared; the rest of the message line is checked just by its total
    // length of 160.
    EXPECT_EQ(text::LastMessage().substr(0, expectedStart.size()), expectedStart);
    EXPECT_EQ(text::LastMessage().size(), 160u);
    ASSERT_EQ(presenter_.boxes.size(), 1u);
    EXPECT_EQ(presenter_.boxes[0].boxClass, platform::ClassInformation);
}

// Engine fixture that clears any lock waiter before the base tear-down, so later code never calls
// a lambda that captured a destroyed local.
class LockTest : public EngineTest {
protected:
    void TearDown() override {
        SetLockWaiter(nullptr);
        EngineTest::TearDown();
    }
};

TEST_F(LockTest, TheNetworkModeRetriesALockedRangeForAWhile) {
    ExitIsam();
    // Locks reach the file only in network mode, as the single-user test below shows.
    ASSERT_GT(InitIsam(NetworkMode, 8), 0);
    WriteWholeFile(dir_.file("f"), "0123456789");
    // Two handles on the same file, so a range locked through one conflicts with the other.
    TIsamFileHandle a;
    TIsamFileHandle b;
    a.SetName(dir_.file("f"));
    b.SetName(dir_.file("f"));
    ASSERT_TRUE(OpenExisting(a, true, false));
    ASSERT_TRUE(OpenExisting(b, true, false));

    std::vector<int> waits;
    // The waiter takes the place of the pause between retries and records each requested pause in
    // milliseconds.
    SetLockWaiter([&](int ms) { waits.push_back(ms); });
    int attempts = 0;
    FaultInjectingFileSystem watch;
    watch.setHook([&](const FsEvent& e) {
        if (e.kind == FsLock) ++attempts;
        return FsDecision{};
    });
    ScopedFileSystem installed(watch);

    ResetStatus();
    EXPECT_TRUE(LockRange(a, 0, 4));
    // Cleared so only the attempts of the conflicting lock are counted.
    attempts = 0;
    EXPECT_FALSE(LockRange(b, 2, 4));  // overlaps the range a holds
    EXPECT_EQ(attempts, LockWaitMs / LockRetryMs);
    // There is one pause fewer than attempts, since none follows the last. For example, if
    // LockWaitMs were 1000 and LockRetryMs 100, there would be ten attempts and nine pauses of
    // 100.
    EXPECT_EQ(waits, std::vector<int>(LockWaitMs / LockRetryMs - 1, LockRetryMs));
    EXPECT_FALSE(IsamSucceeded);

    ResetStatus();
    // Bytes 4 to 7 begin where a's bytes 0 to 3 end, so the ranges touch without overlapping.
    EXPECT_TRUE(LockRange(b, 4, 4));  // no overlap
    EXPECT_TRUE(UnlockRange(a, 0, 4));
    // Once a has unlocked, b can take the range a held.
    EXPECT_TRUE(LockRange(b, 0, 4));
    CloseFile(a);
    CloseFile(b);
}

// Without network mode, lock and unlock both succeed and no lock call reaches the file system,
// even for a handle that is named but never opened.
TEST_F(LockTest, TheSingleUserModeNeverTouchesTheFile) {
    int attempts = 0;
    FaultInjectingFileSystem watch;
    watch.setHook([&](const FsEvent& e) {
        if (e.kind == FsLock) ++attempts;
        return FsDecision{};
    });
    ScopedFileSystem installed(watch);
    TIsamFileHandle h;
    h.SetName(dir_.file("none"));
    EXPECT_TRUE(LockRange(h, 0, 4));
    EXPECT_TRUE(UnlockRange(h, 0, 4));
    EXPECT_EQ(attempts, 0);
}

}  // namespace
