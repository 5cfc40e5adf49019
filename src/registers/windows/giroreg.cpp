// The giro registers.
#include "registers/windows/giroreg.h"

#include <memory>

#include "registers/windows/girodlg.h"
#include "text/messages.h"

namespace registers {

namespace {
constexpr int MessageLineOnly = 1;
}  // namespace

TEGiroRegForm::TEGiroRegForm(QWidget* owner, Tgirotyp kind, GiroStore& store)
    : TERegFormDlg(owner), girokd(kind), store_(store) {
    setObjectName("EGiroRegForm");
    setWindowTitle("giroregister");
    FormCreate();
}

std::string TEGiroRegForm::FormRegStr() { return GiroRegLine(store_.Giro); }

std::string TEGiroRegForm::FormPrintStr() { return FormRegStr(); }

bool TEGiroRegForm::CheckBeforeAdding() {
    store_.ClearGiroBuffer();
    return store_.full();
}

void TEGiroRegForm::DoTheDialog(bool add, int ix, std::int32_t rec) {
    std::unique_ptr<TGiroFormDlg> dialog;
    switch (girokd) {
        case plusgiro: dialog = std::make_unique<TplusgiroDlg>(this, store_); break;
        case postgiro: dialog = std::make_unique<TpostgiroDlg>(this, store_); break;
        case bankgiro: dialog = std::make_unique<TbankgiroDlg>(this, store_); break;
        default: return;
    }
    DoTheDialogJob1(add, rec);
    const int ret = RunModal(*dialog);
    DoTheDialogJob2(add, ix, ret, rec);
}

void TEGiroRegForm::FixtSelect(isam::FixtRtnTypes FixtRtn, const std::string& sStri, std::int32_t& Rc, bool& Exst,
                               bool& FileEnd) {
    store_.GiroFixtSelect(FixtRtn, sStri, Rc, Exst, FileEnd);
}

void TEGiroRegForm::PutRecSelect(std::int32_t dRec) { store_.GiroPutRec(dRec); }

void TEGiroRegForm::AddRecSelect(bool recs, std::int32_t& dRec) { store_.GiroAddRec(recs, dRec); }

void TEGiroRegForm::DelRecSelect(isam::FixtRtnTypes delRtn, const std::string& sStri, std::int32_t dRec, bool recs) {
    store_.GiroDelRec(delRtn, sStri, dRec, recs);
}

void OpenGiroRegister(QWidget* mainWindow, Tgirotyp kind) {
    GiroStore& store = Giros();
    if (store.OpenGiroFile(kind)) {
        TEGiroRegForm form(mainWindow, kind, store);
        RunModal(form);
    } else {
        text::MsgBox(MessageLineOnly, "fel med girofilerna");
    }
    store.CloseGiroFile();
}

}  // namespace registers
