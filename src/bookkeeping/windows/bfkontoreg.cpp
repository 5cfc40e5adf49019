// The account register: the account file as a record source, and the
// account dialog.
#include "bookkeeping/windows/bfkontoreg.h"

#include "bookkeeping/accountedit.h"
#include "bookkeeping/bfdata.h"
#include "bookkeeping/windows/bfkontoform.h"
#include "bookkeeping/windows/reglines.h"
#include "ui/selectsource.h"

namespace registers {

namespace {

// The accounts in the order of their numbers, in the buffer bf::Konto.
class AccountSource final : public SelectSource {
public:
    AccountSource() : SelectSource(bf::KontoSelect, [] { return KontoRegLine(bf::Konto); }) {}

    bool startNew() override {
        bf::KontoClear();
        return bf::RoomForAnotherAccount();
    }
    bool add(std::int32_t& rec) override {
        rec = 0;
        return bf::CommitAccount(rec);
    }
    bool put(std::int32_t rec) override { return bf::CommitAccount(rec); }
    bool remove(std::int32_t rec) override { return bf::KontoDelete(isam::RcRtn, "", rec, true); }
};

bool AccountDialog(QWidget* parent, bool add) {
    bf::TkontoDlg dialog(parent, add);
    return RunModal(dialog) == QDialog::Accepted;
}

}  // namespace

TBfKontoRegForm::TBfKontoRegForm(QWidget* owner)
    : TERegFormDlg(owner, std::make_unique<AccountSource>(), AccountDialog) {
    setObjectName("BfKontoRegForm");
}

}  // namespace registers
