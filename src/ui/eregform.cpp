// The generic register window: filling the list, adding, changing,
// deleting and printing records through the subclass's operations.
#include "ui/eregform.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>
#include <functional>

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

constexpr int DesignWidth = 480;
constexpr int DesignHeight = 360;
constexpr int MessageLineOnly = 1;
constexpr int Ok = 1;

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

    ERegListBox = new QListWidget(this);
    ERegListBox->setObjectName("ERegListBox");
    ERegListBox->setFont(ListFont());
    SetHint(ERegListBox, "dubbelklicka för att ändra vald registerpost");
    newbtn = button(this, "newbtn", "&Ny", "lägg in en ny registerpost");
    changebtn = button(this, "changebtn", "&Ändra", "ändra den valda  registerposten");
    deletebtn = button(this, "deletebtn", "&Radera", "radera den valda registerposten");
    printbtn = button(this, "printbtn", "S&kriv", "skriv ut valda etiketter");
    closebtn = button(this, "closebtn", "&Stäng", "stäng och återgå");
    closebtn->setDefault(true);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {newbtn, changebtn, deletebtn, printbtn, closebtn}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ERegListBox);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    resize(DesignWidth, DesignHeight);

    connect(newbtn, &QPushButton::clicked, this, [this] { ERegFrameDlgnewbtnClick(); });
    connect(changebtn, &QPushButton::clicked, this, [this] { ERegFrameDlgchangebtnClick(); });
    connect(deletebtn, &QPushButton::clicked, this, [this] { ERegFrameDlgdeletebtnClick(); });
    connect(printbtn, &QPushButton::clicked, this, [this] { ERegFrameDlgprintbtnClick(); });
    connect(closebtn, &QPushButton::clicked, this, [this] { done(Accepted); });
    connect(ERegListBox, &QListWidget::itemSelectionChanged, this, [this] {
        if (showing_) return;
        takeSelection();
        ERegListBoxClick();
    });
    connect(ERegListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!showing_) list_.setItemIndex(row);
    });
    connect(ERegListBox, &QListWidget::itemDoubleClicked, this, [this] { ERegFrameDlgchangebtnClick(); });
    FormCreate();
}

// FormDestroy: the lines and their record objects go with the list.
TERegFormDlg::~TERegFormDlg() { list_.clear(); }

void TERegFormDlg::FormCreate() {
    multi = true;
    fillList();
    ScaleForm();
    ERegListBox->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TERegFormDlg::reject() { done(Accepted); }

// ---- the list ------------------------------------------------------------------

void TERegFormDlg::fillList() {
    text::PushCursor();
    platform::activeCursor().set(platform::CursorBusy);
    ForEachRecord(*source_, [this](std::int32_t rec) { list_.add(source_->line(), rec); });
    showList();
    showLastMessage();
    text::PopCursor();
}

void TERegFormDlg::showList() {
    showing_ = true;
    {
        const QSignalBlocker block(ERegListBox);
        ERegListBox->clear();
        for (int i = 0; i < list_.count(); ++i) {
            auto* item = new QListWidgetItem(Ui(lineText(i)), ERegListBox);
            item->setSelected(list_.selected(i));
        }
        if (list_.itemIndex() >= 0)
            ERegListBox->setCurrentRow(list_.itemIndex(), QItemSelectionModel::NoUpdate);
    }
    showing_ = false;
    ERegListBox->viewport()->update();
}

void TERegFormDlg::takeSelection() {
    for (int i = 0; i < list_.count() && i < ERegListBox->count(); ++i)
        list_.setSelected(i, ERegListBox->item(i)->isSelected());
    list_.setItemIndex(ERegListBox->currentRow());
}

// ---- handlers ----------------------------------------------------------------------

void TERegFormDlg::ERegFrameDlgnewbtnClick() { EditEntry(true); }

void TERegFormDlg::ERegFrameDlgchangebtnClick() { EditEntry(false); }

void TERegFormDlg::ERegFrameDlgdeletebtnClick() { EraseEntry(); }

void TERegFormDlg::ERegListBoxClick() { setStatusText(RegisterStatusText(list_.count(), list_.selectedCount())); }

void TERegFormDlg::ERegFrameDlgprintbtnClick() {
    const bool any = list_.selectedCount() > 0;
    if (any) {
        if (StartPrint()) {
            const int n = list_.count();
            for (int i = 0; i < n; ++i) {
                if (!list_.selected(i)) continue;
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
        ix = multi ? list_.firstSelected() : list_.itemIndex();
        if (ix >= 0) rec = list_.line(ix).obj.rec;
    }
    if ((add || (ix >= 0 && source_->find(rec))) && dialog_(this, add)) {
        if (add ? source_->add(rec) : source_->put(rec)) {
            if (!add) list_.remove(ix);
            const int n = list_.add(source_->line(), rec);
            list_.setItemIndex(n);
            if (add)
                list_.selectOnly(n);
            else
                list_.setSelected(n, true);
        }
    }
    showList();
    showLastMessage();
}

int TERegFormDlg::EraseEntry() {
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
        list_.removeSelected();
        showList();
    }
    showLastMessage();
    return result;
}

// ---- printing ----------------------------------------------------------------------------

bool TERegFormDlg::StartPrint() {
    const std::string title =
        (reports::MainWindowCaption() + ": " + Ansi(windowTitle())).substr(0, TitleLen);
    ListPrinter* printer = ActiveListPrinter();
    if (printer == nullptr) {
        text::SetLastMessage(NoPrinterText());
        text::MsgCode(MessageLineOnly);
        return false;
    }
    const bool ok = printer->prinit(title, frame::CurrentReportEnv().printer, this);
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

void TERegFormDlg::DoThePrint(int i, int n) {
    ListPrinter* printer = ActiveListPrinter();
    if (printer == nullptr) return;
    const std::string line = source_->line();
    printer->prcount(i, n);
    printer->prlines("", 1);
    printer->prtab(PrintTab);
    printer->prwriteln(line);
}

}  // namespace registers
