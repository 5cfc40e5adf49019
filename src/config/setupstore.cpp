/*
 * Stores and loads the report and label setups, checks edited values against their ranges, and
 * chooses a setup's printer. Each store or load checks the setup number, changes the current setup
 * buffer, then opens the configuration file, reads or writes one slot and closes it again. Label
 * values are checked one by one in field order, so a refused value leaves the fields after it
 * untouched and nothing is written. Margins are converted between millimetres and the page-setup
 * area's units.
 */
#include "config/setupstore.h"

#include <cmath>
#include <cstdint>

#include "config/envfile.h"
#include "config/glodefs.h"
#include "config/printerenv.h"
#include "text/codepage.h"
#include "text/textutil.h"

namespace frame {

namespace {

constexpr double HundredthsPerMm = 100.0;
// 1000 thousandths of an inch per 25.4 mm gives about 39.37 per millimetre.
constexpr double ThousandthsInchPerMm = 1000.0 / 25.4;

// Setup numbers start at 1, so 0 and anything above SetupCount are rejected.
bool validSetup(int a) { return a >= 1 && a <= SetupCount; }

// Runs `write` on the open configuration file; false when it cannot be opened.
template <typename Write>
bool withEnvFile(Write write) {
    // The file is closed whether or not the write succeeded. If it cannot be opened, write is
    // never run.
    if (!EnvFileOpen()) return false;
    const bool ok = write();
    EnvFileClose();
    return ok;
}

// Stores one 16-bit label value; false (and the refusal) when it does not fit.
bool store16(const char* caption, long value, std::uint16_t& field, std::string& refusal) {
    // Whatever a dialog allows, a stored label field must fit an unsigned 16-bit value, from 0 to
    // Label16Max.
    if (!InRange(ValueRange{caption, 0, Label16Max}, value, refusal)) return false;
    field = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

std::string OutOfRangeText(const ValueRange& range, long value) {
    // The message is assembled in UTF-8, because the captions are UTF-8, and only then converted
    // to Windows-1252.
    return text::Utf8ToAnsi(std::string(range.caption) + ": " + std::to_string(value) + " ligger utanför " +
                            std::to_string(range.min) + ".." + std::to_string(range.max));
}

bool InRange(const ValueRange& range, long value, std::string& refusal) {
    if (value >= range.min && value <= range.max) return true;
    refusal = OutOfRangeText(range, value);
    return false;
}

ReportSetupValues ReportValuesOf(int a, const TReportEnv& e) {
    ReportSetupValues v;
    v.name = ReportEnvName(a);
    v.footer = e.footer.str();
    v.columns = e.printer.columns;
    for (int i = 0; i < ReportPictureCount; ++i) {
        v.pictureSize[i] = e.pictures[i].divisor;
        v.pictureActive[i] = e.pictures[i].active != 0;
    }
    return v;
}

LabelSetupValues LabelValuesOf(int a, const TLabelEnv& e) {
    LabelSetupValues v;
    v.name = LabelEnvName(a);
    v.columns = e.columns;
    v.copies = e.copies;
    v.rows = e.rows;
    v.top = e.top;
    v.left = e.left;
    v.height = e.height;
    v.width = e.width;
    v.rowPitch = e.rowPitch;
    v.colPitch = e.colPitch;
    return v;
}

bool StoreReportSetup(int a, const ReportSetupValues& v) {
    if (!validSetup(a)) return false;
    TReportEnv& e = CurrentReportEnv();
    Env().currentReportEnv = static_cast<std::uint8_t>(a);
    e.footer.set(v.footer);
    SetReportEnvName(a, v.name);
    e.printer.columns = static_cast<std::int32_t>(v.columns);
    // The loop starts at 1 because picture 0 has no size or active flag to store.
    for (int i = 1; i < ReportPictureCount; ++i) {
        e.pictures[i].divisor = static_cast<std::int32_t>(v.pictureSize[i]);
        e.pictures[i].active = v.pictureActive[i] ? 1 : 0;
    }
    // The buffer and the current-setup number change even when the file write then fails.
    return withEnvFile([a] { return ReportEnvWrite(a); });
}

bool LoadReportSetup(int a) {
    if (!validSetup(a)) return false;
    return withEnvFile([a] {
        const bool ok = ReportEnvRead(a);
        // The setup is made current even when the read fails, but only if the file could be
        // opened.
        Env().currentReportEnv = static_cast<std::uint8_t>(a);
        return ok;
    });
}

bool StoreLabelSetup(int a, const LabelSetupValues& v, std::string& refusal) {
    if (!validSetup(a)) return false;
    TLabelEnv& e = CurrentLabelEnv();
    // The name and copies are stored without any range check.
    SetLabelEnvName(a, v.name);
    if (!store16("antal kolumn", v.columns, e.columns, refusal)) return false;
    e.copies = static_cast<std::int32_t>(v.copies);
    if (!store16("antal rader", v.rows, e.rows, refusal)) return false;
    e.top = static_cast<std::int32_t>(v.top);
    e.left = static_cast<std::int32_t>(v.left);
    if (!store16("etiketthöjd", v.height, e.height, refusal)) return false;
    if (!store16("etikettbredd", v.width, e.width, refusal)) return false;
    if (!store16("raddelning", v.rowPitch, e.rowPitch, refusal)) return false;
    if (!store16("kolumndeln", v.colPitch, e.colPitch, refusal)) return false;
    return withEnvFile([a] {
        // The label setup becomes current only once the file is open.
        Env().currentLabelEnv = static_cast<std::uint8_t>(a);
        return LabelEnvWrite(a);
    });
}

bool LoadLabelSetup(int a) {
    if (!validSetup(a)) return false;
    return withEnvFile([a] {
        const bool ok = LabelEnvRead(a);
        Env().currentLabelEnv = static_cast<std::uint8_t>(a);
        return ok;
    });
}

bool ChooseSetupPrinter(TPrinterEnv& p, const std::string& deviceUtf8, std::string& refusal) {
    // A successful call also changes the program's selected printer.
    if (!SetThePrinter(deviceUtf8, "", "", nullptr)) {
        refusal = text::Utf8ToAnsi("skrivaren \"" + deviceUtf8 + "\" finns inte");
        return false;
    }
    // Orientation and paper are read before PrinterEnvFromCurrent overwrites the device mode. A
    // value of 0 or less, including the case with no device mode, keeps the new printer's own
    // setting.
    const int orientation = p.hasDevMode ? PrinterEnvOrientation(p) : 0;
    const int paper = p.hasDevMode ? PrinterEnvPaper(p) : 0;
    PrinterEnvFromCurrent(p);
    if (orientation > 0) SetPrinterEnvOrientation(p, orientation);
    if (paper > 0) SetPrinterEnvPaper(p, paper);
    // The image is rebuilt from the new names so that dialogs see the new printer.
    PrinterEnvToDevNames(p);
    return true;
}

std::string FontDisplayText(const TFontRec& font) {
    return "(" + std::to_string(font.size) + ") \"" + font.name.str() + "\"";
}

MarginsMm PageMarginsMm(const TPrinterEnv& p) {
    const PageSetupImage& ps = p.pageSetup;
    // With the hundredths flag, 2500 means 25 mm. Without it, the units are thousandths of an
    // inch, so 1000 means 25.4 mm.
    const double perMm = (ps.flags & PageSetupHundredthsOfMm) != 0 ? HundredthsPerMm : ThousandthsInchPerMm;
    return MarginsMm{ps.marginLeft / perMm, ps.marginTop / perMm, ps.marginRight / perMm, ps.marginBottom / perMm};
}

void SetPageMarginsMm(TPrinterEnv& p, const MarginsMm& m) {
    // Values are rounded to the nearest hundredth: 12.3456 mm becomes 1234.56, which is stored as
    // 1235.
    auto hundredths = [](double mm) { return static_cast<int>(std::lround(mm * HundredthsPerMm)); };
    SetPrinterEnvMargins(p, hundredths(m.left), hundredths(m.top), hundredths(m.right), hundredths(m.bottom));
}

}  // namespace frame
