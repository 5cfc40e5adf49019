// The process-wide state of the bookkeeping: the files of the data
// directory and of the open base, the record buffers that the dialogs,
// pickers, registers, reports and the command-line tool all work on, and the
// current record number of each buffer. Everything runs on one thread.
#pragma once

#include <cstdint>
#include <string>

#include "bookkeeping/records.h"
#include "config/glodefs.h"
#include "recordstore/efiler.h"

namespace bf {

// File stems inside the data directory; nn is the base number in two digits.
constexpr const char* BaseFileStem = "BfTulo";
constexpr const char* KontoFileStem = "Konto";
constexpr const char* VerFileStem = "Bf";
constexpr const char* SumsFileStem = "BfSums";

constexpr int MaxBases = frame::MaxBaseNumber;  // bases 1..8 of a data directory
constexpr int KontoKeyLen = 5;    // account index: key length, duplicates allowed
constexpr int SumsKeyLen = 8;     // month index: key length, duplicates allowed
constexpr int IndexNr = 1;        // the single index of Konto<nn> and BfSums<nn>

// The current record number of one file: the record in its buffer.
struct FileState {
    std::int32_t rec = 0;
};

extern TBfInfoRec BfInfo;   // the current base information
extern KontoRec Konto;      // the current account
extern TVerRec Ver;         // the current voucher
extern TGruppRec Sums;      // the current month sums
extern TGruppRec MonthAcc;  // movements gathered since the base was opened (debet / kredit only)

extern FileState InfoState;   // rec = the current base number (0 = none)
extern FileState KontoState;  // rec = the current account record (0 = none)
extern FileState VerState;    // rec = the current voucher record (0 = none)
extern FileState SumsState;

extern isam::TIsamFileBlock* InfoFile;   // BfTulo
extern isam::TIsamFileBlock* KontoFile;  // Konto<nn>
extern isam::TIsamFileBlock* VerFile;    // Bf<nn>
extern isam::TIsamFileBlock* SumsFile;   // BfSums<nn>

extern bool BaseFileOpen;
extern bool BaseOpen;
extern std::int32_t InfoFileLen;   // cached FileLen of BfTulo
extern std::int32_t InfoUsedRecs;  // cached UsedRecs of BfTulo
// Reads the cached FileLen and UsedRecs of BfTulo again (0 and 0 when it is closed).
void RefreshInfoCounts();

int CurrentBase();
void SetCurrentBase(int k);

// ---- names of the files --------------------------------------------------

std::string TwoDigits(int n);                    // 1 -> "01"
std::string DataDirectory();                       // the configuration's current data directory
std::string DataFileName(const std::string& stem);  // data directory + "/" + stem
std::string BaseFileName(const char* stem, int k);  // e.g. Konto + "03" in the data directory

}  // namespace bf
