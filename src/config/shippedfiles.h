// Where the files that come with the program are: the charts of accounts,
// pictures and the user manual. An installed program finds them beside its
// own folder (bin/../share/...); a program run from its build folder finds
// them in the source tree it was built from.
#pragma once

#include <string>

namespace frame {

// The shipped file or folder `relative` (for example "charts/foretag.bfr"):
// the installed copy when it exists, otherwise the source tree's data/
// folder. Empty when neither exists. UTF-8 path.
std::string ShippedFile(const std::string& relative);

// The user manual's first page (index.html): the installed copy when it
// exists, otherwise the source tree's docs/manual. Empty when neither exists.
std::string ManualIndexFile();

}  // namespace frame
