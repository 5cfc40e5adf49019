// Finding the shipped charts of accounts (see startercharts.h).
#include "bookkeeping/startercharts.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "bookkeeping/bfdata.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace bf {

namespace {

namespace fs = std::filesystem;

constexpr const char* ChartSubfolder = "share/bokforingstulo/charts";
constexpr int LevelsUp = 4;  // bin/ when installed; src/cli/ or src/app/ in the build tree
constexpr int MessageLineOnly = 1;

std::string ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

const std::vector<std::string>& StarterChartNames() {
    static const std::vector<std::string> names = {"foretag", "hushall"};
    return names;
}

std::string StarterChartFolderFrom(const std::string& programFolder) {
    if (programFolder.empty()) return {};
    fs::path dir = programFolder;
    for (int level = 0; level <= LevelsUp && !dir.empty(); ++level) {
        const fs::path candidate = dir / ChartSubfolder;
        std::error_code ec;
        if (fs::is_directory(candidate, ec)) return candidate.lexically_normal().string();
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return {};
}

std::string StarterChartFolder() { return StarterChartFolderFrom(ProgramFolder()); }

std::string StarterChartFile(const std::string& name) {
    const auto& names = StarterChartNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        text::SetLastMessage(text::Utf8ToAnsi("Ingen kontoplan \"") + text::Utf8ToAnsi(name) +
                             text::Utf8ToAnsi("\" följer med programmet (foretag eller hushall)"));
        text::MsgCode(MessageLineOnly);
        return {};
    }
    const std::string folder = StarterChartFolder();
    std::error_code ec;
    const fs::path file = fs::path(folder) / (name + StarterChartExt);
    if (folder.empty() || !fs::is_regular_file(file, ec)) {
        text::SetLastMessage(text::Utf8ToAnsi("Programmets kontoplaner saknas (share/bokforingstulo/charts)"));
        text::MsgCode(MessageLineOnly);
        return {};
    }
    return file.string();
}

std::string PlanImportStartFolder(const std::string& exportFolder) {
    if (!BaseOpen || KontoFile == nullptr || isam::UsedRecs(KontoFile) > 0) return exportFolder;
    const std::string charts = StarterChartFolder();
    return charts.empty() ? exportFolder : charts;
}

}  // namespace bf
