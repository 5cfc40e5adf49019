// The report progress window.
#include "reports/windows/rapportdlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "text/textutil.h"
#include "ui/dialogscale.h"

namespace reports {

namespace {

// Builds the QString with the byte count given explicitly, so the whole std::string is converted,
// including any embedded NUL bytes.
QString qs(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }

// Every display line of the window is a sunken panel label. The 320-pixel minimum width holds for
// the device, job and status lines; the page and count labels lower it afterwards.
QLabel* line(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(320);
    return l;
}

}  // namespace

// The window is not the owner's child: disabling the owner would disable it
// and its Cancel button too. It stays above the owner as its transient.
TrapportDlg::TrapportDlg(QWidget* owner) : QDialog(nullptr), owner_(owner) {
    setObjectName("rapportdlg");
    setWindowTitle("rapport");
    // The customize hint together with only the title hint leaves a title bar without its system
    // buttons, so the window is closed only by the report.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    // Cancel only raises the flag. The report sees it at its next poll(), and the window stays
    // until the report destroys it.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    layout->addWidget(CancelBtn, 0, Qt::AlignHCenter);
    sbSkrivarDevice = line(this, "sbSkrivarDevice");
    sbSkrivarJobb = line(this, "sbSkrivarJobb");
    layout->addWidget(sbSkrivarDevice);
    layout->addWidget(sbSkrivarJobb);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setObjectName("ProgressBar2");
    ProgressBar2->setVisible(false);  // not used
    auto* pages = new QHBoxLayout;
    pages->addWidget(new QLabel("  sida:", this));
    sbRapportSidor = line(this, "sbRapportSidor");
    sbRapportSidor->setMinimumWidth(60);
    sbRapportSidor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pages->addWidget(sbRapportSidor);
    pages->addWidget(new QLabel("  antal:", this));
    sbAntal = line(this, "sbAntal");
    sbAntal->setMinimumWidth(80);
    sbAntal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sbAntalTotal = line(this, "sbAntalTotal");
    sbAntalTotal->setMinimumWidth(80);
    sbAntalTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pages->addWidget(sbAntal);
    pages->addWidget(sbAntalTotal);
    layout->addLayout(pages);
    // Index 0 is left empty so that StatusBar[1..5] match the line numbers that showStatus takes.
    const char* names[6] = {"", "StatusBar1", "StatusBar2", "StatusBar3", "StatusBar4", "StatusBar5"};
    for (int i = 1; i <= 5; ++i) {
        StatusBar[i] = line(this, names[i]);
        layout->addWidget(StatusBar[i]);
    }
    settings::ScaleDialog(this);
    // The owner stays disabled until the destructor. owner_ is a QPointer, so it reads null if the
    // owner is deleted first.
    if (owner_) owner_->setEnabled(false);
    setModal(false);
    // winId() creates the native window now, so windowHandle() is non-null for setTransientParent.
    winId();
    if (owner_ && owner_->window()->windowHandle()) windowHandle()->setTransientParent(owner_->window()->windowHandle());
    show();
    // The move comes after show() so rect() has its real size. The window is centred on the
    // owner's top-level frame.
    if (owner_) move(owner_->window()->frameGeometry().center() - rect().center());
    // Lets the window paint before the report starts its work on this thread.
    QApplication::processEvents();
}

TrapportDlg::~TrapportDlg() {
    if (owner_) {
        owner_->setEnabled(true);
        owner_->window()->raise();
        owner_->window()->activateWindow();
    }
}

// Esc and the window's close both end here. The dialog is not hidden, only marked as cancelled.
void TrapportDlg::reject() { cancelled_ = true; }

void TrapportDlg::showDevice(const std::string& s) { sbSkrivarDevice->setText(qs(s)); }
void TrapportDlg::showJobTitle(const std::string& s) { sbSkrivarJobb->setText(qs(s)); }

void TrapportDlg::showPageCount(int pages) {
    sbRapportSidor->setText(qs(text::IntStr(pages, 3)));
    QApplication::processEvents();
}

void TrapportDlg::showCount(int done, int total) {
    sbAntal->setText(qs(text::IntStr(done, 5)));
    sbAntalTotal->setText(qs("[" + text::IntStr(total, 5) + "]"));
    // A worked case: done 1 of total 3 gives 1*100/3 + 0.5 = 33.83, which truncates to 33. When
    // total is 0 or less, done itself is shown, capped at 100.
    ProgressBar1->setValue(total > 0 ? static_cast<int>(done * 100.0 / total + 0.5) : std::min(done, 100));
}

void TrapportDlg::showStatus(int line, const std::string& s) {
    if (line >= 1 && line <= 5 && line != 4) StatusBar[line]->setText(qs(s));
}

bool TrapportDlg::poll() {
    // Pending events, including a Cancel click, are handled first, so the returned flag is
    // current.
    QApplication::processEvents();
    return cancelled_;
}

ProgressFactory ProgressWindowsOver(QWidget* owner) {
    // Each call of the factory makes a new progress window over the same owner.
    return [owner]() -> std::unique_ptr<ReportProgress> { return std::make_unique<TrapportDlg>(owner); };
}

}  // namespace reports
