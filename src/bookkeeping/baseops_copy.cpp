// Copying the current base into a new base of the data directory, and the
// backup of a base into another folder.
//
// The store's files are found under the names it gave them, whatever their
// case (Konto03.DAT, BfSums03.IX, ...). Each file is copied byte for byte
// under a work name beside its target; only when every file has been copied
// and flushed are the work files renamed into place - each index before its
// data file, since a block exists while its data file does - and the folder's
// entries flushed, so a failed copy leaves the target folder as it was. A
// journal left beside a replaced data file belongs to the old contents and is
// removed with it. A new base gets its record in the base file last, under
// the number its files were copied to: a copy stopped at any point leaves no
// base, or the whole copy. Every file operation goes through the record
// store's file seam.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "bookkeeping/baseops.h"
#include "bookkeeping/baseops_shared.h"
#include "recordstore/filesystem.h"
#include "progress/counters.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"
#include "text/tider.h"

namespace bf {

using namespace detail;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t CopyBufferSize = 32768;
constexpr std::size_t CopyReadSize = 32767;  // each read takes at most this much
constexpr int CopyCounterLines = 3;          // line 2 only
constexpr int CopyProgressLine = 2;
constexpr int ByteCountWidth = 7;
constexpr int ErrorNumberWidth = 3;
constexpr int BaseNumberDigits = 2;
constexpr const char* WorkSuffix = ".kopia";

// Files of the data directory a backup takes besides the base's own.
constexpr const char* TemplateFileName = "lon.ver";
constexpr const char* LabelStem = "Etikett";
constexpr const char* GiroPStem = "giroP";
constexpr const char* GiroBStem = "giroB";

// The base's own files, in the order they are copied.
struct BaseFile {
    const char* stem;
    const char* ext;
};
constexpr BaseFile BaseFiles[] = {
    {KontoFileStem, DataExt}, {VerFileStem, DataExt},  {KontoFileStem, IndexExt},
    {SumsFileStem, IndexExt}, {SumsFileStem, DataExt},
};

// One file to copy: its name in the data directory and in the target folder.
struct PlannedCopy {
    std::string source;
    std::string target;
};

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

bool EndsWithNoCase(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && EqualNoCase(s.substr(s.size() - end.size()), end);
}

std::string Joined(const std::string& folder, const std::string& name) { return folder + "/" + name; }

// The backup target is the data directory itself (compared in capitals, or
// the same folder under another name).
bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    return EqualNoCase(a, b) || fs::equivalent(a, b, ec);
}

// Adds the file stem + ext of the data directory when it exists; the target
// keeps the source's spelling with the base number s replaced by d.
void PlanFile(std::vector<PlannedCopy>& plan, const std::string& dataDir, const std::string& stem,
              const std::string& ext, const std::string& s, const std::string& d) {
    const std::string found = FindFileNoCase(dataDir, stem + s + ext);
    if (found.empty()) return;
    std::string target = found;
    target.replace(stem.size(), s.size(), d);
    plan.push_back({found, target});
}

std::vector<PlannedCopy> PlanCopy(bool backup, const std::string& dataDir, const std::string& s,
                                  const std::string& d) {
    std::vector<PlannedCopy> plan;
    if (backup) PlanFile(plan, dataDir, BaseFileStem, DataExt, "", "");
    for (const BaseFile& f : BaseFiles) PlanFile(plan, dataDir, f.stem, f.ext, s, d);
    if (backup) {
        PlanFile(plan, dataDir, TemplateFileName, "", "", "");
        for (const char* stem : {LabelStem, GiroPStem, GiroBStem}) {
            PlanFile(plan, dataDir, stem, DataExt, "", "");
            PlanFile(plan, dataDir, stem, IndexExt, "", "");
        }
    }
    return plan;
}

void RemoveQuietly(const std::string& path) { isam::Fs().remove(path); }

bool IsDataFile(const PlannedCopy& p) { return EndsWithNoCase(p.target, DataExt); }

// Renames the work files into place, every other file before the data files,
// drops the journals of the replaced data files and makes the folder's
// entries durable. Returns 0 or the error number of a failure.
int PutCopiesInPlace(const std::string& folder, std::vector<PlannedCopy> plan) {
    isam::FileSystem& files = isam::Fs();
    std::stable_partition(plan.begin(), plan.end(), [](const PlannedCopy& p) { return !IsDataFile(p); });
    for (const PlannedCopy& p : plan) {
        const std::string target = Joined(folder, p.target);
        if (files.exists(target) == 0) {
            if (const int e = files.remove(target); e != 0) return e;
        }
        if (const int e = files.rename(Joined(folder, p.target + WorkSuffix), target); e != 0) return e;
        if (!IsDataFile(p)) continue;
        const std::string stem = p.target.substr(0, p.target.size() - std::string(DataExt).size());
        const std::string journal = FindFileNoCase(folder, stem + JournalExt);
        if (!journal.empty()) RemoveQuietly(Joined(folder, journal));
    }
    return files.flushDirectoryOf(Joined(folder, WorkSuffix));
}

// Copies every planned file under its work name. Returns 0 or the error
// number of the first failure; `made` lists the work files written.
int CopyPlanned(const std::string& dataDir, const std::string& folder, const std::vector<PlannedCopy>& plan,
                std::vector<PlannedCopy>& made) {
    for (const PlannedCopy& p : plan) {
        const FileCopy c = CopyOneFile(dataDir, p.source, folder, p.target + WorkSuffix, p.target);
        if (c.targetMade) made.push_back(p);
        if (c.error != 0) return c.error;
    }
    return 0;
}

std::string ProgressText(const std::string& folder, const std::string& shownTarget, long long bytes) {
    return text::Utf8ToAnsi(Joined(folder, shownTarget)) + " bytes:" + text::IntStr(bytes, ByteCountWidth);
}

}  // namespace

std::string FindFileNoCase(const std::string& folder, const std::string& name) {
    std::error_code ec;
    if (fs::is_regular_file(Joined(folder, name), ec)) return name;
    std::string best;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (!EqualNoCase(candidate, name) || !it->is_regular_file(ec)) continue;
        if (best.empty() || candidate < best) best = candidate;  // the same choice on every run
    }
    return best;
}

FileCopy CopyOneFile(const std::string& sourceFolder, const std::string& source, const std::string& targetFolder,
                     const std::string& targetWorkName, const std::string& shownTarget) {
    FileCopy result;
    isam::FileSystem& files = isam::Fs();
    isam::FileId in = isam::InvalidFileId;
    if (const int e = files.openExisting(Joined(sourceFolder, source), true, false, in); e != 0) {
        if (e != ENOENT) result.error = e;  // a missing file is skipped; any other failure is one
        return result;
    }
    isam::FileId out = isam::InvalidFileId;
    result.error = files.createNew(Joined(targetFolder, targetWorkName), out);
    if (result.error == 0) {
        result.targetMade = true;
        std::vector<char> buffer(CopyBufferSize);
        for (;;) {
            std::size_t got = 0, put = 0;
            result.error = files.readAt(in, result.bytes, buffer.data(), CopyReadSize, got);
            if (result.error != 0 || got == 0) break;
            result.error = files.writeAt(out, result.bytes, buffer.data(), got, put);
            if (result.error == 0 && put != got) result.error = EIO;
            if (result.error != 0) break;
            result.bytes += static_cast<long long>(got);
            settings::CounterText(CopyProgressLine, ProgressText(targetFolder, shownTarget, result.bytes));
        }
        if (result.error == 0) result.error = files.flush(out);
        if (const int e = files.close(out); e != 0 && result.error == 0) result.error = e;
    }
    files.close(in);
    settings::CounterText(CopyProgressLine, ProgressText(targetFolder, shownTarget, result.bytes) +
                                                (result.error == 0 ? " ..done" : " ..error"));
    result.copied = result.error == 0;
    return result;
}

bool CopyBase(bool toNewBase, const FolderChooser& chooseFolder) {
    if (!BaseFileOpen || !BaseOpen) return NoBase();
    RefreshInfoCounts();
    if (toNewBase && InfoUsedRecs > MaxBasesInUse) {
        Say("Max antal baser uppn\xE5tt kan ej kopiera!");
        return false;
    }
    if (!text::MemReserveOk(CopyBufferSize)) {
        Say("Minnet fullt ingen kopiering!!");
        return false;
    }
    const std::string dataDir = DataDirectory();
    std::string folder = dataDir;
    if (!toNewBase) {
        folder = chooseFolder ? chooseFolder(BackupTitle, BfInfo.backupDir.str()) : std::string();
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (folder.empty()) return false;
        if (SameFolder(folder, dataDir)) {
            Say("Kopiering till samma bibliotek, ange annat bibliotek!");
            return false;
        }
        // A folder too long for the record is not stored cut.
        if (folder.size() <= BfInfo.backupDir.capacity()) BfInfo.backupDir = folder;
    }

    settings::OpenFrameCounter(CopyCounterLines, "kopierar");
    const int source = CurrentBase();
    const std::string s = text::IntStrZero(source, BaseNumberDigits);
    CloseBase();
    const TBfInfoRec sourceInfo = BfInfo;  // the new base's record starts as the source's
    const int dest = toNewBase ? isam::NextRecordNumber(InfoFile) : source;
    const std::string d = text::IntStrZero(dest, BaseNumberDigits);
    CloseBaseFile();

    const std::vector<PlannedCopy> plan = PlanCopy(!toNewBase, dataDir, s, d);
    std::vector<PlannedCopy> made;
    int error = CopyPlanned(dataDir, folder, plan, made);
    if (error == 0) error = PutCopiesInPlace(folder, made);
    if (error != 0) {
        for (const PlannedCopy& p : made) RemoveQuietly(Joined(folder, p.target + WorkSuffix));
        text::SetLastMessage("Error vid kopiering " + text::IntStrZero(error, ErrorNumberWidth));
    }
    std::string message = text::LastMessage();
    OpenBaseFile();
    bool stored = error == 0;
    if (stored && toNewBase) {
        // The files are in place: the record makes them a base.
        BfInfo = sourceInfo;
        std::int32_t added = 0;
        stored = InfoFile != nullptr && InfoAddPut(true, added);
        if (stored && added != dest) {  // never: nothing else adds to the base file meanwhile
            isam::DeleteRec(InfoFile, added);
            RefreshInfoCounts();
            stored = false;
        }
        if (!stored) message = text::LastMessage();
    }
    if (!stored && toNewBase) {
        // The files of the copy go; without its record they are no base.
        for (const PlannedCopy& p : made) RemoveQuietly(Joined(folder, p.target));
    }
    if (stored) {
        Say("BfDataBas nr." + s + " kopierad till " + text::Utf8ToAnsi(folder) + " ..lyckad kopiering!!");
        message = text::LastMessage();
    } else {
        text::SetLastMessage(message);
        text::MsgCode(MsgKindInformation);
    }
    settings::CloseCounter();

    const int shown = stored ? dest : source;
    SetCurrentBase(shown);
    if (SelectInfoRecord(shown)) OpenBase();
    text::SetLastMessage(message);  // the copy's result stays the newest message
    return stored;
}

}  // namespace bf
