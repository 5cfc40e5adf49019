// The message line, message boxes by kind, MsgCode and the owner stack, with
// a presenter that records every box.
#include <gtest/gtest.h>

#include "text/codepage.h"
#include "support/fakeservices.h"
#include "text/messages.h"

using namespace text;

namespace {

// The message line and the owner stack are shared state that outlives a test, so both are cleared
// before each test. The owners are cleared again afterwards, so that pushes left by a failed test
// cannot reach the next one.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        SetLastMessage("");
        ResetOwners();
    }
    void TearDown() override { ResetOwners(); }
    // Installing the fakes for the fixture's lifetime sends every box to the recording presenter
    // instead of the screen.
    testfakes::FakeServices fakes;
};

}  // namespace

// Kinds below 100, negative ones included, return 1 and show no box; they only set the message
// line. Each of the three calls shows this, and the 200 characters are cut to 160.
TEST_F(Messages, ClassZeroOnlySetsTheMessageLine) {
    EXPECT_EQ(MsgBox(1, "Konto saknas"), 1);
    EXPECT_EQ(LastMessage(), "Konto saknas");
    EXPECT_EQ(MsgBox(99, std::string(200, 'x')), 1);
    EXPECT_EQ(LastMessage(), std::string(160, 'x'));
    EXPECT_EQ(MsgBox(-250, "negativ"), 1);  // a negative kind is no box either
    EXPECT_EQ(LastMessage(), "negativ");
    EXPECT_TRUE(fakes.presenter.boxes.empty());
}

// The serial grows on every set, so a reader watching it notices a repeated message that a text
// comparison would miss.
TEST_F(Messages, EverySetCountsAsANewMessageEvenWithTheSameText) {
    const unsigned before = LastMessageSerial();
    SetLastMessage("Klart");
    SetLastMessage("Klart");
    EXPECT_EQ(LastMessageSerial(), before + 2);
    SetLastMessage(std::string(170, 'y'));
    EXPECT_EQ(LastMessage().size(), MaxMessageLen);
}

TEST_F(Messages, BoxClassesCaptionsAndAnswers) {
    const struct {
        int kind;
        int answer;
        int boxClass;
        std::string caption;
    } cases[] = {
        {101, platform::BoxYes, 1, "??"},       {150, platform::BoxNo, 1, "??"},
        {201, platform::BoxOk, 2, "info"},      {301, platform::BoxRetry, 3, "error"},
        {399, platform::BoxAbort, 3, "error"},  {450, platform::BoxOk, 4, "error"},
        {25599, platform::BoxOk, 255, "error"},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so index 0 is always this row's box.
        fakes.presenter.boxes.clear();
        fakes.presenter.answer = c.answer;
        // A known line is set first to prove that showing a box leaves it as it was.
        SetLastMessage("line");
        EXPECT_EQ(MsgBox(c.kind, "Text"), c.answer) << c.kind;
        ASSERT_EQ(fakes.presenter.boxes.size(), 1u) << c.kind;
        EXPECT_EQ(fakes.presenter.boxes[0].boxClass, c.boxClass) << c.kind;
        EXPECT_EQ(fakes.presenter.boxes[0].caption, c.caption) << c.kind;
        EXPECT_EQ(fakes.presenter.boxes[0].text, "Text") << c.kind;
        EXPECT_EQ(LastMessage(), "line") << "a box leaves the message line alone";
    }
}

// MsgBox first takes the text as OEM when it holds one of the OEM letters and then converts it to
// UTF-8, while MsgBoxAnsi converts straight from the Windows page. 0x84 thus becomes ä through
// MsgBox but „ through MsgBoxAnsi. Once the OEM step runs it converts every byte, which is why the
// mixed row turns the Windows 0xE4 into õ.
TEST_F(Messages, BoxTextsAreShownInUtf8AfterTheOemStep) {
    const struct {
        std::string in;
        std::string withOemStep;  // MsgBox
        std::string asIs;         // MsgBoxAnsi
    } cases[] = {
        {"\x84", "\xC3\xA4", "\xE2\x80\x9E"},                              // OEM ä / Windows „
        {"K\xF6p", "K\xC3\xB6p", "K\xC3\xB6p"},                            // Windows ö only: no OEM step
        {"\x84\xE4", "\xC3\xA4\xC3\xB5", "\xE2\x80\x9E\xC3\xA4"},          // the whole text is taken as OEM
        {"\x82", "\xE2\x80\x9A", "\xE2\x80\x9A"},                          // OEM é alone does not start it
        {"\x8F\x8E\x99\x86\x94", "\xC3\x85\xC3\x84\xC3\x96\xC3\xA5\xC3\xB6",
         "\xC2\x8F\xC5\xBD\xE2\x84\xA2\xE2\x80\xA0\xE2\x80\x9D"},
    };
    for (const auto& c : cases) {
        fakes.presenter.boxes.clear();
        MsgBox(201, c.in);
        MsgBoxAnsi(201, c.in);
        ASSERT_EQ(fakes.presenter.boxes.size(), 2u);
        EXPECT_EQ(fakes.presenter.boxes[0].text, c.withOemStep) << c.in;
        EXPECT_EQ(fakes.presenter.boxes[1].text, c.asIs) << c.in;
    }
}

// 159 letters plus three two-byte-in-UTF-8 letters: the cut to 160 keeps exactly one ä. The
// expected text is 161 bytes long, so the cut is made on the single-byte text before the
// conversion to UTF-8.
TEST_F(Messages, BoxTextIsCutTo160CharactersBeforeItIsShown) {
    MsgBox(201, std::string(159, 'a') + "\xE4\xE4\xE4");
    ASSERT_EQ(fakes.presenter.boxes.size(), 1u);
    EXPECT_EQ(fakes.presenter.boxes[0].text, std::string(159, 'a') + "\xC3\xA4");
}

TEST_F(Messages, TableTextsWithOemLettersAreShownCorrectly) {
    MsgBox(301, ErrorText(101));
    MsgBox(301, ErrorText(10193));
    ASSERT_EQ(fakes.presenter.boxes.size(), 2u);
    EXPECT_EQ(fakes.presenter.boxes[0].text, "Skrivfel p\xC3\xA5 skivan");
    EXPECT_EQ(fakes.presenter.boxes[1].text, "Btree: PutRec: F\xC3\xB6rs\xC3\xB6k att skriva record noll");
}

// The history line shows the same converted text as a box would.
TEST_F(Messages, TableTextsWithOemLettersReachTheMessageLineConverted) {
    // The message line keeps Windows bytes, not UTF-8: the OEM å of the table text arrives as
    // 0xE5. In the next case the Windows ä bytes stay as they are, although a box runs the OEM
    // step over the whole text.
    MsgBox(1, "Kan ej skriva: " + ErrorText(101));
    EXPECT_EQ(LastMessage(), "Kan ej skriva: Skrivfel p\xE5 skivan");
    MsgBox(1, "\xE4r ofullst\xE4ndig: " + ErrorText(101));  // the Windows letters stay
    EXPECT_EQ(LastMessage(), "\xE4r ofullst\xE4ndig: Skrivfel p\xE5 skivan");
    MsgBoxAnsi(1, "K\x94p");  // without the OEM step the text stays as given
    EXPECT_EQ(LastMessage(), "K\x94p");
}

// For kinds of 100 and above, MsgCode shows the prepared line as the box text and returns false
// only for No, Abort or Cancel. Below 100 it shows no box and returns true; some kinds keep the
// line, some clear it and some set a fixed text. The hundreds only pick the box: 239 sets the same
// text as 39 (239 mod 100) and shows it in a class 2 box.
TEST_F(Messages, MsgCodeSetsItsTextAndTellsTheAnswer) {
    const std::string prepared = "Vill du ta bort kontot?";
    const struct {
        int kind;
        int answer;
        std::string line;  // the message line afterwards
        bool result;
        int boxes;
    } cases[] = {
        {101, platform::BoxYes, prepared, true, 1},
        {101, platform::BoxNo, prepared, false, 1},
        {201, platform::BoxOk, prepared, true, 1},
        {301, platform::BoxAbort, prepared, false, 1},
        {301, platform::BoxRetry, prepared, true, 1},
        {301, platform::BoxIgnore, prepared, true, 1},
        {150, platform::BoxCancel, prepared, false, 1},
        {1, platform::BoxNo, prepared, true, 0},
        {16, platform::BoxNo, prepared, true, 0},
        {0, platform::BoxNo, "", true, 0},
        {34, platform::BoxNo, "", true, 0},
        {7, platform::BoxNo, "Datafiler saknas/ ej i aktuellt bibliotek", true, 0},
        {31, platform::BoxNo, "Filerna \xF6ppna....", true, 0},
        {33, platform::BoxNo, "Filerna st\xE4ngda..", true, 0},
        {36, platform::BoxNo, "Printerutskriften klar..!", true, 0},
        {39, platform::BoxNo, "Databas ej vald/ datafiler saknas!", true, 0},
        {239, platform::BoxOk, "Databas ej vald/ datafiler saknas!", true, 1},
    };
    for (const auto& c : cases) {
        fakes.presenter.boxes.clear();
        fakes.presenter.answer = c.answer;
        // Reset for every row, because rows that keep the line would otherwise show the previous
        // row's text.
        SetLastMessage(prepared);
        EXPECT_EQ(MsgCode(c.kind), c.result) << c.kind;
        EXPECT_EQ(LastMessage(), c.line) << c.kind;
        ASSERT_EQ(static_cast<int>(fakes.presenter.boxes.size()), c.boxes) << c.kind;
        if (c.boxes == 1) {
            // The box receives the Windows line converted to UTF-8, so the expected text is
            // converted the same way.
            EXPECT_EQ(fakes.presenter.boxes[0].text, AnsiToUtf8(c.line)) << c.kind;
        }
    }
}

// The depth counts every push, but only 33 owners are kept. At 35, TopOwner gives null, and after
// two pops the 33rd window is on top again. Popping an empty stack leaves the depth at zero.
TEST_F(Messages, OwnerStackKeeps33) {
    // Only the addresses are used. Index 0 is skipped so that a window's index equals the depth
    // after it is pushed.
    int windows[40];
    EXPECT_EQ(TopOwner(), nullptr);
    PushOwner(&windows[1]);
    PushOwner(&windows[2]);
    EXPECT_EQ(TopOwner(), &windows[2]);
    PopOwner();
    EXPECT_EQ(TopOwner(), &windows[1]);
    PopOwner();
    PopOwner();  // popping an empty stack keeps it empty
    EXPECT_EQ(OwnerDepth(), 0);
    EXPECT_EQ(TopOwner(), nullptr);

    for (int i = 1; i <= 35; ++i) PushOwner(&windows[i]);
    EXPECT_EQ(OwnerDepth(), 35);
    EXPECT_EQ(TopOwner(), nullptr);  // deeper than the stack holds
    PopOwner();
    PopOwner();
    EXPECT_EQ(TopOwner(), &windows[33]);
    ResetOwners();
    EXPECT_EQ(OwnerDepth(), 0);
}
