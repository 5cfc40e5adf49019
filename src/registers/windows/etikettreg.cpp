// The label register.
#include "registers/windows/etikettreg.h"

#include "config/glodefs.h"
#include "registers/windows/etikettdlg.h"
#include "ui/selectsource.h"
#include "text/messages.h"

namespace registers {

namespace {
constexpr const char* LabelTitle = "etiketter";
constexpr int MessageLineOnly = 1;

// The labels in the order of their keys, in the store's buffer.
class LabelSource final : public SelectSource {
public:
    // Adapts the store to the register window. Positioning goes to LabelFixtSelect, and each
    // record's key is derived from its text. The store is captured by reference and must outlive
    // the source.
    explicit LabelSource(LabelStore& store)
        : SelectSource([&store](isam::FixtRtnTypes rtn, const std::string& key, std::int32_t& rc, bool& exists,
                                bool& fileEnd) { store.LabelFixtSelect(rtn, key, rc, exists, fileEnd); },
                       [&store] { return LabelKey(store.text()); }),
          store_(store) {}

    bool startNew() override {
        store_.ClearLabelBuffer();
        // A new label is refused when the store is full, after the buffer has been cleared.
        return !store_.full();
    }
    bool add(std::int32_t& rec) override {
        // rec is reset so LabelAddRec, with true, appends the buffer and returns the new record
        // number in rec.
        rec = 0;
        return store_.LabelAddRec(true, rec);
    }
    bool put(std::int32_t rec) override { return store_.file().replace(rec); }
    // With RcRtn the record number is used as given, so no key string is needed; true removes the
    // record as well as its key.
    bool remove(std::int32_t rec) override { return store_.LabelDelRec(isam::RcRtn, "", rec, true); }

private:
    LabelStore& store_;
};

}  // namespace

TEEtikettRegForm::TEEtikettRegForm(QWidget* owner, LabelStore& store)
    : TERegFormDlg(owner, std::make_unique<LabelSource>(store),
                   [&store](QWidget* parent, bool) {
                       TEtikettDlg dialog(parent, store);
                       return RunModal(dialog) == QDialog::Accepted;
                   }),
      store_(store),
      host_(this) {
    setObjectName("EEtikettRegForm");
    setWindowTitle("etikettegister");
}

TEEtikettRegForm::~TEEtikettRegForm() = default;

bool TEEtikettRegForm::StartPrint() {
    // Each print run gets a new LabelPrint, and StopPrint drops it, so one run never carries over
    // into the next.
    print_ = std::make_unique<LabelPrint>(frame::CurrentLabelEnv(), host_);
    return print_->StartLabelPrint(LabelTitle);
}

void TEEtikettRegForm::DoThePrint(int i, int n) {
    // Skips the sheet when no run has started or the run was stopped.
    if (print_ == nullptr || print_->stopped()) return;
    print_->prcount(i, n);
    const std::string etk = store_.text();
    print_->PrintLabelSheet([&](const LabelRect& cell) { print_->PrintLabelCell(etk, cell); });
}

void TEEtikettRegForm::StopPrint() {
    if (print_ != nullptr) print_->StopLabelPrint();
    print_.reset();
}

// The form lives only inside the if, so it is destroyed before the file is closed. The file is
// closed on both paths.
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
