// Opening and closing the base file of the data directory and the three file
// blocks of a base, creating a base's files, and the start and end of the
// bookkeeping as a whole.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "bookkeeping/baseops.h"
#include "bookkeeping/bfdata.h"
#include "config/glodefs.h"
#include "platform/filelocks.h"
#include "recordstore/reindex.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace bf {

namespace {

constexpr const char* DataExt = ".DAT";
constexpr const char* JournalExt = ".DIA";
constexpr std::uintmax_t CleanJournalSize = 1;  // a journal without an unfinished update
constexpr int MsgFilesOpen = 31;     // "Filerna öppna...."
constexpr int MsgNoDataFiles = 7;    // "Datafiler saknas/ ej i aktuellt bibliotek"
constexpr int MsgFilesClosed = 33;   // "Filerna stängda.."
constexpr int KindInformation = 201;
constexpr int PageBuffers = 200;     // index pages the record store keeps in memory

bool StoreStarted = false;
// The base file could not be opened because another program holds it.
bool BaseFileBusy = false;
constexpr int MsgLineOnly = 1;

const std::vector<isam::KeyInfo> KontoKeys{{KontoKeyLen, 1}};
const std::vector<isam::KeyInfo> SumsKeys{{SumsKeyLen, 1}};

void ReportStoreError() { text::SetLastMessage(text::ErrorText(isam::IsamError)); }

// The data file of BfTulo exists but is no whole number of base records.
// While its journal holds an unfinished update (a record being added when
// the program stopped) the size is not judged: opening the block undoes the
// update and cuts the file back to whole records.
bool BaseFileDamaged() {
    const std::filesystem::path dat = DataFileName(BaseFileStem) + DataExt;
    const std::filesystem::path journal = DataFileName(BaseFileStem) + JournalExt;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dat, ec)) return false;
    const auto size = std::filesystem::file_size(dat, ec);
    if (ec || size % InfoRecLen == 0) return false;
    const auto journalSize = std::filesystem::file_size(journal, ec);
    return ec || journalSize <= CleanJournalSize;
}

void CloseBlock(isam::TIsamFileBlock*& b) {
    if (b != nullptr) isam::CloseFileBlock(b);
    b = nullptr;
}

// Opens one block of base k; creates it only when its data file does not
// exist, so that a file that merely cannot be opened is never overwritten.
// The month file may be missing in any base; the account and voucher files
// are missing only when the program stopped while it made them (a new base,
// a period reset), and then nothing had been stored in them yet.
bool OpenOrCreate(isam::TIsamFileBlock*& block, const char* stem, int k, std::int32_t recordLength,
                  const std::vector<isam::KeyInfo>& keys) {
    const std::string name = BaseFileName(stem, k);
    isam::OpenFileBlock(block, name);
    if (isam::IsamSucceeded) return true;
    std::error_code ec;
    if (std::filesystem::exists(name + DataExt, ec)) return false;
    isam::CreateFileBlock(name, recordLength, static_cast<std::uint16_t>(keys.size()), keys);
    if (!isam::IsamSucceeded) return false;
    isam::OpenFileBlock(block, name);
    return isam::IsamSucceeded;
}

}  // namespace

bool BaseFileInUse() { return BaseFileBusy; }

std::string BaseFileInUseText() {
    const std::string holder =
        platform::fileLockHolder(DataFileName(BaseFileStem) + DataExt);
    return text::Utf8ToAnsi("Bokföringen används av ett annat program") + (holder.empty() ? "" : " (" + holder + ")") +
           text::Utf8ToAnsi(", stäng det och försök igen!");
}

bool OpenBaseFile() {
    if (InfoFile != nullptr) CloseBaseFile();
    BaseFileOpen = false;
    BaseFileBusy = false;
    SetCurrentBase(0);
    if (BaseFileDamaged()) {
        text::MsgBoxAnsi(KindInformation,
                         text::Utf8ToAnsi("versionskonflikt: datafilerna ej för denna version eller skadade!"));
        return false;
    }
    isam::OpenFileBlock(InfoFile, DataFileName(BaseFileStem));
    if (isam::IsamSucceeded) {
        InfoFileLen = isam::FileLen(InfoFile);
        InfoUsedRecs = isam::UsedRecs(InfoFile);
        BaseFileOpen = true;
        text::MsgCode(MsgFilesOpen);
    } else {
        // A file another program holds is locked: that is no missing file.
        BaseFileBusy = isam::IsamDosError == EWOULDBLOCK;
        InfoFile = nullptr;
        InfoFileLen = 0;
        InfoUsedRecs = 0;
        if (BaseFileBusy) {
            text::SetLastMessage(BaseFileInUseText());
            text::MsgCode(MsgLineOnly);
        } else {
            text::MsgCode(MsgNoDataFiles);
        }
    }
    return BaseFileOpen;
}

void CloseBaseFile() {
    if (BaseOpen) CloseBase();  // its information goes back while the file is open
    if (BaseFileOpen || InfoFile != nullptr) {
        CloseBlock(InfoFile);
        text::MsgCode(MsgFilesClosed);
    }
    BaseFileOpen = false;
}

namespace {

// Whether a rebuild of base k was cut off (see RebuildBase): one of its
// files is marked in use or has a reorganisation's work file beside it.
bool BaseRebuildUnfinished(int k) {
    for (const char* stem : {KontoFileStem, VerFileStem, SumsFileStem})
        if (isam::RebuildUnfinished(BaseFileName(stem, k))) return true;
    return false;
}

bool FinishingRebuild = false;  // RebuildBase opens the base again at its end

}  // namespace

bool OpenBase() {
    if (BaseOpen) CloseBase();
    const int k = CurrentBase();
    // A rebuild cut off is finished before the base is used: its files
    // cannot be opened, or hold balances that are not yet posted again.
    if (k > 0 && k <= MaxBases && BaseFileOpen && !FinishingRebuild && BaseRebuildUnfinished(k)) {
        FinishingRebuild = true;
        RebuildBase();
        FinishingRebuild = false;
        return BaseOpen;
    }
    bool opened = false;
    if (k > 0 && k <= MaxBases && BaseFileOpen) {
        opened = OpenOrCreate(KontoFile, KontoFileStem, k, KontoRecLen, KontoKeys) &&
                 OpenOrCreate(VerFile, VerFileStem, k, VerRecLen, {}) &&
                 OpenOrCreate(SumsFile, SumsFileStem, k, GruppRecLen, SumsKeys);
        if (!opened) {
            ReportStoreError();
            CloseBlock(KontoFile);
            CloseBlock(VerFile);
            CloseBlock(SumsFile);
        }
    }
    BaseOpen = opened;
    if (opened) frame::Env().currentBase = k;
    KontoState.changed = 1;
    VerState.changed = 1;
    std::memset(&MonthAcc, 0, sizeof MonthAcc);
    return opened;
}

void CloseBase() {
    if (!BaseOpen) return;
    const int k = CurrentBase();
    if (InfoFile != nullptr && k > 0) {
        isam::PutRec(InfoFile, k, &BfInfo);
        if (!isam::IsamSucceeded) ReportStoreError();
        InfoFileLen = isam::FileLen(InfoFile);
        InfoUsedRecs = isam::UsedRecs(InfoFile);
    }
    CloseBlock(KontoFile);
    CloseBlock(VerFile);
    SaveMonthSums();
    CloseBlock(SumsFile);
    BaseOpen = false;
}

bool CreateBaseFiles() {
    const int k = CurrentBase();
    if (k <= 0 || k > MaxBases) return false;
    isam::CreateFileBlock(BaseFileName(KontoFileStem, k), KontoRecLen, 1, KontoKeys);
    if (isam::IsamSucceeded) isam::CreateFileBlock(BaseFileName(VerFileStem, k), VerRecLen, 0, {});
    if (isam::IsamSucceeded) isam::CreateFileBlock(BaseFileName(SumsFileStem, k), GruppRecLen, 1, SumsKeys);
    if (!isam::IsamSucceeded) {
        ReportStoreError();
        return false;
    }
    return OpenBase();
}

bool BfStart(int netMode) {
    frame::LoadProgramSlots();
    isam::InitIsam(netMode, PageBuffers);
    StoreStarted = isam::IsamSucceeded;
    if (!StoreStarted) {
        text::SetLastMessage(text::ErrorText(isam::IsamError));
        text::MsgCode(KindInformation);
    }
    InfoClear();
    KontoClear();
    VerClear();
    SumsClear();
    std::memset(&MonthAcc, 0, sizeof MonthAcc);
    InfoState = FileState{};
    KontoState = FileState{};
    VerState = FileState{};
    SumsState = FileState{};
    InfoFileLen = 0;
    InfoUsedRecs = 0;
    BaseFileOpen = false;
    BaseOpen = false;
    return StoreStarted;
}

void BfEnd() {
    CloseBase();
    CloseBaseFile();
    frame::StoreProgramSlots();
    if (StoreStarted) isam::ExitIsam();
    StoreStarted = false;
}

}  // namespace bf
