// The giro registers.
#include "registers/windows/giroreg.h"

#include <memory>

#include "registers/windows/girodlg.h"
#include "ui/selectsource.h"
#include "text/messages.h"

namespace registers {

namespace {
// Passed as the first argument of text::MsgBox together with the giro file error below.
constexpr int MessageLineOnly = 1;

// The forms of one kind in the order of their keys, in the store's buffer.
class GiroSource final : public SelectSource {
public:
    // Both lambdas capture the store by reference, so the store must outlive this source: reads go
    // to GiroFixtSelect, and each line is built by GiroRegLine from the form the last read left in
    // store.Giro.
    explicit GiroSource(GiroStore& store)
        : SelectSource([&store](isam::FixtRtnTypes rtn, const std::string& key, std::int32_t& rc, bool& exists,
                                bool& fileEnd) { store.GiroFixtSelect(rtn, key, rc, exists, fileEnd); },
                       [&store] { return GiroRegLine(store.Giro); }),
          store_(store) {}

    // Empties the buffer for a new form; the result is false when the store is full, so no new
    // form is begun.
    bool startNew() override {
        store_.ClearGiroBuffer();
        return !store_.full();
    }
    bool add(std::int32_t& rec) override {
        // rec is zeroed before the add so it carries no earlier record number into GiroAddRec.
        rec = 0;
        return store_.GiroAddRec(true, rec);
    }
    bool put(std::int32_t rec) override { return store_.file().replace(rec); }
    bool remove(std::int32_t rec) override { return store_.GiroDelRec(isam::RcRtn, "", rec, true); }

private:
    GiroStore& store_;
};

// The dialog of the register's kind over the form in the buffer.
bool GiroDialog(QWidget* parent, Tgirotyp kind, GiroStore& store) {
    std::unique_ptr<TGiroFormDlg> dialog;
    // An unknown kind shows no dialog and counts as not accepted.
    switch (kind) {
        case plusgiro: dialog = std::make_unique<TplusgiroDlg>(parent, store); break;
        case postgiro: dialog = std::make_unique<TpostgiroDlg>(parent, store); break;
        case bankgiro: dialog = std::make_unique<TbankgiroDlg>(parent, store); break;
        default: return false;
    }
    return RunModal(*dialog) == QDialog::Accepted;
}

}  // namespace

TEGiroRegForm::TEGiroRegForm(QWidget* owner, Tgirotyp kind, GiroStore& store)
    : TERegFormDlg(owner, std::make_unique<GiroSource>(store),
                   [kind, &store](QWidget* parent, bool) { return GiroDialog(parent, kind, store); }),
      girokd(kind) {
    setObjectName("EGiroRegForm");
    setWindowTitle("giroregister");
}

void OpenGiroRegister(QWidget* mainWindow, Tgirotyp kind) {
    GiroStore& store = Giros();
    if (store.OpenGiroFile(kind)) {
        // The form lives only inside this branch, so it is destroyed before the file is closed
        // below, and the file stays open for the whole life of the window.
        TEGiroRegForm form(mainWindow, kind, store);
        RunModal(form);
    } else {
        text::MsgBox(MessageLineOnly, "fel med girofilerna");
    }
    // Runs on both branches, also after a failed open.
    store.CloseGiroFile();
}

}  // namespace registers
