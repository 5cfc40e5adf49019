// The generic register window: filling the list, adding, changing,
// deleting and printing records through the subclass's operations.
#include "ui/eregform.h"

#include <QHBoxLayout>
#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <vector>

#include "config/glodefs.h"
#include "platform/services.h"
#include "ui/listprint.h"
#include "ui/liststatus.h"
#include "exchange/ixport.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/tider.h"

namespace registers {

namespace {

// Builds the register window: a list view over the RegList lines through RegListModel, five
// buttons, and a status line. Records come only through source_, and dialog_ edits the one in the
// source's buffer. fillList walks the source once at construction. After every change, showList
// rebuilds the view from the lines. The view's selection signals copy the user's selection and
// current row back into the lines, so list_ is what the handlers read. Each handler finishes with
// showLastMessage, so the message line reflects its last step.
constexpr int DesignWidth = 480;
constexpr int DesignHeight = 360;
constexpr int MessageLineOnly = 1;
constexpr int Ok = 1;

// The lines of the register as a list model: one row per line, its text
// for display. The model holds no state of its own; reset() after the lines
// changed.
class RegListModel final : public QAbstractListModel {
public:
    // The model keeps a reference to the lines, not a copy, so it always reads list_ as it is now;
    // reset() is the only signal the view gets that the rows changed.
    RegListModel(const RegList& lines, QObject* parent) : QAbstractListModel(parent), lines_(lines) {}
    // A flat list: only the invisible root has children, so any valid parent gets zero rows.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : lines_.count(); }
    QVariant data(const QModelIndex& index, int role) const override {
        // A row at or past the count yields an empty QVariant rather than reading beyond the
        // lines.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= lines_.count()) return {};
        return Ui(lines_.line(index.row()).text);
    }
    // An empty reset makes the view drop its rows, selection and current index and ask again for
    // rowCount and data; showList restores the selection afterwards.
    void reset() {
        beginResetModel();
        endResetModel();
    }

private:
    const RegList& lines_;
};

// With autoDefault off, a focused button does not take over Enter; only the close button is made
// default.
QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* hint) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    SetHint(b, hint);
    return b;
}

}  // namespace

TERegFormDlg::TERegFormDlg(QWidget* owner, std::unique_ptr<RecordSource> source, RecordDialog dialog)
    : TEDialog(owner), source_(std::move(source)), dialog_(std::move(dialog)) {
    setObjectName("ERegFormDlg");
    setWindowTitle("register");

    // The model is created over the still empty list_; FormCreate fills it at the end of the
    // constructor.
    model_ = new RegListModel(list_, this);
    listView_ = new QListView(this);
    listView_->setObjectName("ERegListBox");
    listView_->setFont(ListFont());
    listView_->setModel(model_);
    listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetHint(listView_, "dubbelklicka för att ändra vald registerpost");
    newButton_ = button(this, "newbtn", "&Ny", "lägg in en ny registerpost");
    changeButton_ = button(this, "changebtn", "&Ändra", "ändra den valda  registerposten");
    deleteButton_ = button(this, "deletebtn", "&Radera", "radera den valda registerposten");
    printButton_ = button(this, "printbtn", "S&kriv", "skriv ut valda etiketter");
    closeButton_ = button(this, "closebtn", "&Stäng", "stäng och återgå");
    closeButton_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {newButton_, changeButton_, deleteButton_, printButton_, closeButton_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listView_);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    resize(DesignWidth, DesignHeight);

    connect(newButton_, &QPushButton::clicked, this, [this] { EditEntry(true); });
    connect(changeButton_, &QPushButton::clicked, this, [this] { EditEntry(false); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { EraseEntry(); });
    connect(printButton_, &QPushButton::clicked, this, [this] { printSelected(); });
    connect(closeButton_, &QPushButton::clicked, this, [this] { done(Accepted); });
    // This fires for the user's clicks and also for the selection that showList sets, so list_ and
    // the status counts follow both.
    connect(listView_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        takeSelection();
        showCounts();
    });
    // An invalid index (no current row) is stored as -1.
    connect(listView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { list_.setItemIndex(current.isValid() ? current.row() : -1); });
    connect(listView_, &QListView::doubleClicked, this, [this] { EditEntry(false); });
    // Runs last, after the view, the model and the signal connections exist, because filling calls
    // showList, which works through the view's selection model.
    FormCreate();
}

// FormDestroy: the lines and their record objects go with the list.
TERegFormDlg::~TERegFormDlg() { list_.clear(); }

void TERegFormDlg::FormCreate() {
    multi_ = true;
    fillList();
    ScaleForm();
    // In ExtendedSelection mode, Shift and Ctrl clicks select ranges and several lines; otherwise
    // the view allows at most one selected line.
    listView_->setSelectionMode(multi_ ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TERegFormDlg::reject() { done(Accepted); }

// ---- the list ------------------------------------------------------------------

void TERegFormDlg::fillList() {
    text::PushCursor();
    // The busy cursor is pushed before the walk and popped after the message is shown, so the
    // previous cursor comes back.
    platform::activeCursor().set(platform::CursorBusy);
    ForEachRecord(*source_, [this](std::int32_t rec) { list_.add(source_->line(), rec); });
    showList();
    showLastMessage();
    text::PopCursor();
}

// The lines changed (filled, added, changed, deleted): the model starts
// afresh and the view's selection and current line are set from the lines.
// The selection's signals then write the same flags back into the lines.
void TERegFormDlg::showList() {
    // Which rows are selected, and which is current, is read from the lines before the reset,
    // because the reset clears both in the view.
    std::vector<int> selected;
    for (int i = 0; i < list_.count(); ++i)
        if (list_.selected(i)) selected.push_back(i);
    const int current = list_.itemIndex();
    static_cast<RegListModel*>(model_)->reset();
    QItemSelectionModel* selection = listView_->selectionModel();
    // NoUpdate moves the current row without touching the selection; currentRowChanged then writes
    // the same row back into list_.
    if (current >= 0) selection->setCurrentIndex(model_->index(current), QItemSelectionModel::NoUpdate);
    QItemSelection rows;
    for (int i : selected) rows.select(model_->index(i), model_->index(i));
    // ClearAndSelect replaces whatever the view held; with no selected lines it leaves the view
    // with nothing selected.
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
    // Copies the view back so that list_ holds exactly what the view shows, even where select
    // emitted no change.
    takeSelection();
}

void TERegFormDlg::takeSelection() {
    const QItemSelectionModel* selection = listView_->selectionModel();
    for (int i = 0; i < list_.count(); ++i) list_.setSelected(i, selection->isRowSelected(i, {}));
}

// ---- handlers ----------------------------------------------------------------------

void TERegFormDlg::showCounts() { setStatusText(RegisterStatusText(list_.count(), list_.selectedCount())); }

// With nothing selected, no printer call is made at all. Otherwise StopPrint runs whether or not
// StartPrint succeeded.
void TERegFormDlg::printSelected() {
    const bool any = list_.selectedCount() > 0;
    if (any) {
        if (StartPrint()) {
            const int n = list_.count();
            for (int i = 0; i < n; ++i) {
                if (!list_.selected(i)) continue;
                // A selected line whose record is no longer found is skipped. The count passed is
                // the line's position among all lines: the third of ten lines prints as 3 of 10,
                // even when only two are selected.
                if (source_->find(list_.line(i).obj.rec)) DoThePrint(i + 1, n);
            }
        }
        StopPrint();
    }
    showLastMessage();
}

// ---- adding, changing, deleting ----------------------------------------------------------

void TERegFormDlg::EditEntry(bool add) {
    int ix = -1;
    std::int32_t rec = 0;
    if (add) {
        if (!source_->startNew()) {
            text::Beep();
            setStatusText(text::Utf8ToAnsi("maxantalet uppnått kan ej addera registerpost!"));
            return;
        }
    } else {
        // With several selections allowed, the first selected line is edited; otherwise the
        // current one.
        ix = multi_ ? list_.firstSelected() : list_.itemIndex();
        if (ix >= 0) rec = list_.line(ix).obj.rec;
    }
    // A change needs a selected line whose record can still be found. An add goes straight to the
    // dialog. A dialog answering false writes nothing, and the list stays as it was.
    if ((add || (ix >= 0 && source_->find(rec))) && dialog_(this, add)) {
        if (add ? source_->add(rec) : source_->put(rec)) {
            // The changed line is removed and added again, because its text, and with it its
            // place, may change; add returns the new position.
            if (!add) list_.remove(ix);
            const int n = list_.add(source_->line(), rec);
            list_.setItemIndex(n);
            // A new record becomes the only selected line, while a changed one is selected in
            // addition to any others.
            if (add)
                list_.selectOnly(n);
            else
                list_.setSelected(n, true);
        }
    }
    // showList runs even after a cancel or a refusal, so the view is always resynchronised from
    // the lines.
    showList();
    showLastMessage();
}

int TERegFormDlg::EraseEntry() {
    // Stays 2 unless a selected record was found and passed to remove. Each removal overwrites it,
    // so the last one decides: if three lines are selected, the first two are removed and the
    // third is refused, the result is 0.
    int result = 2;
    if (list_.selectedCount() > 0) {
        for (int i = 0; i < list_.count(); ++i) {
            if (!list_.selected(i)) continue;
            const std::int32_t rec = list_.line(i).obj.rec;
            if (source_->find(rec)) {
                result = source_->remove(rec) ? 1 : 0;
                // A source may keep a record it was asked to delete (an
                // account that still carries amounts): its line stays.
                if (source_->find(rec)) list_.setSelected(i, false);
            } else {
                list_.setSelected(i, false);
            }
        }
        // Only lines still selected go, which are those whose records were deleted.
        list_.removeSelected();
        showList();
    }
    showLastMessage();
    return result;
}

// ---- printing ----------------------------------------------------------------------------

bool TERegFormDlg::StartPrint() {
    // The title is the main window's caption, ": " and this window's title, cut to TitleLen (255)
    // characters.
    const std::string title =
        (reports::MainWindowCaption() + ": " + Ansi(windowTitle())).substr(0, TitleLen);
    ListPrinter* printer = ActiveListPrinter();
    // Without a printer, only the message is set; printSelected's StopPrint then finds no printer
    // and does nothing.
    if (printer == nullptr) {
        text::SetLastMessage(NoPrinterText());
        text::MsgCode(MessageLineOnly);
        return false;
    }
    const bool ok = printer->prinit(title, frame::CurrentReportEnv().printer, this);
    // Status, heading and rule are written once, before any record line.
    if (ok) {
        printer->prstatus1(title);
        printer->prheading(title);
        printer->prrule();
    }
    return ok;
}

void TERegFormDlg::StopPrint() {
    if (ListPrinter* printer = ActiveListPrinter()) printer->prexit();
}

// Called right after source_->find succeeded, so line() is the line of that record.
void TERegFormDlg::DoThePrint(int i, int n) {
    ListPrinter* printer = ActiveListPrinter();
    if (printer == nullptr) return;
    const std::string line = source_->line();
    printer->prcount(i, n);
    // Each record gets a blank line before it and starts at column PrintTab (5).
    printer->prlines("", 1);
    printer->prtab(PrintTab);
    printer->prwriteln(line);
}

}  // namespace registers
