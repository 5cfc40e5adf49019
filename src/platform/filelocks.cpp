// The holder of a file lock, from /proc/locks (see filelocks.h).
#include "platform/filelocks.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace platform {

namespace {

// Empty when the file cannot be opened, since the stream then yields no characters.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "08:01:1234567" (major and minor in hexadecimal, the inode in decimal).
bool parseFileId(const std::string& field, std::uint64_t& major, std::uint64_t& minor, std::uint64_t& inode) {
    // "08:01:1234567" gives major 8, minor 1, inode 1234567. The second colon is searched for past
    // the first, and a missing first colon makes both searches npos.
    const auto first = field.find(':');
    const auto second = field.find(':', first == std::string::npos ? first : first + 1);
    if (first == std::string::npos || second == std::string::npos) return false;
    try {
        major = std::stoull(field.substr(0, first), nullptr, 16);
        minor = std::stoull(field.substr(first + 1, second - first - 1), nullptr, 16);
        inode = std::stoull(field.substr(second + 1));
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace

// Returns the first listed holder of the file. Lines that do not parse are skipped.
pid_t lockHolderFrom(const std::string& procLocks, std::uint64_t device, std::uint64_t inode) {
    std::istringstream lines(procLocks);
    for (std::string line; std::getline(lines, line);) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:1234567 0 EOF"; a blocked
        // request is listed with "->" and holds nothing.
        if (line.find("->") != std::string::npos) continue;
        std::istringstream fields(line);
        std::string number, kind, mode, access, pidText, fileId;
        // The first field is the lock number with its colon, e.g. "1:". Only the pid and the file
        // id are used.
        if (!(fields >> number >> kind >> mode >> access >> pidText >> fileId)) continue;
        std::uint64_t major = 0, minor = 0, ino = 0;
        if (!parseFileId(fileId, major, minor, ino)) continue;
        // The file id holds major and minor separately, so the stat device is split the same way
        // before comparing.
        if (ino != inode || major != ::major(device) || minor != ::minor(device)) continue;
        try {
            const long pid = std::stol(pidText);
            // A pid of 0 or below, or one that does not parse, is skipped and the search goes on.
            if (pid > 0) return static_cast<pid_t>(pid);
        } catch (...) {
        }
    }
    return 0;
}

std::string fileLockHolder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    const pid_t pid = lockHolderFrom(readAll("/proc/locks"), st.st_dev, st.st_ino);
    if (pid == 0) return {};
    std::string name = readAll("/proc/" + std::to_string(pid) + "/comm");
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    const std::string process = "process " + std::to_string(pid);
    // Without a readable name the result is just "process 1234".
    return name.empty() ? process : name + ", " + process;
}

}  // namespace platform
