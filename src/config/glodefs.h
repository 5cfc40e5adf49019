// Program-wide values, the configuration held in memory from start to end
// (the environment record, the current label and report setups and the
// default-printer template), the start and end of the configuration, and the
// change to the program's data directory.
//
// The configuration file lives in the user's configuration folder
// ($XDG_CONFIG_HOME/BFTULOW64/BFTULOW64.P64); the data home is
// Documents/BFTULOW64/data with Documents/BFTULOW64/text beside it.
// Folder texts are file-system paths (UTF-8) with '/' and no trailing '/';
// the other texts of the record are Windows-1252.
#pragma once

#include <cstdint>
#include <string>

#include "config/envrecord.h"

namespace frame {

// Index of a program among the programs of the family, 0..30.
using Tappname = std::int16_t;

constexpr char ProgramIdText[] = "BFTULOW64";
constexpr Tappname ThisProgramIndex = 20;
constexpr Tappname MaxProgramIndex = ProgramSlotCount - 1;
constexpr std::int16_t MinFrameScale = 100;
constexpr std::int16_t MaxFrameScale = 300;
constexpr int MaxBaseNumber = 8;  // bases 1..8 of a data directory; 0 = none

extern std::string ProgramId;     // names the configuration folder and file
extern Tappname ProgramIndex;     // selects the per-program slots
extern std::int16_t FrameScale;   // window scale in per cent, 100..300

// Message kinds used here: message line only, information box.
constexpr int KindLine = 1;
constexpr int KindInformation = 201;

// ---- start and end -------------------------------------------------------

enum EnvInitResult : int {
    EnvInitOk = 0,
    EnvInitBadProgramIndex = 2,  // programIndex outside 0..30; nothing was done
    EnvInitNoMemory = 8,         // "Minnesbrist!!" was shown; the program ends with this code
};
// Memory the configuration needs: the record, the template, the two setups
// and a buffer kept for sibling programs.
constexpr std::uint64_t EnvMemoryNeed = 48 + 60352 + 9600 + 1684 + 9776 + 16016;

// Allocates the buffers, takes the default printer, creates the folders,
// loads the file (or rebuilds it with defaults) when inUse, and changes to
// the data directory stored for programIndex. With inUse false the file is
// neither read nor written and the configuration holds the defaults.
int EnvInit(Tappname programIndex, bool inUse);
// Writes the record and the two current setups back (when in use), selects
// the default printer again and frees the buffers.
void EnvExit();
// Writes a new file with the default record and the twenty default setups,
// and makes label setup 1 and report setup 1 current. False when the file
// could not be written in full (the defaults are in memory all the same).
bool EnvRebuild();
bool EnvInUse();

// ---- the configuration in memory ---------------------------------------

TEnvRecord& Env();
TLabelEnv& CurrentLabelEnv();
TReportEnv& CurrentReportEnv();
TPrinterEnv& DefaultPrinterEnv();  // the default-printer template

const std::string& EnvFilePath();  // empty when the platform gives no configuration folder
const std::string& DataHome();     // empty when the platform gives no documents folder

// Names of setup a (1..10), Windows-1252; empty outside 1..10.
std::string LabelEnvName(int a);
std::string ReportEnvName(int a);
void SetLabelEnvName(int a, const std::string& ansiName);
void SetReportEnvName(int a, const std::string& ansiName);

// Makes a record read from outside safe to use: current setup numbers
// outside 1..10 are reset to 1, this program's base number outside 0..8 is
// reset to 0, length bytes above their capacity are cut to it and folder
// texts get their terminating zero.
void SanitizeEnvRecord(TEnvRecord& r);
// The same for a setup: also a page column count outside 1..9 is reset to 1,
// an orientation other than portrait or landscape to portrait, and a
// picture divisor is clamped into 1..9.
void SanitizeLabelEnv(TLabelEnv& e);
void SanitizeReportEnv(TReportEnv& e);

// Whether contents read from the file are what the program writes, before
// they are made safe: a record whose current setups lie in 1..10 and whose
// setup names are texts (not every one empty, none longer than its capacity
// or holding control characters), and setups whose names, fonts, page
// columns, orientation, driver data and pictures are in range. A file that
// fails is rebuilt with the defaults (the old one kept as .bak).
bool EnvRecordUsable(const TEnvRecord& r);
bool LabelEnvUsable(const TLabelEnv& e);
bool ReportEnvUsable(const TReportEnv& e);

// ---- the data directory -------------------------------------------------

// Changes the working directory to the folder in slot (when it is not
// empty) and stores the folder actually reached in slot and in the current
// data directory. False when the change failed; the message line then says
// so and the working directory stays as it was.
bool SetDataDir(CharArray<PathCapacity + 1>& slot);
std::string CurrentDataDir();
// Copies this program's slots into the current fields (base number, data
// directory) and back.
void LoadProgramSlots();
void StoreProgramSlots();

}  // namespace frame
