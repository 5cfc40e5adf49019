// The status texts of the two list windows: how many lines a list holds and
// how many of them are selected.
#pragma once

#include <string>

namespace registers {

constexpr int RegisterCountWidth = 4;    // counts in the register's status
constexpr int PickCountWidth = 3;        // counts in the pick list's status

// The register window's status: lines in 4, " [", selected in 4, "]".
std::string RegisterStatusText(int lines, int selected);

// The pick window's status: the selected count in 3 (nothing when none is
// selected), " [", lines in 3, "]".
std::string PickStatusText(int selected, int lines);

}  // namespace registers
