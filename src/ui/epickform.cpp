// The pick list and its window.
#include "ui/epickform.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <functional>
#include <algorithm>

#include "platform/services.h"
#include "ui/liststatus.h"
#include "text/tider.h"

namespace registers {

namespace {

// Size before ScaleForm grows it by FrameScale.
constexpr int DesignWidth = 420;
constexpr int DesignHeight = 380;

// When allSw is true the button offers "&Alla" (select all); when false, "&Ingen" (select none).
QString allCaption(bool allSw) { return QString::fromUtf8(allSw ? "&Alla" : "&Ingen"); }

}  // namespace

// ---- the window --------------------------------------------------------------------

TEPickForm::TEPickForm(QWidget* owner, const std::string& name, bool amulti, bool asorted)
    : TEDialog(owner), multi(amulti), sort(asorted), xname(name) {
    setObjectName("EPickForm");
    EPickListBox = new QListWidget(this);
    EPickListBox->setObjectName("EPickListBox");
    EPickListBox->setFont(ListFont());
    okBtn = new QPushButton("OK", this);
    okBtn->setObjectName("okBtn");
    // Enter presses OK; the other buttons have autoDefault off so they do not take Enter over.
    okBtn->setDefault(true);
    allbtn = new QPushButton(allCaption(true), this);
    allbtn->setObjectName("allbtn");
    allbtn->setAutoDefault(false);
    SetHint(allbtn, "väljer alla respektive ingen");
    cancelBtn = new QPushButton("Avbryt", this);
    cancelBtn->setObjectName("cancelBtn");
    cancelBtn->setAutoDefault(false);
    SetHint(cancelBtn, "avbryt utan att fortsätta");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okBtn);
    buttons->addWidget(allbtn);
    buttons->addWidget(cancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EPickListBox);
    layout->addLayout(buttons);
    // The status bar from TEDialog is placed at the foot of the layout.
    layout->addWidget(StatusBar1);
    resize(DesignWidth, DesignHeight);

    connect(okBtn, &QPushButton::clicked, this, [this] { done(Accepted); });
    connect(cancelBtn, &QPushButton::clicked, this, [this] { done(Rejected); });
    connect(allbtn, &QPushButton::clicked, this, [this] { allbtnClick(); });
    // Every change of selection updates the "selected of total" status text.
    connect(EPickListBox, &QListWidget::itemSelectionChanged, this, [this] { EPickListBoxClick(); });
    connect(EPickListBox, &QListWidget::itemDoubleClicked, this, [this] { EPickListBoxDblClick(); });

    // FormCreate.
    setWindowTitle(Ui(xname));
    // The lines are inserted at explicit places, so they keep the order in
    // which they were collected whatever `sort` says.
    EPickListBox->setSortingEnabled(false);
    // A multi-pick list allows extended selection and the all/none button; a single-pick list
    // allows neither.
    EPickListBox->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    allbtn->setEnabled(multi);
    // The first click on the button selects all lines.
    allSw = true;
    SetStatus();
    ScaleForm();
}

void TEPickForm::allbtnClick() {
    if (EPickListBox->count() > 0) {
        // With 5 lines and allSw true: all 5 are selected, allSw becomes false and the caption
        // reads "&Ingen", so the next click deselects all. An empty list toggles nothing.
        for (int i = 0; i < EPickListBox->count(); ++i) EPickListBox->item(i)->setSelected(allSw);
        allSw = !allSw;
        allbtn->setText(allCaption(allSw));
    }
    SetStatus();
}

void TEPickForm::EPickListBoxClick() { SetStatus(); }

void TEPickForm::EPickListBoxDblClick() {
    // A double click accepts only in single-pick mode; done() ends the modal loop, but the form
    // still exists for SetStatus.
    if (!multi) done(Accepted);
    SetStatus();
}

void TEPickForm::SetStatus() {
    setStatusText(PickStatusText(static_cast<int>(EPickListBox->selectedItems().size()), EPickListBox->count()));
}

// ---- the pick list -----------------------------------------------------------------------

TEPick::TEPick(QWidget* Aowner, std::unique_ptr<RecordSource> source, const std::string& Aname, std::int32_t Aparam,
               bool amulti, bool asorted)
    : param(Aparam),
      source_(std::move(source)),
      multi(amulti),
      sort(asorted),
      xname(Aname.substr(0, PickLineLen)),
      owner(Aowner) {}

TEPick::~TEPick() = default;

bool TEPick::execute() {
    // All results are reset, so execute can be called again on the same object.
    eitems.clear();
    OkExecute = false;
    nitems = 0;
    collect();
    PickDlg();
    return OkExec();
}

void TEPick::collect() {
    // The cursor is saved and shown as busy while the records are scanned, then restored.
    text::PushCursor();
    platform::activeCursor().set(platform::CursorBusy);
    ForEachRecord(*source_, [this](std::int32_t rec) {
        if (!doTheFilter()) return;
        // Each record that passes doTheFilter keeps its line (cut to PickLineLen), its record
        // number and whether preselects marks it as chosen.
        eitems.push_back({source_->line().substr(0, PickLineLen), rec, preselects(rec)});
        ++nitems;
    });
    text::PopCursor();
}

void TEPick::PickDlg() {
    // When nothing was collected no dialog is shown and OkExecute stays false.
    if (nitems <= 0) return;
    TEPickForm form(owner, xname, multi, sort);
    for (std::size_t i = 0; i < eitems.size(); ++i) {
        const PickItem& item = eitems[i];
        auto* line = new QListWidgetItem(Ui(item.text));
        // Row i of the list is eitems[i]; the selection check after the dialog relies on this
        // order.
        form.EPickListBox->insertItem(static_cast<int>(i), line);
        if (item.preselected) line->setSelected(true);
    }
    // Refreshes the count once after filling, which also covers the case where no line is
    // preselected.
    form.SetStatus();
    OkExecute = RunModal(form) == QDialog::Accepted;
    // On cancel, eitems keeps everything that was collected.
    if (!OkExecute) return;
    // Every line left unselected takes all items of its text with it.
    std::vector<std::string> dropped;
    for (std::size_t i = 0; i < eitems.size(); ++i)
        if (!form.EPickListBox->item(static_cast<int>(i))->isSelected()) dropped.push_back(eitems[i].text);
    // Items are dropped by text, not by row: if records 1 and 2 both read "X" and only row 0 is
    // unselected, both are removed.
    std::erase_if(eitems, [&dropped](const PickItem& item) {
        return std::find(dropped.begin(), dropped.end(), item.text) != dropped.end();
    });
}

int TEPick::CheckPickItem(std::int32_t rec) const {
    // A linear search that returns the first index holding rec, or −1.
    for (std::size_t i = 0; i < eitems.size(); ++i)
        if (eitems[i].rec == rec) return static_cast<int>(i);
    return -1;
}

std::int32_t TEPick::GetPickData(int ix) {
    // An index outside 0..Antal()−1 gives −1; a record that source_->find cannot locate also gives
    // −1.
    const std::int32_t rec = ix >= 0 && ix < Antal() ? eitems[static_cast<std::size_t>(ix)].rec : -1;
    if (rec >= 0 && !source_->find(rec)) return -1;
    return rec;
}

int TEPick::CheckPickStr(const std::string& ss) {
    std::int32_t rec = 0;
    // findKey fills rec; a key that is not found gives −1, as does a record that was not kept in
    // eitems.
    return source_->findKey(ss, rec) ? CheckPickItem(rec) : -1;
}

// Compares Antal() with nitems, the number of records collected before the dialog.
bool TEPick::Alla() const { return Antal() == nitems; }

}  // namespace registers
