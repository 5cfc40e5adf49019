// Progress-counter stack: nesting, the shared cancel flag, line selection,
// the OEM step and the failures, observed through a recording window factory.
#include "progress/counters.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "text/messages.h"

namespace {

using namespace settings;

// What one fake window saw; it outlives the window so tests can look after close.
struct WindowLog {
    // The spec handed to create(), kept so tests can check level, lines, owner and caption.
    CounterSpec request;
    // One slot per window line; setLine uses at(), so an index outside the array throws instead of
    // writing past it.
    std::array<std::string, CounterLineCount> lines;
    int writes = 0;
    bool pressed = false;  // the fake "avbryt"
    bool destroyed = false;
};

// FakeWindow shares its log through shared_ptr, so the log, including the destroyed mark, can
// still be read after the counter code deletes the window.
class FakeWindow : public CounterWindow {
public:
    explicit FakeWindow(std::shared_ptr<WindowLog> log) : log_(std::move(log)) {}
    ~FakeWindow() override { log_->destroyed = true; }
    void setLine(int index, const std::string& utf8) override {
        log_->lines.at(index) = utf8;
        ++log_->writes;
    }
    bool cancelled() const override { return log_->pressed; }
private:
    std::shared_ptr<WindowLog> log_;
};

// When fail is set, create() returns null without recording anything. Otherwise it logs every
// window it makes, in the order of creation.
class RecordingFactory : public CounterWindowFactory {
public:
    std::unique_ptr<CounterWindow> create(const CounterSpec& request) override {
        if (fail) return nullptr;
        auto log = std::make_shared<WindowLog>();
        log->request = request;
        made.push_back(log);
        return std::make_unique<FakeWindow>(log);
    }
    bool fail = false;
    std::vector<std::shared_ptr<WindowLog>> made;
};

int ownerToken;  // any window will do: only its address is passed around

class CountersTest : public ::testing::Test {
protected:
    // The counter stack is global state, so it is cleared before each test. The hook counts how
    // often pending events are run.
    void SetUp() override {
        ResetCounters();
        SetCounterWindowFactory(&factory);
        SetCounterMainWindow(&ownerToken);
        SetPendingEventsHook([this] { ++pendingRuns; });
    }
    // The factory dies with the fixture, so its pointer must be cleared here or the next test
    // would reach a destroyed object.
    void TearDown() override {
        ResetCounters();
        SetCounterWindowFactory(nullptr);
        SetCounterMainWindow(nullptr);
        SetPendingEventsHook({});
    }
    RecordingFactory factory;
    int pendingRuns = 0;
};

// Only four levels get a window, numbered 1 to 4. The fifth still counts toward the depth.
TEST_F(CountersTest, FiveLevelsShowFourWindowsAndOnlyTheInnermostGetsTexts) {
    for (int i = 0; i < 5; ++i) OpenFormCounter(&ownerToken, 4, "level");
    EXPECT_EQ(CounterDepth(), 5);
    ASSERT_EQ(factory.made.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(factory.made[i]->request.level, i + 1);

    CounterText(2, "fifth");  // the fifth level has no window: nobody shows it
    for (const auto& w : factory.made) EXPECT_EQ(w->writes, 0);

    CloseCounter();  // the fifth level only lowers the depth
    EXPECT_EQ(CounterDepth(), 4);
    EXPECT_FALSE(factory.made[3]->destroyed);
    CounterText(2, "fourth");
    EXPECT_EQ(factory.made[3]->lines[0], "fourth");
    EXPECT_EQ(factory.made[2]->writes, 0);

    CloseCounter();
    EXPECT_TRUE(factory.made[3]->destroyed);
    CounterText(2, "third");
    EXPECT_EQ(factory.made[2]->lines[0], "third");

    while (CounterDepth() > 0) CloseCounter();
    for (const auto& w : factory.made) EXPECT_TRUE(w->destroyed);
}

// One cancel flag serves the whole stack, so a press in the inner window also cancels the outer
// operation.
TEST_F(CountersTest, CancelInTheInnerCounterIsSeenByBothOperations) {
    OpenFormCounter(&ownerToken, 4, "outer");
    OpenFormCounter(&ownerToken, 4, "inner");
    EXPECT_FALSE(CounterCancelled());

    factory.made[1]->pressed = true;
    EXPECT_TRUE(CounterCancelled());  // the inner operation's poll

    CounterText(2, "after cancel");  // texts stop once cancelled
    EXPECT_EQ(factory.made[1]->writes, 0);

    CloseCounter();
    EXPECT_TRUE(CounterCancelled());  // the outer operation's poll
    CloseCounter();
    // Closing every level leaves the flag raised; only opening the next counter clears it.
    EXPECT_TRUE(CounterCancelled());  // stays set until the next window

    OpenFormCounter(&ownerToken, 4, "next");
    EXPECT_FALSE(CounterCancelled());
    CloseCounter();
}

// CounterCancelPressed raises the flag without a window press. Afterwards CounterText returns
// before even running the pending-events hook.
TEST_F(CountersTest, AWindowMayRaiseTheFlagDirectly) {
    OpenFormCounter(&ownerToken, 3, "one");
    CounterCancelPressed();
    EXPECT_TRUE(CounterCancelled());
    const int before = pendingRuns;
    CounterText(2, "ignored");
    EXPECT_EQ(pendingRuns, before);  // a cancelled counter does nothing at all
    CloseCounter();
}

struct LineCase {
    int line;
    int index;
};

class CounterLineTest : public CountersTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CounterLineTest, LineNumberSelectsTheTextLine) {
    OpenFormCounter(&ownerToken, 10, "lines");
    CounterText(GetParam().line, "x");
    const auto& log = *factory.made.at(0);
    EXPECT_EQ(log.writes, 1);
    EXPECT_EQ(log.lines[GetParam().index], "x");
    EXPECT_EQ(CounterLineIndex(GetParam().line), GetParam().index);
    CloseCounter();
}

// Every case fits index = (line − 2) % 8 with a negative remainder shown at 0. For example 17
// gives 15 % 8 = 7, and −20 gives −22 % 8 = −6, which shows at 0.
INSTANTIATE_TEST_SUITE_P(Lines, CounterLineTest,
                         ::testing::Values(LineCase{2, 0}, LineCase{3, 1}, LineCase{9, 7},
                                           LineCase{10, 0},  // wraps to the first line
                                           LineCase{17, 7}, LineCase{1, 0},  // -1 mod 8 is negative
                                           LineCase{-20, 0}, LineCase{0, 0}),
                         [](const auto& info) {
                             // Parameterized test names may hold only letters, digits and
                             // underscores, so a negative line becomes "minus" plus its magnitude.
                             const int line = info.param.line;
                             return (line < 0 ? "minus" : "line") + std::to_string(line < 0 ? -line : line);
                         });

struct OemCase {
    const char* name;
    const char* ansi;
    const char* shownUtf8;
};

class CounterOemTest : public CountersTest, public ::testing::WithParamInterface<OemCase> {};

TEST_P(CounterOemTest, OemLettersAreShownAsLetters) {
    OpenFormCounter(&ownerToken, 3, "oem");
    CounterText(2, GetParam().ansi);
    EXPECT_EQ(factory.made.at(0)->lines[0], GetParam().shownUtf8);
    CloseCounter();
}

// Bytes in the OEM letter set are shown as those letters. Other high bytes, such as 0xE4 and 0x82,
// keep their ordinary single-byte meaning.
INSTANTIATE_TEST_SUITE_P(
    Texts, CounterOemTest,
    ::testing::Values(OemCase{"OemSmallA", "V\x84rde", "V\xC3\xA4rde"},
                      OemCase{"OemCapitals", "\x8F" "ke \x99l", "\xC3\x85ke \xC3\x96l"},
                      OemCase{"WindowsSmallA", "V\xE4rde", "V\xC3\xA4rde"},
                      // é in OEM alone is not one of the six letters: left as it stands
                      OemCase{"OemEAlone", "Caf\x82", "Caf\xE2\x80\x9A"}),
    [](const auto& info) { return std::string(info.param.name); });

// The frame counter gets the main window from SetUp as its owner and no cancel button. The visible
// lines fit last line minus two, capped at eight: 3 gives 1, and 14 gives 12, capped to 8.
TEST_F(CountersTest, WindowGeometryFollowsLastLineAndKind) {
    OpenFrameCounter(3, "frame");
    OpenFormCounter(&ownerToken, 14, "form");
    ASSERT_EQ(factory.made.size(), 2u);
    EXPECT_EQ(factory.made[0]->request.visibleLines, 1);
    EXPECT_FALSE(factory.made[0]->request.cancellable);
    EXPECT_EQ(factory.made[0]->request.owner, &ownerToken);
    EXPECT_EQ(factory.made[1]->request.visibleLines, 8);
    EXPECT_TRUE(factory.made[1]->request.cancellable);
    EXPECT_EQ(factory.made[1]->request.captionUtf8, "form");
    CloseCounter();
    CloseCounter();
}

// A level without an owner, or opened while no factory is set, still counts toward the depth.
// CounterText on it still runs pending events.
TEST_F(CountersTest, LevelsWithoutOwnerOrFactoryHaveNoWindowButCount) {
    OpenCounter(nullptr, true, 4, "no owner");
    SetCounterWindowFactory(nullptr);
    OpenFormCounter(&ownerToken, 4, "no factory");
    EXPECT_EQ(CounterDepth(), 2);
    EXPECT_TRUE(factory.made.empty());
    const int before = pendingRuns;
    CounterText(2, "nobody");
    EXPECT_EQ(pendingRuns, before + 1);  // events still run
    CloseCounter();
    CloseCounter();
    EXPECT_EQ(CounterDepth(), 0);
}

// When a window cannot be made, a message is set, the level still counts, and text calls simply
// have nowhere to go.
TEST_F(CountersTest, AWindowThatCannotBeMadeIsReportedAndTheOperationGoesOn) {
    text::SetLastMessage("");
    factory.fail = true;
    OpenFormCounter(&ownerToken, 4, "broken");
    EXPECT_EQ(text::LastMessage(), "Kan ej skapa dialog");
    EXPECT_EQ(CounterDepth(), 1);
    CounterText(2, "still fine");
    EXPECT_FALSE(CounterCancelled());
    CloseCounter();
    EXPECT_EQ(CounterDepth(), 0);
}

// A close with nothing open leaves the depth at 0 instead of going negative, so the next open
// starts at depth 1 as usual.
TEST_F(CountersTest, UnmatchedCloseLeavesTheDepthAtZero) {
    CloseCounter();
    EXPECT_EQ(CounterDepth(), 0);
    OpenFormCounter(&ownerToken, 3, "after");
    EXPECT_EQ(CounterDepth(), 1);
    EXPECT_EQ(factory.made.size(), 1u);
    CloseCounter();
}

}  // namespace
