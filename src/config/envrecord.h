// Byte-exact layouts of the configuration file: the environment record, the
// label and report print setups, their printer part and the stored fonts,
// and where each lies in the file.
//
// All numbers are little-endian; the structs are packed and are read and
// written as they stand. Texts are Windows-1252 (string[n] = ShortString<n>,
// char[n] = CharArray<n>), except the folder texts, which hold the file
// system's own path bytes (UTF-8) so that every folder the system can name
// can be stored.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "text/shortstring.h"

namespace frame {

static_assert(std::endian::native == std::endian::little, "the configuration file is stored little-endian");

using text::CharArray;
using text::ShortString;

constexpr int SetupCount = 10;       // label setups 1..10, report setups 1..10
constexpr int ProgramSlotCount = 31; // per-program slots, program index 0..30
constexpr int PathCapacity = 1024;   // characters of a folder text
constexpr int FontNameCapacity = 80;
constexpr int PrinterNameCapacity = 80;
constexpr int SetupNameCapacity = 40;
constexpr int ComputerNameCapacity = 31;
constexpr int FooterCapacity = 64;
constexpr int ReportPictureCount = 5;
constexpr int ReportOptionCount = 21;
constexpr int MinPageColumns = 1;
constexpr int MaxPageColumns = 9;
constexpr int MinPictureDivisor = 1;
constexpr int MaxPictureDivisor = 9;

#pragma pack(push, 1)

// A stored font.
struct TFontRec {
    std::int32_t charSet;
    std::int32_t color;
    std::int32_t height;  // pixels; applied after the size, so it wins
    std::int32_t size;    // points
    ShortString<FontNameCapacity> name;
    std::uint8_t pitch;   // FontPitch
    std::uint8_t style;   // FontStyle bits
    std::uint8_t pad99;
};

enum FontPitch : std::uint8_t { PitchDefault = 0, PitchVariable = 1, PitchFixed = 2 };
enum FontStyle : std::uint8_t { StyleBold = 1, StyleItalic = 2, StyleUnderline = 4, StyleStrikeOut = 8 };

// The fixed part of a printer device mode. Only the members up to the paper
// size are given meaning here; the rest is kept as it was read.
struct DevModeImage {
    std::uint16_t deviceName[32];  // UTF-16, zero-terminated
    std::uint16_t specVersion;
    std::uint16_t driverVersion;
    std::uint16_t size;            // DevModeSize
    std::uint16_t driverExtra;     // bytes of driver-private data that follow
    std::uint32_t fields;          // DevModeFields bits
    std::int16_t orientation;      // platform::OrientationPortrait / Landscape
    std::int16_t paperSize;        // platform paper code
    std::uint8_t rest[140];
};
constexpr std::uint16_t DevModeSize = 220;
constexpr std::uint32_t DevModeHasOrientation = 0x1;
constexpr std::uint32_t DevModeHasPaperSize = 0x2;
constexpr int DriverExtraCapacity = 8193;

// The page-setup request image; the margins are what the program uses.
struct PageSetupImage {
    std::uint32_t structSize;  // PageSetupSize
    std::uint32_t pad4;
    std::uint64_t owner;
    std::uint64_t devModeHandle;
    std::uint64_t devNamesHandle;
    std::uint32_t flags;       // PageSetupFlags bits
    std::int32_t paperWidth;
    std::int32_t paperHeight;
    std::int32_t minMargin[4];
    std::int32_t marginLeft;   // hundredths of a millimetre
    std::int32_t marginTop;
    std::int32_t marginRight;
    std::int32_t marginBottom;
    std::uint8_t rest[52];
};
constexpr std::uint32_t PageSetupSize = 128;
constexpr std::uint32_t PageSetupMargins = 0x2;
constexpr std::uint32_t PageSetupHundredthsOfMm = 0x8;

// The device-names image: four offsets in UTF-16 units from the start of
// the image, then the zero-terminated names.
struct DevNamesImage {
    std::uint16_t driverOffset;
    std::uint16_t deviceOffset;
    std::uint16_t outputOffset;
    std::uint16_t defaultFlag;  // DevNamesDefault when the names are the default printer's
    std::uint16_t chars[244];
};
constexpr std::uint16_t DevNamesDefault = 1;
constexpr int DevNamesUnits = sizeof(DevNamesImage) / 2;  // offsets count in these units
constexpr int DevNamesFirstChar = 4;

// The printer part of every setup, and the default-printer template.
struct TPrinterEnv {
    ShortString<PrinterNameCapacity> driverName;
    ShortString<PrinterNameCapacity> deviceName;
    ShortString<PrinterNameCapacity> portName;
    std::uint8_t pad243;
    TFontRec stor;    // headings; largest label text
    TFontRec mellan;  // body text; middle label text
    TFontRec liten;   // footers; smallest label text
    std::uint8_t hasDevMode;
    std::uint8_t pad545[7];
    DevModeImage devMode;
    std::uint8_t driverExtra[DriverExtraCapacity];
    std::uint8_t pad8965[3];
    PageSetupImage pageSetup;
    DevNamesImage devNames;
    std::int32_t columns;  // columns of a report page, 1..9
    std::uint8_t pad9596[4];
};
// The device mode and everything after it up to the page setup.
constexpr std::size_t DevModeAreaOffset = 552;
constexpr std::size_t DevModeAreaSize = 8416;

// One label print setup. Lengths in tenths of a millimetre.
struct TLabelEnv {
    std::int32_t left;          // "vänstermarg"
    std::uint16_t height;       // "etiketthöjd"
    std::uint16_t rowPitch;     // "raddelning"
    std::uint16_t colPitch;     // "kolumndeln"
    std::uint16_t width;        // "etikettbredd"
    std::int32_t top;           // "topmarginal"
    std::int16_t reserved16;
    std::uint16_t columns;      // "antal kolumn"
    std::uint16_t rows;         // "antal rader"
    std::uint8_t pad22[2];
    std::int32_t reserved24;
    std::int32_t reserved28;
    std::uint8_t reserved32;
    std::uint8_t pad33[7];
    TPrinterEnv printer;
    std::int32_t copies;        // "antal kopior"
    std::uint8_t sheet;         // a sheet of labels rather than continuous paper
    std::uint8_t reserved9645[131];
};

// An end-of-report picture.
struct TReportPicture {
    CharArray<PathCapacity + 1> fileName;
    std::uint8_t active;
    std::uint8_t pad1026[2];
    std::int32_t divisor;  // the picture gets 1/divisor of the report width, 1..9
};

// One report print setup.
struct TReportEnv {
    std::int16_t reserved0;
    CharArray<PathCapacity + 1> reserved2;
    ShortString<FooterCapacity> footer;  // "fottext"
    std::uint8_t pad1092[4];
    TPrinterEnv printer;
    std::uint8_t options[ReportOptionCount];  // flags 1..21 at index 0..20
    std::uint8_t pad10717[3];
    TReportPicture pictures[ReportPictureCount];
    std::uint8_t reserved15880[136];
};

// An entry of the block that sibling programs use.
struct TEnvEntry {
    CharArray<PathCapacity + 1> text;
    std::uint8_t rest[513];
};

// The environment record at the start of the file.
struct TEnvRecord {
    std::uint8_t reserved0[4];
    std::int32_t currentBase;          // of the running program; 0 = none
    std::uint8_t currentLabelEnv;      // 1..10
    std::uint8_t currentReportEnv;     // 1..10
    CharArray<PathCapacity + 1> systemDir;  // kept for sibling programs
    std::uint8_t reserved1035[1025];
    CharArray<PathCapacity + 1> fileMask;   // kept for sibling programs
    ShortString<ComputerNameCapacity> datornamn;
    std::uint8_t reserved3117[2050];
    CharArray<PathCapacity + 1> dataDir;    // current data directory, no trailing '/'
    CharArray<PathCapacity + 1> exportDir;  // last folder of export and import files
    std::uint8_t pad7217;
    std::int16_t reserved7218;
    std::int32_t baseSlots[ProgramSlotCount];
    CharArray<PathCapacity + 1> dirSlots[ProgramSlotCount];
    std::uint8_t reserved39119[6398];
    TEnvEntry entries[9];
    // Element 0 unused; 1..10 label setup names; 11..20 report setup names.
    ShortString<SetupNameCapacity> setupNames[2 * SetupCount + 1];
    std::int32_t lastDialogPage;
    std::int16_t scale;                // per cent; 1 = not set
    std::uint8_t pad60226[2];
    std::int32_t left;                 // main window; 0 = not set
    std::int32_t top;
    std::int32_t width;
    std::int32_t height;
    std::uint8_t reserved60244[108];
};

#pragma pack(pop)

// Where things lie in the file.
constexpr std::size_t EnvRecordOffset = 0;
constexpr std::size_t LabelEnvBase = 60352;
constexpr std::size_t ReportEnvBase = 158112;
constexpr std::size_t EnvFileSize = 318272;
constexpr std::size_t LabelEnvOffset(int a) { return LabelEnvBase + sizeof(TLabelEnv) * static_cast<std::size_t>(a - 1); }
constexpr std::size_t ReportEnvOffset(int a) { return ReportEnvBase + sizeof(TReportEnv) * static_cast<std::size_t>(a - 1); }
constexpr int LabelNameElement(int a) { return a; }
constexpr int ReportNameElement(int a) { return a + SetupCount; }

// TFontRec
static_assert(sizeof(TFontRec) == 100);
static_assert(offsetof(TFontRec, charSet) == 0);
static_assert(offsetof(TFontRec, color) == 4);
static_assert(offsetof(TFontRec, height) == 8);
static_assert(offsetof(TFontRec, size) == 12);
static_assert(offsetof(TFontRec, name) == 16);
static_assert(offsetof(TFontRec, pitch) == 97);
static_assert(offsetof(TFontRec, style) == 98);

// Images inside the printer part
static_assert(sizeof(DevModeImage) == DevModeSize);
static_assert(sizeof(PageSetupImage) == PageSetupSize);
static_assert(sizeof(DevNamesImage) == 496);

// TPrinterEnv
static_assert(sizeof(TPrinterEnv) == 9600);
static_assert(offsetof(TPrinterEnv, driverName) == 0);
static_assert(offsetof(TPrinterEnv, deviceName) == 81);
static_assert(offsetof(TPrinterEnv, portName) == 162);
static_assert(offsetof(TPrinterEnv, stor) == 244);
static_assert(offsetof(TPrinterEnv, mellan) == 344);
static_assert(offsetof(TPrinterEnv, liten) == 444);
static_assert(offsetof(TPrinterEnv, hasDevMode) == 544);
static_assert(offsetof(TPrinterEnv, devMode) == DevModeAreaOffset);
static_assert(offsetof(TPrinterEnv, devMode) + offsetof(DevModeImage, driverExtra) == 622);
static_assert(offsetof(TPrinterEnv, devMode) + offsetof(DevModeImage, orientation) == 628);
static_assert(offsetof(TPrinterEnv, devMode) + offsetof(DevModeImage, paperSize) == 630);
static_assert(offsetof(TPrinterEnv, driverExtra) == 772);
static_assert(offsetof(TPrinterEnv, pageSetup) == 8968);
static_assert(offsetof(TPrinterEnv, pageSetup) == DevModeAreaOffset + DevModeAreaSize);
static_assert(offsetof(TPrinterEnv, pageSetup) + offsetof(PageSetupImage, flags) == 9000);
static_assert(offsetof(TPrinterEnv, pageSetup) + offsetof(PageSetupImage, marginLeft) == 9028);
static_assert(offsetof(TPrinterEnv, pageSetup) + offsetof(PageSetupImage, marginTop) == 9032);
static_assert(offsetof(TPrinterEnv, pageSetup) + offsetof(PageSetupImage, marginRight) == 9036);
static_assert(offsetof(TPrinterEnv, pageSetup) + offsetof(PageSetupImage, marginBottom) == 9040);
static_assert(offsetof(TPrinterEnv, devNames) == 9096);
static_assert(offsetof(TPrinterEnv, columns) == 9592);

// TLabelEnv
static_assert(sizeof(TLabelEnv) == 9776);
static_assert(offsetof(TLabelEnv, left) == 0);
static_assert(offsetof(TLabelEnv, height) == 4);
static_assert(offsetof(TLabelEnv, rowPitch) == 6);
static_assert(offsetof(TLabelEnv, colPitch) == 8);
static_assert(offsetof(TLabelEnv, width) == 10);
static_assert(offsetof(TLabelEnv, top) == 12);
static_assert(offsetof(TLabelEnv, reserved16) == 16);
static_assert(offsetof(TLabelEnv, columns) == 18);
static_assert(offsetof(TLabelEnv, rows) == 20);
static_assert(offsetof(TLabelEnv, reserved24) == 24);
static_assert(offsetof(TLabelEnv, reserved28) == 28);
static_assert(offsetof(TLabelEnv, reserved32) == 32);
static_assert(offsetof(TLabelEnv, printer) == 40);
static_assert(offsetof(TLabelEnv, copies) == 9640);
static_assert(offsetof(TLabelEnv, sheet) == 9644);
static_assert(offsetof(TLabelEnv, reserved9645) == 9645);

// TReportEnv
static_assert(sizeof(TReportPicture) == 1032);
static_assert(offsetof(TReportPicture, active) == 1025);
static_assert(offsetof(TReportPicture, divisor) == 1028);
static_assert(sizeof(TReportEnv) == 16016);
static_assert(offsetof(TReportEnv, reserved0) == 0);
static_assert(offsetof(TReportEnv, reserved2) == 2);
static_assert(offsetof(TReportEnv, footer) == 1027);
static_assert(offsetof(TReportEnv, printer) == 1096);
static_assert(offsetof(TReportEnv, printer) + offsetof(TPrinterEnv, columns) == 10688);
static_assert(offsetof(TReportEnv, options) == 10696);
static_assert(offsetof(TReportEnv, pictures) == 10720);
static_assert(offsetof(TReportEnv, reserved15880) == 15880);

// TEnvRecord
static_assert(sizeof(TEnvEntry) == 1538);
static_assert(sizeof(TEnvRecord) == 60352);
static_assert(offsetof(TEnvRecord, currentBase) == 4);
static_assert(offsetof(TEnvRecord, currentLabelEnv) == 8);
static_assert(offsetof(TEnvRecord, currentReportEnv) == 9);
static_assert(offsetof(TEnvRecord, systemDir) == 10);
static_assert(offsetof(TEnvRecord, reserved1035) == 1035);
static_assert(offsetof(TEnvRecord, fileMask) == 2060);
static_assert(offsetof(TEnvRecord, datornamn) == 3085);
static_assert(offsetof(TEnvRecord, reserved3117) == 3117);
static_assert(offsetof(TEnvRecord, dataDir) == 5167);
static_assert(offsetof(TEnvRecord, exportDir) == 6192);
static_assert(offsetof(TEnvRecord, reserved7218) == 7218);
static_assert(offsetof(TEnvRecord, baseSlots) == 7220);
static_assert(offsetof(TEnvRecord, dirSlots) == 7344);
static_assert(offsetof(TEnvRecord, reserved39119) == 39119);
static_assert(offsetof(TEnvRecord, entries) == 45517);
static_assert(offsetof(TEnvRecord, setupNames) == 59359);
static_assert(offsetof(TEnvRecord, setupNames) + sizeof(ShortString<SetupNameCapacity>) * ReportNameElement(0) == 59769);
static_assert(offsetof(TEnvRecord, lastDialogPage) == 60220);
static_assert(offsetof(TEnvRecord, scale) == 60224);
static_assert(offsetof(TEnvRecord, left) == 60228);
static_assert(offsetof(TEnvRecord, top) == 60232);
static_assert(offsetof(TEnvRecord, width) == 60236);
static_assert(offsetof(TEnvRecord, height) == 60240);
static_assert(offsetof(TEnvRecord, reserved60244) == 60244);

// The file
static_assert(LabelEnvBase == sizeof(TEnvRecord));
static_assert(LabelEnvOffset(SetupCount + 1) == ReportEnvBase);
static_assert(ReportEnvOffset(SetupCount + 1) == EnvFileSize);

}  // namespace frame
