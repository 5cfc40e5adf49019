// The label register.
#include "registers/windows/etikettreg.h"

#include "config/glodefs.h"
#include "registers/windows/etikettdlg.h"
#include "text/messages.h"

namespace registers {

namespace {
constexpr const char* LabelTitle = "etiketter";
constexpr int MessageLineOnly = 1;
}  // namespace

TEEtikettRegForm::TEEtikettRegForm(QWidget* owner, LabelStore& store)
    : TERegFormDlg(owner), store_(store), host_(this) {
    setObjectName("EEtikettRegForm");
    setWindowTitle("etikettegister");
    FormCreate();
}

TEEtikettRegForm::~TEEtikettRegForm() = default;

std::string TEEtikettRegForm::FormRegStr() { return LabelKey(store_.text()); }

bool TEEtikettRegForm::CheckBeforeAdding() {
    store_.ClearLabelBuffer();
    return store_.full();
}

void TEEtikettRegForm::DoTheDialog(bool add, int ix, std::int32_t rec) {
    TEtikettDlg dialog(this, store_);
    DoTheDialogJob1(add, rec);
    const int ret = RunModal(dialog);
    DoTheDialogJob2(add, ix, ret, rec);
}

void TEEtikettRegForm::FixtSelect(isam::FixtRtnTypes FixtRtn, const std::string& sStri, std::int32_t& Rc, bool& Exst,
                                  bool& FileEnd) {
    store_.LabelFixtSelect(FixtRtn, sStri, Rc, Exst, FileEnd);
}

void TEEtikettRegForm::PutRecSelect(std::int32_t dRec) { store_.LabelPutRec(dRec); }

void TEEtikettRegForm::AddRecSelect(bool recs, std::int32_t& dRec) { store_.LabelAddRec(recs, dRec); }

void TEEtikettRegForm::DelRecSelect(isam::FixtRtnTypes delRtn, const std::string& sStri, std::int32_t dRec,
                                    bool recs) {
    store_.LabelDelRec(delRtn, sStri, dRec, recs);
}

bool TEEtikettRegForm::StartPrint() {
    print_ = std::make_unique<LabelPrint>(frame::CurrentLabelEnv(), host_);
    return print_->StartLabelPrint(LabelTitle);
}

void TEEtikettRegForm::DoThePrint(int i, int n) {
    if (print_ == nullptr || print_->stopped()) return;
    print_->prcount(i, n);
    const std::string etk = store_.text();
    print_->PrintLabelSheet([&](const LabelRect& cell) { print_->PrintLabelCell(etk, cell); });
}

void TEEtikettRegForm::StopPrint() {
    if (print_ != nullptr) print_->StopLabelPrint();
    print_.reset();
}

void OpenLabelRegister(QWidget* mainWindow) {
    LabelStore& store = Labels();
    if (store.OpenLabelFile()) {
        TEEtikettRegForm form(mainWindow, store);
        RunModal(form);
    } else {
        text::MsgBox(MessageLineOnly, "fel med Etikettfilerna");
    }
    store.CloseLabelFile();
}

}  // namespace registers
