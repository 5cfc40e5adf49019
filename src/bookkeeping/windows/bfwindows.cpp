// The entry points of the bookkeeping's windows.
#include "bookkeeping/windows/bfwindows.h"

#include "bookkeeping/bfdata.h"
#include "bookkeeping/windows/bfinfoform.h"
#include "bookkeeping/windows/bfverform.h"
#include "registers/windows/bfkontoreg.h"
#include "registers/windows/bfpick.h"

namespace bf {

bool RunVoucherDialog(QWidget* owner) {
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
    return registers::RunModal(form) == QDialog::Accepted;
}

}  // namespace bf
