// The defaults of a new configuration: the environment record and the
// tables of the ten label and ten report print setups. Texts are
// Windows-1252 (written as escapes).
#include "config/envdefaults.h"

#include <cstring>

#include "config/glodefs.h"
#include "config/printerenv.h"
#include "platform/printer.h"

namespace frame {

// Builds the default contents of the configuration in the shared in-memory buffers. EnvDefaults
// resets the environment record, and LabelEnvDefaults and ReportEnvDefaults reset the current
// label or report setup from row a-1 of a constant table. A setup starts from a zeroed struct and
// the default printer template. It then gets margins, three fonts (stor, mellan, liten) from a
// FontSet, its own measures, its paper or orientation, and last its name in the record's name
// table. The tables and font sets are file-local constants that only these three functions read.
const char* const DefaultFooter = "bokf\xF6ringstulo";

namespace {

constexpr std::int16_t NewFileReserved7218 = 1;
constexpr std::int16_t ScaleNotSet = 1;
constexpr char DefaultSystemDir[] = "c:\\windows\\command\\system32";
constexpr char DefaultFileMask[] = "*.*";
constexpr char DefaultNameElement0[] = "Com3:96,n,8,1";
// Entries 1..8 of the nine-entry block are cleared again after the record reset; entry 0 is left
// as the reset made it.
constexpr int FirstEnvEntryCleared = 1;
constexpr int LastEnvEntryCleared = 8;

constexpr int KeepPaper = 0;  // the default printer's paper stays

// Values for one TFontRec. The Cpi set gives every font the same size, 15, and tells them apart by
// height: 16, 12 and 10.
struct FontDefault {
    const char* name;
    int size;
    int height;
    std::uint8_t style;
    std::uint8_t pitch;
};

// Three fonts per setup, copied by setFonts into the printer part's stor, mellan and liten in that
// order.
struct FontSet {
    FontDefault stor;
    FontDefault mellan;
    FontDefault liten;
};

void setFont(TFontRec& f, const FontDefault& d) {
    f.name = d.name;
    f.size = d.size;
    f.height = d.height;
    f.style = d.style;
    f.pitch = d.pitch;
}

void setFonts(TPrinterEnv& p, const FontSet& s) {
    setFont(p.stor, s.stor);
    setFont(p.mellan, s.mellan);
    setFont(p.liten, s.liten);
}

// ---- label setups --------------------------------------------------------

constexpr FontSet LabelFonts{{"Courier New", 16, 16, StyleBold, PitchDefault},
                             {"Courier New", 12, 12, StyleBold, PitchDefault},
                             {"Courier New", 10, 10, StyleBold, PitchDefault}};
constexpr FontSet LabelFontsCpi{{"Courier 5cpi", 15, 16, StyleBold, PitchFixed},
                                {"Courier 10cpi", 15, 12, StyleBold, PitchFixed},
                                {"Courier 17cpi", 15, 10, 0, PitchFixed}};
constexpr FontSet LabelFontsGiro{{"Courier New", 16, 16, StyleBold, PitchDefault},
                                 {"Courier New", 14, 12, StyleBold, PitchDefault},
                                 {"Courier New", 12, 10, StyleBold, PitchDefault}};

constexpr std::int32_t LabelReserved24 = 10;
constexpr std::int32_t LabelReserved28 = 10;

// One row of LabelDefaults, in the order of the table's columns. Lengths are tenths of a
// millimetre, so "Laser 3x8" has labels 60.0 mm wide and 32.0 mm high. Its row pitch is 36.0 mm
// and its column pitch 70.3 mm, with three labels across and eight down.
struct LabelDefault {
    const char* name;
    std::int32_t left;
    std::uint16_t height;
    std::uint16_t rowPitch;
    std::uint16_t colPitch;
    std::uint16_t width;
    std::int32_t top;
    std::int16_t reserved16;
    std::uint16_t columns;
    std::uint16_t rows;
    std::uint8_t sheet;
    int paper;  // KeepPaper or a platform paper code
    int orientation;
    const FontSet* fonts;
};

// Short names keep each table row on one line; P also decides below whether a label setup's
// orientation is set.
constexpr int P = platform::OrientationPortrait;
constexpr int L = platform::OrientationLandscape;
constexpr int Fanfold = platform::PaperFanfoldGerman;

// Row a-1 holds setup a, one row for each of the SetupCount setups; the last column points at one
// of the file-local font sets.
const LabelDefault LabelDefaults[SetupCount] = {
    {"Laser 3x8", -50, 320, 360, 703, 600, -20, 30, 3, 8, 1, KeepPaper, P, &LabelFonts},
    {"Laser 6x8", 0, 370, 370, 349, 348, 0, 30, 6, 8, 1, KeepPaper, P, &LabelFonts},
    {"Laser 2x8", -30, 300, 356, 1060, 900, -10, 30, 2, 8, 1, KeepPaper, P, &LabelFonts},
    {"L\xF6pande 2x12 I", -50, 230, 254, 1040, 900, 0, 0, 2, 11, 0, Fanfold, P, &LabelFontsCpi},
    {"L\xF6pande 2x12 II", -100, 230, 254, 930, 750, 0, 0, 2, 11, 0, Fanfold, P, &LabelFontsCpi},
    {"L\xF6pande 3x12", -100, 200, 254, 918, 800, 0, 0, 3, 11, 0, Fanfold, P, &LabelFonts},
    {"L\xF6pande 1x8", 80, 300, 380, 1810, 1790, -30, 0, 1, 8, 0, Fanfold, P, &LabelFonts},
    {"L\xF6pande 1x12 I", 190, 240, 254, 1800, 1750, -40, 0, 1, 12, 0, Fanfold, P, &LabelFonts},
    {"L\xF6pande 1x12 II", 70, 220, 254, 1910, 1850, -30, 0, 1, 12, 0, Fanfold, P, &LabelFonts},
    {"Giroblanketter", 25, 1018, 1018, 1850, 1850, 10, 0, 1, 1, 0, platform::PaperEnvelopeDL, L, &LabelFontsGiro},
};

// ---- report setups -------------------------------------------------------

constexpr FontSet ReportFontsArial{{"Arial", 14, 14, StyleBold, PitchDefault},
                                   {"Arial", 11, 11, StyleBold, PitchDefault},
                                   {"Arial", 8, 8, StyleBold, PitchDefault}};
constexpr FontSet ReportFontsCourierPortrait{{"Courier New", 16, 14, StyleBold, PitchDefault},
                                             {"Courier New", 12, 11, StyleBold, PitchDefault},
                                             {"Courier New", 8, 8, StyleBold, PitchDefault}};
constexpr FontSet ReportFontsCourierLandscape{{"Courier New", 16, 14, StyleBold, PitchDefault},
                                              {"Courier New", 14, 11, StyleBold, PitchDefault},
                                              {"Courier New", 10, 8, StyleBold, PitchDefault}};

// A new report setup gets left and top margins of 5 mm, a right margin of 1 mm and no bottom
// margin.
constexpr int ReportMarginLeft = 500;  // hundredths of a millimetre
constexpr int ReportMarginTop = 500;
constexpr int ReportMarginRight = 100;
constexpr int ReportMarginBottom = 0;
constexpr int ReportOptionSet = 2;     // the one option flag a new setup sets (1-based)
// A picture gets 1/divisor of the report width: the first picture 1/6, the second 1/4 and the
// remaining ones 1/5.
constexpr int FirstPictureDivisor = 6;
constexpr int SecondPictureDivisor = 4;
constexpr int OtherPictureDivisor = 5;

struct ReportDefault {
    const char* name;
    int orientation;
    const FontSet* fonts;
};

// Report setups differ only in name, orientation and fonts; the last three rows are identical.
const ReportDefault ReportDefaults[SetupCount] = {
    {"arial.st\xE5" "ende", P, &ReportFontsArial},
    {"arial.liggande", L, &ReportFontsArial},
    {"Courier.st\xE5" "ende", P, &ReportFontsCourierPortrait},
    {"Courier.liggande", L, &ReportFontsCourierLandscape},
    {"Arial.st\xE5" "ende", P, &ReportFontsArial},
    {"Arial.liggande", L, &ReportFontsArial},
    {"Proprinter.A3.40,36,16", P, &ReportFontsArial},
    {"Tovamix", P, &ReportFontsArial},
    {"Tovamix", P, &ReportFontsArial},
    {"Tovamix", P, &ReportFontsArial},
};

bool validSetup(int a) { return a >= 1 && a <= SetupCount; }

}  // namespace

void EnvDefaults() {
    TEnvRecord& r = Env();
    // Starting from TEnvRecord{} means nothing of the previous contents survives; fields not named
    // below, such as exportDir and the window position, keep what that value gives them.
    r = TEnvRecord{};
    r.scale = ScaleNotSet;
    r.currentLabelEnv = 1;
    r.currentReportEnv = 1;
    r.lastDialogPage = 1;
    r.reserved7218 = NewFileReserved7218;
    r.dataDir = DataHome();
    r.dirSlots[ProgramIndex] = DataHome();
    r.systemDir = DefaultSystemDir;
    r.fileMask = DefaultFileMask;
    r.datornamn = DefaultComputerName;
    for (int i = FirstEnvEntryCleared; i <= LastEnvEntryCleared; ++i) r.entries[i] = TEnvEntry{};
    r.setupNames[0] = DefaultNameElement0;
}

bool LabelEnvDefaults(int a) {
    if (!validSetup(a)) return false;
    // a has been checked to lie in 1..10, so a-1 is a valid table row.
    const LabelDefault& d = LabelDefaults[a - 1];
    TLabelEnv& e = CurrentLabelEnv();
    e = TLabelEnv{};
    // Label setups start from the default printer template with all four page margins set to zero.
    e.printer = DefaultPrinterEnv();
    SetPrinterEnvMargins(e.printer, 0, 0, 0, 0);
    setFonts(e.printer, *d.fonts);
    e.printer.columns = 1;
    e.copies = 1;
    e.reserved24 = LabelReserved24;
    e.reserved28 = LabelReserved28;
    e.left = d.left;
    e.height = d.height;
    e.rowPitch = d.rowPitch;
    e.colPitch = d.colPitch;
    e.width = d.width;
    e.top = d.top;
    e.reserved16 = d.reserved16;
    e.columns = d.columns;
    e.rows = d.rows;
    e.sheet = d.sheet;
    // The paper is changed only for rows that name a code (fanfold or envelope); the laser rows
    // keep the template's paper.
    if (d.paper != KeepPaper) SetPrinterEnvPaper(e.printer, d.paper);
    // The orientation is set only for landscape rows, so portrait label setups keep the template's
    // orientation; ReportEnvDefaults instead sets it for every setup.
    if (d.orientation != P) SetPrinterEnvOrientation(e.printer, d.orientation);
    SetLabelEnvName(a, d.name);
    return true;
}

bool ReportEnvDefaults(int a) {
    if (!validSetup(a)) return false;
    const ReportDefault& d = ReportDefaults[a - 1];
    TReportEnv& e = CurrentReportEnv();
    e = TReportEnv{};
    // ReportOptionSet counts from 1, so flag 2 lands at index 1; every other flag stays zero from
    // the reset.
    e.options[ReportOptionSet - 1] = 1;
    e.printer = DefaultPrinterEnv();
    SetPrinterEnvMargins(e.printer, ReportMarginLeft, ReportMarginTop, ReportMarginRight, ReportMarginBottom);
    // Only the first picture is active; pictures at index 2..4 get a divisor but keep active at
    // zero from the reset.
    e.pictures[0].active = 1;
    e.pictures[0].divisor = FirstPictureDivisor;
    e.pictures[1].active = 0;
    e.pictures[1].divisor = SecondPictureDivisor;
    for (int i = 2; i < ReportPictureCount; ++i) e.pictures[i].divisor = OtherPictureDivisor;
    setFonts(e.printer, *d.fonts);
    e.footer = DefaultFooter;
    e.printer.columns = 1;
    SetPrinterEnvOrientation(e.printer, d.orientation);
    SetReportEnvName(a, d.name);
    return true;
}

}  // namespace frame
