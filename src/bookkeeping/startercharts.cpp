// Finding the shipped charts of accounts (see startercharts.h).
#include "bookkeeping/startercharts.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "bookkeeping/bfdata.h"
#include "config/shippedfiles.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace bf {

namespace {

namespace fs = std::filesystem;

// Passed to MsgCode after each refusal below, so the reason just set with SetLastMessage is
// reported.
constexpr int MessageLineOnly = 1;

}  // namespace

const std::vector<std::string>& StarterChartNames() {
    static const std::vector<std::string> names = {"foretag", "hushall"};
    return names;
}

// The folder is returned only when it exists as a directory. An empty result from FindShippedFrom,
// or a path that is not a directory, gives an empty string. The error_code overload keeps
// filesystem errors from throwing.
std::string StarterChartFolderFrom(const std::string& programFolder) {
    const std::string folder = frame::FindShippedFrom(programFolder, frame::ShippedChartsFolder);
    std::error_code ec;
    return !folder.empty() && fs::is_directory(folder, ec) ? folder : std::string();
}

std::string StarterChartFolder() { return StarterChartFolderFrom(frame::ProgramFolder()); }

std::string StarterChartFile(const std::string& name) {
    const auto& names = StarterChartNames();
    // Names outside StarterChartNames are refused before the filesystem is touched, so "foretag"
    // passes and "Foretag" does not.
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        text::SetLastMessage(text::Utf8ToAnsi("Ingen kontoplan \"") + text::Utf8ToAnsi(name) +
                             text::Utf8ToAnsi("\" följer med programmet (foretag eller hushall)"));
        text::MsgCode(MessageLineOnly);
        return {};
    }
    const std::string folder = StarterChartFolder();
    std::error_code ec;
    const fs::path file = fs::path(folder) / (name + StarterChartExt);
    // The empty-folder test comes first, so a bare "foretag.bfr" relative to the working directory
    // is never accepted as the chart.
    if (folder.empty() || !fs::is_regular_file(file, ec)) {
        text::SetLastMessage(text::Utf8ToAnsi("Programmets kontoplaner saknas (share/bokforingstulo/charts)"));
        text::MsgCode(MessageLineOnly);
        return {};
    }
    return file.string();
}

std::string PlanImportStartFolder(const std::string& exportFolder) {
    // The export folder is kept when no base is open, when the account file is null, or when the
    // base already holds accounts. The null test runs before UsedRecs, so UsedRecs is never given
    // a missing file.
    if (!BaseOpen || KontoFile == nullptr || isam::UsedRecs(KontoFile) > 0) return exportFolder;
    const std::string charts = StarterChartFolder();
    return charts.empty() ? exportFolder : charts;
}

}  // namespace bf
