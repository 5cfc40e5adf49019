// The defaults of a new configuration: the environment record and the ten
// label and ten report print setups.
#pragma once

#include <string>

namespace frame {

// The footer of a new report setup (Windows-1252).
extern const char* const DefaultFooter;
constexpr char DefaultComputerName[] = "plimodator.DirazOV.ejdef";

// Fills the environment record with the defaults; the current data
// directory and this program's directory slot become the data home.
void EnvDefaults();
// Fill the current label or report setup with the defaults of setup a
// (1..10) and set its name in the environment record. False for a number
// outside 1..10 (nothing changes).
bool LabelEnvDefaults(int a);
bool ReportEnvDefaults(int a);

}  // namespace frame
