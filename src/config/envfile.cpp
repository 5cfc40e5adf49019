// The configuration file: opening, checking, creating and closing it, and
// positioned reads and writes of the record and the setups. Everything read
// is made safe (SanitizeEnvRecord and friends) before it is used.
#include "config/envfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "config/envdefaults.h"
#include "config/glodefs.h"

namespace frame {

namespace {

constexpr int NoFile = -1;
constexpr mode_t NewFileMode = 0644;

int& fd() {
    static int handle = NoFile;
    return handle;
}

bool readAt(std::size_t offset, void* dest, std::size_t n) {
    auto* p = static_cast<unsigned char*>(dest);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd(), p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<std::size_t>(r);
    }
    return true;
}

bool writeAt(std::size_t offset, const void* src, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(src);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pwrite(fd(), p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<std::size_t>(r);
    }
    return true;
}

bool validSetup(int a) { return a >= 1 && a <= SetupCount; }

// Opens the file; the errno of the failure otherwise.
int openFile() {
    EnvFileClose();
    const std::string& path = EnvFilePath();
    if (path.empty()) return ENOENT;
    int h = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (h < 0 && (errno == EACCES || errno == EROFS)) h = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (h < 0) return errno;
    struct stat st {};
    if (::fstat(h, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(h);
        return EISDIR;
    }
    fd() = h;
    return 0;
}

}  // namespace

bool EnvFileOpen() { return openFile() == 0; }

EnvFileStatus EnvFileOpenStatus() {
    const int error = openFile();
    if (error == ENOENT || error == ENOTDIR) return EnvFileStatus::Missing;
    if (error != 0) return EnvFileStatus::Unreadable;
    struct stat st {};
    if (::fstat(fd(), &st) != 0) {
        EnvFileClose();
        return EnvFileStatus::Unreadable;
    }
    if (static_cast<std::size_t>(st.st_size) != EnvFileSize) {
        EnvFileClose();
        return EnvFileStatus::WrongSize;
    }
    return EnvFileStatus::Opened;
}

bool EnvFileOpenChecked() { return EnvFileOpenStatus() == EnvFileStatus::Opened; }

bool EnvFileCreate() {
    EnvFileClose();
    const std::string& path = EnvFilePath();
    if (path.empty()) return false;
    const int h = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, NewFileMode);
    if (h < 0) return false;
    fd() = h;
    return true;
}

void EnvFileClose() {
    if (fd() != NoFile) ::close(fd());
    fd() = NoFile;
}

bool EnvFileIsOpen() { return fd() != NoFile; }

bool EnvRead() {
    if (!EnvFileIsOpen()) {
        EnvDefaults();
        return false;
    }
    const bool ok = readAt(EnvRecordOffset, &Env(), sizeof(TEnvRecord));
    SanitizeEnvRecord(Env());
    return ok;
}

bool EnvWrite() { return EnvFileIsOpen() && writeAt(EnvRecordOffset, &Env(), sizeof(TEnvRecord)); }

bool LabelEnvRead(int a) {
    if (!validSetup(a) || !EnvFileIsOpen()) return false;
    const bool ok = readAt(LabelEnvOffset(a), &CurrentLabelEnv(), sizeof(TLabelEnv));
    SanitizeLabelEnv(CurrentLabelEnv());
    return ok;
}

bool LabelEnvWrite(int a) {
    if (!validSetup(a)) return false;
    if (!EnvFileIsOpen()) {
        LabelEnvDefaults(a);
        return false;
    }
    return writeAt(LabelEnvOffset(a), &CurrentLabelEnv(), sizeof(TLabelEnv));
}

bool ReportEnvRead(int a) {
    if (!validSetup(a)) return false;
    if (!EnvFileIsOpen()) {
        ReportEnvDefaults(a);
        return false;
    }
    const bool ok = readAt(ReportEnvOffset(a), &CurrentReportEnv(), sizeof(TReportEnv));
    SanitizeReportEnv(CurrentReportEnv());
    return ok;
}

bool ReportEnvWrite(int a) {
    return validSetup(a) && EnvFileIsOpen() && writeAt(ReportEnvOffset(a), &CurrentReportEnv(), sizeof(TReportEnv));
}

}  // namespace frame
