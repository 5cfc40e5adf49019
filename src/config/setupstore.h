// Editing the print setups: what the configuration dialog and the command
// line (`bftulo config report|label|select`) share. A setup is edited in the
// current setup buffer (CurrentReportEnv / CurrentLabelEnv) and written to
// its slot of the configuration file when the user leaves it; loading a
// setup reads its slot into the buffer and makes it current.
//
// The label geometry is stored as unsigned 16-bit numbers (tenths of a
// millimetre and counts) while the dialog's spin edits reach below zero; a
// value that does not fit is refused, the store stops there (the fields
// after it keep their old values) and nothing is written to the file.
#pragma once

#include <array>
#include <string>

#include "config/envrecord.h"

namespace frame {

// The range of one edited value, with the caption the user knows it by.
struct ValueRange {
    const char* caption;  // UTF-8
    long min;
    long max;
};

// The spin edits' ranges.
constexpr ValueRange ReportColumnsRange{"kolumner", MinPageColumns, MaxPageColumns};
constexpr ValueRange PictureSizeRange{"storlek", MinPictureDivisor, MaxPictureDivisor};
constexpr ValueRange LabelTopRange{"topmarginal", -999, 9999};
constexpr ValueRange LabelLeftRange{"vänstermarg", -999, 9999};
constexpr ValueRange LabelHeightRange{"etiketthöjd", -999, 9999};
constexpr ValueRange LabelWidthRange{"etikettbredd", -999, 9999};
constexpr ValueRange LabelRowPitchRange{"raddelning", -999, 9999};
constexpr ValueRange LabelColPitchRange{"kolumndeln", -999, 9999};
constexpr ValueRange LabelColumnsRange{"antal kolumn", 1, 9};
constexpr ValueRange LabelRowsRange{"antal rader", 1, 99};
constexpr ValueRange LabelCopiesRange{"antal kopior", 1, 99};
// What an unsigned 16-bit field of the label setup holds.
constexpr long Label16Max = 65535;

// The message for a value outside its range (Windows-1252), e.g.
// "etiketthöjd: -5 ligger utanför 0..65535".
std::string OutOfRangeText(const ValueRange& range, long value);
// True when min <= value <= max; otherwise refusal gets OutOfRangeText.
bool InRange(const ValueRange& range, long value, std::string& refusal);

// The edited values of a report setup (the printer, fonts and pictures'
// file names are changed in the setup buffer directly).
struct ReportSetupValues {
    std::string name;    // Windows-1252, at most 40
    std::string footer;  // Windows-1252, at most 64
    long columns = 1;
    std::array<long, ReportPictureCount> pictureSize{};     // pictures 1..4 (0 has none)
    std::array<bool, ReportPictureCount> pictureActive{};   // pictures 1..4
};

// The edited values of a label setup, in the order they are stored.
struct LabelSetupValues {
    std::string name;  // Windows-1252, at most 40
    long columns = 1;  // labels per row
    long copies = 1;
    long rows = 1;
    long top = 0;
    long left = 0;
    long height = 0;
    long width = 0;
    long rowPitch = 0;
    long colPitch = 0;
};

ReportSetupValues ReportValuesOf(int a, const TReportEnv& e);
LabelSetupValues LabelValuesOf(int a, const TLabelEnv& e);

// Stores the values into the current report setup, makes a (1..10) current
// and writes the setup to slot a. Outside 1..10 nothing happens. False only
// when the file could not be opened or written (the values are in memory).
bool StoreReportSetup(int a, const ReportSetupValues& v);
// Reads slot a into the current report setup and makes it current; false
// (nothing changed) when a is outside 1..10 or the file cannot be opened.
bool LoadReportSetup(int a);

// Stores the values into the current label setup in their order. A 16-bit
// value out of range stops the store: refusal says which, the fields after
// it keep their values and nothing is written; the result is false.
// Otherwise as StoreReportSetup.
bool StoreLabelSetup(int a, const LabelSetupValues& v, std::string& refusal);
bool LoadLabelSetup(int a);

// Makes the printer named deviceUtf8 (as the printer service lists it) the
// printer of the setup p: its names, device mode and device-names image;
// the setup keeps its paper and orientation. False, with the refusal, when
// the printer service does not know the printer; p is then unchanged.
bool ChooseSetupPrinter(TPrinterEnv& p, const std::string& deviceUtf8, std::string& refusal);

// How a font is shown in the dialog: "(" size ") " and the name in double
// quotes, e.g. (10) "Liberation Sans". Windows-1252.
std::string FontDisplayText(const TFontRec& font);

// Page margins of a setup's page-setup area in millimetres (the area keeps
// hundredths of a millimetre, or thousandths of an inch when its flag says so).
struct MarginsMm {
    double left = 0, top = 0, right = 0, bottom = 0;
};
MarginsMm PageMarginsMm(const TPrinterEnv& p);
void SetPageMarginsMm(TPrinterEnv& p, const MarginsMm& m);

}  // namespace frame
