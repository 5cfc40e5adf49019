// A description of the machine a benchmark runs on: processors, CPU model,
// memory, the disk and file system holding the work folder, and the SQLite
// version linked in.
#pragma once

#include <string>

namespace bench {

std::string MachineDescription(const std::string& workFolder);
std::string SqliteVersion();

}  // namespace bench
