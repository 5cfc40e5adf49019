// The entry points of the bookkeeping's windows.
#include "bookkeeping/windows/bfwindows.h"

#include "bookkeeping/baseops.h"
#include "bookkeeping/bfdata.h"
#include "bookkeeping/windows/bfinfoform.h"
#include "bookkeeping/windows/bfverform.h"
#include "bookkeeping/windows/bfkontoreg.h"
#include "bookkeeping/windows/bfpick.h"
#include "text/messages.h"

namespace bf {

namespace {
constexpr int MsgNoBaseSelected = 39;  // "Databas ej vald/ datafiler saknas!"
}  // namespace

bool RunVoucherDialog(QWidget* owner) {
    if (!BaseOpen) {
        text::MsgCode(MsgNoBaseSelected);
        return false;
    }
    TbfverifikDlg dialog(owner);
    return registers::RunModal(dialog) == QDialog::Accepted;
}

void RunAccountRegister(QWidget* owner) {
    if (!BaseOpen) return;
    registers::TBfKontoRegForm form(owner);
    registers::RunModal(form);
}

std::int32_t RunAccountPicker(QWidget* owner, const std::string& title, bool infoOnly) {
    const KontoRec account = Konto;
    const std::int32_t current = KontoState.rec;
    std::int32_t rec = -1;
    registers::PickOneKonto(owner, title, rec);
    if (infoOnly) {
        Konto = account;
        KontoState.rec = current;
    }
    return rec;
}

bool RunBaseInfoDialog(QWidget* owner, bool add) {
    TInputIForm form(owner, add);
    const bool accepted = registers::RunModal(form) == QDialog::Accepted;
    // However the dialog ended, a "ny" that stored nothing leaves the
    // previous base open, as its Cancel does.
    if (!accepted && !BaseOpen) OpenStoredBase();
    return accepted;
}

}  // namespace bf
