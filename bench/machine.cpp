// Reads the machine description from /proc and /sys.
#include "machine.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

// An empty string when the file is missing or unreadable.
std::string FirstLineOf(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        // Only the first "model name" line, that of the first processor, is used.
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            // colon + 2 skips the colon and the space after it.
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return "unknown";
}

std::string MemoryTotal() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    long kib = 0;
    std::string unit;
    while (in >> key >> kib >> unit) {
        // MemTotal is given in kB; dividing by 1024 gives whole MiB.
        if (key == "MemTotal:") return std::to_string(kib / 1024) + " MiB";
    }
    return "unknown";
}

// The mount (device, file system) that holds `folder`: the longest mount
// point that is a prefix of its path.
std::string MountOf(const std::string& folder) {
    char real[PATH_MAX];
    // realpath resolves symbolic links and relative paths, so the prefix test sees where the
    // folder really lies; when it fails the path is taken as given.
    const std::string path = ::realpath(folder.c_str(), real) != nullptr ? real : folder;
    std::ifstream in("/proc/mounts");
    std::string device, point, type, rest, best;
    std::size_t bestLen = 0;
    // Each line is device, mount point, type, then options that are read and dropped.
    while (in >> device >> point >> type && std::getline(in, rest)) {
        // The match must end at a path boundary, so /home matches /home/x but not /homework.
        const bool prefix = path.rfind(point, 0) == 0 && (path.size() == point.size() || point == "/" ||
                                                           path[point.size()] == '/');
        // >= lets a later line with the same mount point win, the mount lying on top of the
        // earlier one.
        if (prefix && point.size() >= bestLen) {
            bestLen = point.size();
            best = device + " (" + type + ") on " + point;
        }
    }
    return best.empty() ? "unknown" : best;
}

// The block device holding `folder`, with its model and whether it rotates.
std::string DiskOf(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return "unknown";
    // sysfs names each block device by major:minor, the numbers of the device holding the folder,
    // for example /sys/dev/block/8:1.
    const std::string sys = "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    // The first line of uevent is a fallback name; a DEVNAME line, when present, replaces it.
    std::string name = FirstLineOf(sys + "/uevent");
    std::ifstream uevent(sys + "/uevent");
    std::string line;
    while (std::getline(uevent, line)) {
        if (line.rfind("DEVNAME=", 0) == 0) name = line.substr(8);
    }
    const std::string queue = sys + "/queue/rotational";
    const std::string rotational = FirstLineOf(queue);
    std::string model = FirstLineOf(sys + "/device/model");
    // When the device has no model file its vendor is shown instead.
    if (model.empty()) model = FirstLineOf(sys + "/device/vendor");
    std::string out = name.empty() ? "unknown" : name;
    if (!model.empty()) out += ", model " + model;
    if (!rotational.empty()) out += rotational == "1" ? ", rotating" : ", not rotating";
    return out;
}

}  // namespace

std::string MachineDescription(const std::string& workFolder) {
    std::ostringstream out;
    // sysconf(_SC_NPROCESSORS_ONLN) counts the processors online, as nproc does.
    out << "Machine: " << ::sysconf(_SC_NPROCESSORS_ONLN) << " processors (nproc), " << CpuModel() << ", "
        << MemoryTotal() << " memory\n";
    out << "Disk: " << DiskOf(workFolder) << "; " << MountOf(workFolder) << "\n";
    out << "Kernel: " << FirstLineOf("/proc/sys/kernel/osrelease");
    return out.str();
}

std::string SqliteVersion() { return sqlite3_libversion(); }

}  // namespace bench
