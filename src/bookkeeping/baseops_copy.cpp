// Copying the current base into a new base of the data directory, and the
// backup of a base into another folder.
//
// The store's files are found under the names it gave them, whatever their
// case (Konto03.DAT, BfSums03.IX, ...). Each file is copied byte for byte
// under a work name beside its target; only when every file has been copied
// are the work files renamed into place, so a failed copy leaves the target
// folder as it was. A journal left beside a replaced data file belongs to the
// old contents and is removed with it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "bookkeeping/baseops.h"
#include "bookkeeping/baseops_shared.h"
#include "settings/counters.h"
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

void RemoveQuietly(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// Renames the work files into place and drops the journals of the replaced
// data files. Returns 0 or the error number of a failed rename.
int PutCopiesInPlace(const std::string& folder, const std::vector<PlannedCopy>& plan) {
    for (const PlannedCopy& p : plan) {
        if (std::rename(Joined(folder, p.target + WorkSuffix).c_str(), Joined(folder, p.target).c_str()) != 0)
            return errno;
        if (!EndsWithNoCase(p.target, DataExt)) continue;
        const std::string stem = p.target.substr(0, p.target.size() - std::string(DataExt).size());
        const std::string journal = FindFileNoCase(folder, stem + JournalExt);
        if (!journal.empty()) RemoveQuietly(Joined(folder, journal));
    }
    return 0;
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

bool WriteAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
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
    const int in = ::open(Joined(sourceFolder, source).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (errno != ENOENT) result.error = errno;  // a missing file is skipped; any other failure is one
        return result;
    }
    const int out = ::open(Joined(targetFolder, targetWorkName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        result.error = errno;
    } else {
        result.targetMade = true;
        std::vector<char> buffer(CopyBufferSize);
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), CopyReadSize);
            if (n == 0) break;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || !WriteAll(out, buffer.data(), static_cast<std::size_t>(n))) {
                result.error = errno != 0 ? errno : EIO;
                break;
            }
            result.bytes += n;
            settings::CounterText(CopyProgressLine, ProgressText(targetFolder, shownTarget, result.bytes));
        }
        if (result.error == 0 && ::fsync(out) != 0) result.error = errno;
        if (::close(out) != 0 && result.error == 0) result.error = errno;
    }
    ::close(in);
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
    int dest = source;
    if (toNewBase) {
        std::int32_t d = 0;
        if (!InfoAddPut(true, d)) {
            settings::CloseCounter();
            SetCurrentBase(source);
            OpenBase();
            return false;
        }
        dest = d;
    }
    const std::string d = text::IntStrZero(dest, BaseNumberDigits);
    CloseBaseFile();

    const std::vector<PlannedCopy> plan = PlanCopy(!toNewBase, dataDir, s, d);
    std::vector<PlannedCopy> made;
    int error = CopyPlanned(dataDir, folder, plan, made);
    if (error == 0) error = PutCopiesInPlace(folder, made);
    if (error != 0) {
        for (const PlannedCopy& p : made) RemoveQuietly(Joined(folder, p.target + WorkSuffix));
        text::SetLastMessage("Error vid kopiering " + text::IntStrZero(error, ErrorNumberWidth));
        text::MsgCode(MsgKindInformation);
    } else {
        Say("BfDataBas nr." + s + " kopierad till " + text::Utf8ToAnsi(folder) + " ..lyckad kopiering!!");
    }
    settings::CloseCounter();

    const std::string message = text::LastMessage();
    OpenBaseFile();
    if (error != 0 && toNewBase && InfoFile != nullptr) {
        // The half-made copy goes: its record and whatever files it got.
        isam::DeleteRec(InfoFile, dest);
        RefreshInfoCounts();
        dest = source;
    }
    SetCurrentBase(dest);
    if (SelectInfoRecord(dest)) OpenBase();
    text::SetLastMessage(message);  // the copy's result stays the newest message
    return error == 0;
}

}  // namespace bf
