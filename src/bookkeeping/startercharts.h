// The charts of accounts shipped with the program as plan files (see
// planio.h): "foretag" for a small business (aktiebolag or enskild firma)
// and "hushall" for a household, with the common Swedish account numbers of
// classes 1 to 8. A new base's default sum groups (1000..1999 to
// 8000..8999) put each class of these charts into its own group.
//
// The charts live in share/bokforingstulo/charts beside the program's bin
// folder when installed; in the build tree the build copies them to
// <build>/share/bokforingstulo/charts. The folder is found from the running
// program's own path, never from the working directory.
#pragma once

#include <string>
#include <vector>

namespace bf {

constexpr const char* StarterChartExt = ".bfr";

// The names of the shipped charts.
const std::vector<std::string>& StarterChartNames();

// The folder of the shipped charts; empty when it cannot be found.
std::string StarterChartFolder();
// Looks for the folder from the given program folder upwards (for tests).
std::string StarterChartFolderFrom(const std::string& programFolder);

// The file of a shipped chart by name; empty (with the reason in the message
// line) when the name is not one of StarterChartNames or the file is missing.
std::string StarterChartFile(const std::string& name);

// The folder the plan-import dialog opens in: the shipped charts while the
// open base has no accounts yet, otherwise the export-and-import folder
// given.
std::string PlanImportStartFolder(const std::string& exportFolder);

}  // namespace bf
