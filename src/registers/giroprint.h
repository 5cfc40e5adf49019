// Printing a giro form onto its pre-printed paper form: each field at its
// fixed place inside a cell of the label sheet (tenths of a millimetre from
// the cell's top-left corner, x right and y down), fitted with the six
// fonts, and the amounts and numbers that go one character to a box.
//
// The same table places the fields over the pictures of the paper forms in
// the giro dialogs.
#pragma once

#include <string>
#include <vector>

#include "registers/labelprint.h"
#include "registers/records.h"

namespace registers {

enum class GiroFieldId { Message, Address, Number, Payee, OwnAccount, Amount, Reference };

// How a field is drawn.
enum class GiroDrawing {
    Fitted,            // the six-font fitting, left/top
    FittedRight,       // the same, right-aligned (the bankgiro amount, as stored)
    NumberBoxes,       // one character a box, every character, step 63.5
    PostgiroAmount,    // one digit a box, step 63.5, "." as a 34 gap, 7 more after the 5th and 8th
    PlusgiroAmount,    // one character a box, "." included, step 36.3, 4 more after the 5th and 8th
};

struct GiroFieldPlace {
    GiroFieldId field;
    int x;       // the box's left edge from the cell's left edge
    int y;       // its top edge below the cell's top edge
    int width;   // for the character boxes: the rightmost box
    int height;
    GiroDrawing drawing;
};

// The fields of a kind's form; empty for the kinds without a form.
const std::vector<GiroFieldPlace>& GiroFieldPlaces(Tgirotyp kind);

// The text a field prints from a record (Windows-1252).
std::string GiroFieldText(const TGiroRec& r, GiroFieldId field);

// One character and the box it goes in.
struct CharacterBox {
    char character;
    LabelRect box;
};

// The character-box rules: where each character of text goes, from the
// rightmost box leftwards. The amount rules first complete an amount
// without "." with ".00"; the postgiro amount rule leaves the point out.
std::vector<CharacterBox> CharacterBoxes(const std::string& text, const LabelRect& rightmostBox, GiroDrawing rule);

// The character-box rules: draws text one character to a box from the
// rightmost box leftwards. The amount rules first complete an amount
// without "." with ".00".
void PrintCharacterBoxes(LabelPrint& print, const std::string& text, const LabelRect& rightmostBox, GiroDrawing rule);

// The form routine of a kind: every field of r at its place in cell.
void PrintGiroForm(LabelPrint& print, const TGiroRec& r, Tgirotyp kind, const LabelRect& cell);

}  // namespace registers
