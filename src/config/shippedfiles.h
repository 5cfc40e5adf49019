// Where the files that come with the program are: the charts of accounts
// and the user manual. They lie in share/ beside the program's bin folder
// when it is installed (/usr/bin/bftulo, /usr/share/bokforingstulo/...);
// the build copies them into the same places under the build folder, so a
// program run from src/cli or src/app of the build finds them the same way:
// by looking for the file from the program's folder upwards.
#pragma once

#include <string>

namespace frame {

// The installed place of the shipped files, below the prefix.
constexpr char ShippedChartsFolder[] = "share/bokforingstulo/charts";
constexpr char ShippedManualIndex[] = "share/doc/bokforingstulo/manual/index.html";

// The running program's folder; empty when it cannot be told.
std::string ProgramFolder();

// `subpath` found in programFolder or in one of the four folders above it
// (bin/ when installed, src/cli/ or tests/app/ in the build folder); empty
// when it is in none of them. The path found is normalised.
std::string FindShippedFrom(const std::string& programFolder, const std::string& subpath);
// The same from the running program's folder.
std::string FindShipped(const std::string& subpath);

// The user manual's first page; empty when it is not there.
std::string ManualIndexFile();

}  // namespace frame
