// Giro forms on the recording surface: the three character-box rules
// (every digit's box for 1234, 1234.5 and 12345678.90), the fitted fields
// at their places, and a printout of forms through the label sheets.
#include <gtest/gtest.h>

#include <utility>

#include "registers/giroprint.h"
#include "registers_support.h"

namespace {

using namespace registers;
using regtest::FakeHost;
using regtest::RecordingPrinter;

// At 254 dots per inch a device pixel is a tenth of a millimetre.
constexpr int TenthDpi = 254;

// The characters and the left edges of their boxes. The same boxes are
// drawn on the recording surface, and each character must be drawn centred
// in its own box (its box moved right by half the room the character leaves).
std::vector<std::pair<std::string, int>> Boxes(const std::string& amount, int x, int width, int height,
                                               GiroDrawing rule) {
    const LabelRect rightmost{x, -100, x + width, -100 - height};
    const std::vector<CharacterBox> boxes = CharacterBoxes(amount, rightmost, rule);
    RecordingPrinter printer(2100, 2970, TenthDpi);
    FakeHost host;
    frame::TLabelEnv e = regtest::LabelSetup(0, 0, 1850, 1018, 1850, 1018, 1, 1, 1);
    LabelPrint print(e, host);
    EXPECT_TRUE(print.StartLabelPrint("giroblanketter"));
    PrintCharacterBoxes(print, amount, rightmost, rule);
    print.StopLabelPrint();

    std::vector<std::pair<std::string, int>> out;
    std::size_t i = 0;
    const platform::ModelFontMeasurer model;
    for (const auto& op : printer.last().ops) {
        if (op.kind != platform::RecordedOp::Text) continue;
        EXPECT_LT(i, boxes.size());
        if (i >= boxes.size()) break;
        const LabelRect& b = boxes[i].box;
        EXPECT_EQ(op.text, std::string(1, boxes[i].character));
        const int w = model.textWidth(op.font, TenthDpi, op.text);
        EXPECT_EQ(op.x1, b.left + RoundHalfEven((b.right - b.left - w) / 2.0)) << op.text;
        EXPECT_GE(op.y1, -b.top);
        EXPECT_LE(op.y1, -b.bottom);
        ++i;
    }
    EXPECT_EQ(i, boxes.size());
    for (const CharacterBox& c : boxes) out.emplace_back(std::string(1, c.character), c.box.left);
    return out;
}

using Drawn = std::vector<std::pair<std::string, int>>;

TEST(CharacterBoxes, PostgiroAmountSkipsThePointAndWidensAfterTheFifthAndEighth) {
    EXPECT_EQ(Boxes("1234", 1855, 55, 80, GiroDrawing::PostgiroAmount),
              (Drawn{{"0", 1855}, {"0", 1792}, {"4", 1694}, {"3", 1630}, {"2", 1566}, {"1", 1495}}));
    EXPECT_EQ(Boxes("1234.5", 1855, 55, 80, GiroDrawing::PostgiroAmount),
              (Drawn{{"5", 1855}, {"4", 1758}, {"3", 1694}, {"2", 1630}, {"1", 1566}}));
    EXPECT_EQ(Boxes("12345678.90", 1855, 55, 80, GiroDrawing::PostgiroAmount),
              (Drawn{{"0", 1855}, {"9", 1792}, {"8", 1694}, {"7", 1630}, {"6", 1566}, {"5", 1495}, {"4", 1432},
                     {"3", 1368}, {"2", 1297}, {"1", 1234}}));
}

TEST(CharacterBoxes, PlusgiroAmountDrawsThePointInItsOwnBox) {
    EXPECT_EQ(Boxes("1234", 1135, 55, 50, GiroDrawing::PlusgiroAmount),
              (Drawn{{"0", 1135}, {"0", 1099}, {".", 1063}, {"4", 1027}, {"3", 991}, {"2", 951}, {"1", 915}}));
    EXPECT_EQ(Boxes("1234.5", 1135, 55, 50, GiroDrawing::PlusgiroAmount),
              (Drawn{{"5", 1135}, {".", 1099}, {"4", 1063}, {"3", 1027}, {"2", 991}, {"1", 951}}));
    EXPECT_EQ(Boxes("12345678.90", 1135, 55, 50, GiroDrawing::PlusgiroAmount),
              (Drawn{{"0", 1135}, {"9", 1099}, {".", 1063}, {"8", 1027}, {"7", 991}, {"6", 951}, {"5", 915},
                     {"4", 879}, {"3", 839}, {"2", 803}, {"1", 767}}));
}

TEST(CharacterBoxes, NumberRuleDrawsEveryCharacterWithoutGaps) {
    EXPECT_EQ(Boxes("1234", 1785, 50, 80, GiroDrawing::NumberBoxes),
              (Drawn{{"4", 1785}, {"3", 1722}, {"2", 1658}, {"1", 1594}}));
    EXPECT_EQ(Boxes("1234.5", 1785, 50, 80, GiroDrawing::NumberBoxes),
              (Drawn{{"5", 1785}, {".", 1722}, {"4", 1658}, {"3", 1594}, {"2", 1530}, {"1", 1466}}));
    EXPECT_TRUE(Boxes("", 1785, 50, 80, GiroDrawing::PostgiroAmount).empty());
}

TGiroRec SampleForm() {
    TGiroRec r{};
    r.gtxt.set("Faktura 4711\r\nMars");
    r.gadrtxt.set("Elbolaget AB\r\nBox 1\r\n123 45 Staden");
    r.TillG.set("5050-1055");
    r.EgetKonto.set("1234-5674");
    r.Mottagare.set("Elbolaget");
    r.Referens.set("4711");
    r.Lnr.set("1");
    return r;
}

const platform::RecordedOp* TextOp(const platform::Recording& rec, const std::string& text) {
    for (const auto& op : rec.ops)
        if (op.kind == platform::RecordedOp::Text && op.text == text) return &op;
    return nullptr;
}

TEST(GiroForms, BankgiroFieldsAreFittedAtTheirPlacesAndAnEmptyAmountPrintsNothing) {
    RecordingPrinter printer(2970, 2100, TenthDpi);
    FakeHost host;
    frame::TLabelEnv e = regtest::LabelSetup(25, 10, 1850, 1018, 1850, 1018, 1, 1, 1);
    LabelPrint print(e, host);
    ASSERT_TRUE(print.StartLabelPrint("giroblanketter"));
    const TGiroRec r = SampleForm();
    print.PrintLabelSheet([&](const LabelRect& cell) { PrintGiroForm(print, r, bankgiro, cell); });
    print.StopLabelPrint();
    const auto& rec = printer.last();
    // The cell: left 25, top -10. The giro number box: 1180..1620 × 670..725 below the cell's top.
    const auto* number = TextOp(rec, "5050-1055");
    ASSERT_NE(number, nullptr);
    EXPECT_GE(number->x1, 25 + 1180);
    EXPECT_LE(number->x1, 25 + 1620);
    EXPECT_GE(number->y1, 10 + 670);
    EXPECT_LE(number->y1, 10 + 725);
    EXPECT_NE(TextOp(rec, "Box 1"), nullptr);
    EXPECT_EQ(TextOp(rec, "4711"), nullptr);  // the reference only on postgiro forms
    EXPECT_EQ(TextOp(rec, "1"), nullptr);     // the littera is never printed
    for (const auto& op : rec.ops)
        if (op.kind == platform::RecordedOp::Text) EXPECT_NE(op.text, "0");
}

TEST(GiroForms, BankgiroAmountIsRightAlignedAsStored) {
    RecordingPrinter printer(2970, 2100, TenthDpi);
    FakeHost host;
    frame::TLabelEnv e = regtest::LabelSetup(0, 0, 1850, 1018, 1850, 1018, 1, 1, 1);
    LabelPrint print(e, host);
    ASSERT_TRUE(print.StartLabelPrint("giroblanketter"));
    TGiroRec r = SampleForm();
    r.AttBetala.set("1234");
    print.PrintLabelSheet([&](const LabelRect& cell) { PrintGiroForm(print, r, bankgiro, cell); });
    const auto* amount = TextOp(printer.last(), "1234");
    ASSERT_NE(amount, nullptr);
    print.StopLabelPrint();
    // The large font's line is taller than the box: the middle one fits.
    EXPECT_EQ(amount->font.pointSize, 12);
    const int width = platform::ModelFontMeasurer().textWidth(amount->font, TenthDpi, "1234");
    // Box 620..1100: the text ends at the right edge moved right by half the room left.
    EXPECT_EQ(amount->x1 + width, 1100 + RoundHalfEven((480 - width) / 2.0));
}

TEST(GiroForms, PostgiroPrintsReferenceAndNumberInBoxes) {
    RecordingPrinter printer(2970, 2100, TenthDpi);
    FakeHost host;
    frame::TLabelEnv e = regtest::LabelSetup(0, 0, 1850, 1018, 1850, 1018, 1, 2, 2);
    LabelPrint print(e, host);
    ASSERT_TRUE(print.StartLabelPrint("giroblanketter"));
    TGiroRec r = SampleForm();
    r.AttBetala.set("50");
    print.PrintLabelSheet([&](const LabelRect& cell) { PrintGiroForm(print, r, postgiro, cell); });
    print.StopLabelPrint();
    int fives = 0;
    for (const auto& op : printer.last().ops)
        if (op.kind == platform::RecordedOp::Text && op.text == "5") ++fives;
    // Two copies; per form 5050-1055 has four fives and the amount one.
    EXPECT_EQ(fives, 2 * 5);
    EXPECT_NE(TextOp(printer.last(), "4"), nullptr);  // the reference's digits
}

}  // namespace
