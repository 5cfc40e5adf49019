// The enabling rules of the main window's menus and toolbar, and the text of
// the data status bar, as plain functions of the bookkeeping state:
//   c = the base file is open, b = a base is open,
//   d = b and the base's voucher file holds at least one voucher.
#pragma once

#include <string>
#include <vector>

namespace frame {

enum class MenuNeed { BaseFile, Base, Vouchers };

struct MenuRule {
    const char* item;  // object name of the menu item or toolbar button
    MenuNeed need;
};

// Every item whose enabled state UpdateMenus sets; the others are always enabled.
const std::vector<MenuRule>& MenuRules();

struct MenuItemState {
    std::string item;
    bool enabled;
};

std::vector<MenuItemState> MenuEnabling(bool baseFileOpen, bool baseOpen, bool hasVouchers);

// Panel 1 of the data status bar: the base's name (Windows-1252) when a base
// is open, else "<bokföring ej vald>" when the base file is open, else
// "<inga filer>". The result is Windows-1252.
std::string DataStatusText(bool baseFileOpen, bool baseOpen, const std::string& baseName);

// The work of a menu item or button whose window is still to come: the
// message line says "ännu ej implementerat", so no enabled item does
// nothing at all. Every such item calls this one function.
void NotYetImplemented();

}  // namespace frame
