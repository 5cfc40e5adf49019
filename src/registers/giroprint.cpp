// The giro forms' field places and their drawing.
#include "registers/giroprint.h"

namespace registers {

namespace {

// Message and address texts are cut to 1200 characters before fitting. A row of number boxes takes
// at most 30 characters.
constexpr std::size_t MaxFittedText = 1200;
constexpr std::size_t MaxBoxedCharacters = 30;
// Steps are in tenths of a millimetre between neighbouring boxes. Both edges are rounded after
// each step, so the rounding builds up box by box.
constexpr double BoxStep = 63.5;
constexpr double PlusgiroStep = 36.3;
constexpr int DecimalPointGap = 34;
constexpr int PostgiroGroupGap = 7;
constexpr int PlusgiroGroupGap = 4;
constexpr int FirstGroupEnd = 5;   // the extra gaps follow the 5th and the 8th character
constexpr int SecondGroupEnd = 8;

using F = GiroFieldId;
using D = GiroDrawing;

// Each entry holds the field, x and y of its top-left corner from the cell, width, height (tenths
// of a millimetre) and the drawing rule. For boxed fields the rectangle is the rightmost box.
const std::vector<GiroFieldPlace> PlusgiroPlaces{
    {F::Message, 150, 140, 900, 470, D::Fitted},     {F::Address, 1100, 360, 700, 220, D::Fitted},
    {F::Number, 1100, 100, 370, 50, D::Fitted},      {F::Payee, 1100, 185, 550, 140, D::Fitted},
    {F::OwnAccount, 1100, 625, 820, 55, D::Fitted},  {F::Amount, 1135, 780, 55, 50, D::PlusgiroAmount},
};
// Only postgiro prints the reference, in number boxes like its giro number.
const std::vector<GiroFieldPlace> PostgiroPlaces{
    {F::Reference, 1040, 140, 50, 80, D::NumberBoxes}, {F::Message, 190, 260, 900, 320, D::Fitted},
    {F::Address, 1170, 360, 880, 220, D::Fitted},      {F::Number, 1785, 140, 50, 80, D::NumberBoxes},
    {F::Payee, 1170, 255, 880, 80, D::Fitted},         {F::OwnAccount, 150, 700, 650, 55, D::Fitted},
    {F::Amount, 1855, 670, 55, 80, D::PostgiroAmount},
};
const std::vector<GiroFieldPlace> BankgiroPlaces{
    {F::Message, 110, 90, 1930, 280, D::Fitted},    {F::Address, 110, 420, 1000, 180, D::Fitted},
    {F::Number, 1180, 670, 440, 55, D::Fitted},     {F::Payee, 1150, 420, 850, 180, D::Fitted},
    {F::OwnAccount, 110, 670, 440, 55, D::Fitted},  {F::Amount, 620, 670, 480, 55, D::FittedRight},
};
// Returned for kinds without a form, so PrintGiroForm draws nothing for them.
const std::vector<GiroFieldPlace> NoPlaces;

}  // namespace

const std::vector<GiroFieldPlace>& GiroFieldPlaces(Tgirotyp kind) {
    switch (kind) {
        case plusgiro: return PlusgiroPlaces;
        case postgiro: return PostgiroPlaces;
        case bankgiro: return BankgiroPlaces;
        default: return NoPlaces;
    }
}

std::string GiroFieldText(const TGiroRec& r, GiroFieldId field) {
    switch (field) {
        // Only the two multi-line texts are cut; the other fields print as stored.
        case F::Message: return r.gtxt.str().substr(0, MaxFittedText);
        case F::Address: return r.gadrtxt.str().substr(0, MaxFittedText);
        case F::Number: return r.TillG.str();
        case F::Payee: return r.Mottagare.str();
        case F::OwnAccount: return r.EgetKonto.str();
        case F::Amount: return r.AttBetala.str();
        case F::Reference: return r.Referens.str();
    }
    // Reached only for a value outside the enumeration.
    return "";
}

std::vector<CharacterBox> CharacterBoxes(const std::string& text, const LabelRect& rightmostBox, GiroDrawing rule) {
    std::string s = text;
    // Number boxes keep every character, points included, up to 30. The amount rules instead
    // complete a non-empty amount that lacks a point with ".00", so "150" prints as "150.00" and
    // an empty amount prints nothing.
    if (rule == D::NumberBoxes) {
        s = s.substr(0, MaxBoxedCharacters);
    } else if (!s.empty() && s.find('.') == std::string::npos) {
        s += ".00";
    }
    // Plusgiro amounts use narrower boxes (36.3), while number boxes and postgiro amounts use
    // 63.5. Only the two amount rules add group gaps.
    const double step = rule == D::PlusgiroAmount ? PlusgiroStep : BoxStep;
    const int groupGap = rule == D::PlusgiroAmount ? PlusgiroGroupGap : rule == D::PostgiroAmount ? PostgiroGroupGap : 0;
    std::vector<CharacterBox> out;
    LabelRect box = rightmostBox;
    int counted = 0;  // characters counted for the group gaps
    // Characters are placed from the right, so out[0] is the last character, in the rightmost box.
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
        // The postgiro point takes no box and no count; it only shifts the following boxes 34 to
        // the left. For "150.00" the two decimals take the two rightmost boxes, then comes a 34
        // gap, then 0, 5 and 1.
        if (rule == D::PostgiroAmount && *it == '.') {
            box.left -= DecimalPointGap;
            box.right -= DecimalPointGap;
            continue;
        }
        out.push_back({*it, box});
        ++counted;
        box.left = RoundHalfEven(box.left - step);
        box.right = RoundHalfEven(box.right - step);
        // The gap falls between the 5th and 6th and between the 8th and 9th characters from the
        // right. For the plusgiro amount "1234.50", with the point counted, 4 more is left between
        // "3" and "2".
        if (groupGap != 0 && (counted == FirstGroupEnd || counted == SecondGroupEnd)) {
            box.left -= groupGap;
            box.right -= groupGap;
        }
    }
    return out;
}

void PrintCharacterBoxes(LabelPrint& print, const std::string& text, const LabelRect& rightmostBox, GiroDrawing rule) {
    for (const CharacterBox& c : CharacterBoxes(text, rightmostBox, rule))
        print.FitGiroText(std::string(1, c.character), c.box);
}

void PrintGiroForm(LabelPrint& print, const TGiroRec& r, Tgirotyp kind, const LabelRect& cell) {
    for (const GiroFieldPlace& place : GiroFieldPlaces(kind)) {
        // Cell coordinates have y negative downward, so the field's top is cell.top minus y and
        // its bottom lies a further height below that.
        const LabelRect box{cell.left + place.x, cell.top - place.y, cell.left + place.x + place.width,
                            cell.top - place.y - place.height};
        const std::string text = GiroFieldText(r, place.field);
        switch (place.drawing) {
            case D::Fitted: print.FitGiroText(text, box); break;
            case D::FittedRight: print.FitGiroText(text, box, TextAlign::Right); break;
            // The three box rules draw character by character; here x and width give the rightmost
            // box.
            default: PrintCharacterBoxes(print, text, box, place.drawing); break;
        }
    }
}

}  // namespace registers
