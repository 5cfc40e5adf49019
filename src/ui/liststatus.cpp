/*
 * Builds the two status texts from integer counts, each formatted by text::IntStr in its window's
 * width; the pick text leaves out its selected count when that is zero or less.
 */
#include "ui/liststatus.h"

#include "text/textutil.h"

namespace registers {

std::string RegisterStatusText(int lines, int selected) {
    return text::IntStr(lines, RegisterCountWidth) + " [" + text::IntStr(selected, RegisterCountWidth) + "]";
}

std::string PickStatusText(int selected, int lines) {
    const std::string count = selected > 0 ? text::IntStr(selected, PickCountWidth) : std::string();
    return count + " [" + text::IntStr(lines, PickCountWidth) + "]";
}

}  // namespace registers
