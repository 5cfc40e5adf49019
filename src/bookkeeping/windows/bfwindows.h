// The entry points through which the main window opens the bookkeeping's
// windows: each creates its window owned by `owner`, shows it modally and
// frees it. All expect the bookkeeping to be started; the voucher window,
// the account register and the account picker need an open base.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

namespace bf {

// "ny verifikation": true when a voucher was stored.
bool RunVoucherDialog(QWidget* owner);

// "register" under "konton": the chart of accounts of the open base.
void RunAccountRegister(QWidget* owner);

// The account picker with the caption title (Windows-1252, e.g. "visar
// konton"): the chosen account's record number, -1 when none was chosen.
// With infoOnly the account buffer is left as it was (the chart of
// accounts shown for information); otherwise the chosen account is in it.
std::int32_t RunAccountPicker(QWidget* owner, const std::string& title, bool infoOnly);

// "ny" (add) and "&ändra": the base-information dialog; true after OK.
bool RunBaseInfoDialog(QWidget* owner, bool add);

}  // namespace bf
