// The account register: account lines, the account dialog, and the base
// totals around it.
#include "bookkeeping/windows/bfkontoreg.h"

#include "bookkeeping/accountedit.h"
#include "bookkeeping/bfdata.h"
#include "bookkeeping/windows/bfkontoform.h"
#include "bookkeeping/windows/reglines.h"

namespace registers {

TBfKontoRegForm::TBfKontoRegForm(QWidget* owner) : TERegFormDlg(owner) {
    setObjectName("BfKontoRegForm");
    FormCreate();
}

std::string TBfKontoRegForm::FormRegStr() { return KontoRegLine(bf::Konto); }

std::string TBfKontoRegForm::FormPrintStr() { return FormRegStr(); }

bool TBfKontoRegForm::CheckBeforeAdding() {
    bf::KontoClear();
    return bf::KontoFile == nullptr || isam::UsedRecs(bf::KontoFile) > MaxUsedAccountRecords;
}

void TBfKontoRegForm::DoTheDialog(bool add, int ix, std::int32_t rec) {
    bf::TkontoDlg dialog(this, add);
    DoTheDialogJob1(add, rec);
    bf::AccountRegisterEdit edit(add);
    const int ret = RunModal(dialog);
    edit.dialogClosed(ret == QDialog::Accepted);
    DoTheDialogJob2(add, ix, ret, rec);
    edit.finish(ret == QDialog::Accepted, rec);
}

void TBfKontoRegForm::FixtSelect(isam::FixtRtnTypes FixtRtn, const std::string& sStri, std::int32_t& Rc,
                                 bool& Exst, bool& FileEnd) {
    bf::KontoSelect(FixtRtn, sStri, Rc, Exst, FileEnd);
}

void TBfKontoRegForm::PutRecSelect(std::int32_t dRec) { bf::KontoPut(dRec); }

void TBfKontoRegForm::AddRecSelect(bool recs, std::int32_t& dRec) { bf::KontoAddPut(recs, dRec); }

void TBfKontoRegForm::DelRecSelect(isam::FixtRtnTypes delRtn, const std::string& sStri, std::int32_t dRec,
                                   bool recs) {
    bf::KontoDelete(delRtn, sStri, dRec, recs);
}

}  // namespace registers
