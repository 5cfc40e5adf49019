/*
 * Finds the running program's folder through the Linux /proc/self/exe link. From there it looks
 * for a shipped file by trying the folder itself and then each parent in turn. The first path that
 * exists wins and is returned in normalised form; if none does, the result is empty.
 */
#include "config/shippedfiles.h"

#include <filesystem>
#include <system_error>

namespace frame {

namespace fs = std::filesystem;

namespace {
constexpr int LevelsUp = 4;
}  // namespace

std::string ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string FindShippedFrom(const std::string& programFolder, const std::string& subpath) {
    if (programFolder.empty()) return {};
    fs::path dir = programFolder;
    // Level 0 is the program's own folder, and levels 1 to LevelsUp are its parents. The search
    // stops early at the filesystem root.
    for (int level = 0; level <= LevelsUp && !dir.empty(); ++level) {
        const fs::path candidate = dir / subpath;
        std::error_code ec;
        // A path whose existence cannot be checked counts as not found.
        if (fs::exists(candidate, ec)) return candidate.lexically_normal().string();
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return {};
}

std::string FindShipped(const std::string& subpath) { return FindShippedFrom(ProgramFolder(), subpath); }

std::string ManualIndexFile() { return FindShipped(ShippedManualIndex); }

}  // namespace frame
