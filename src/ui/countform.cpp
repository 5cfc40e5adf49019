// The progress window and its factory.
#include "ui/countform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "platform/services.h"
#include "ui/dialogscale.h"

namespace settings {

namespace {

// The window's design size: 513 pixels wide (two margins of 8 plus the 497-pixel line) and, for n
// counter lines, 36 + 32·n + 8 high; FormCreate later takes off 32 for each hidden line.
constexpr int ButtonWidth = 90;
constexpr int ButtonHeight = 28;
constexpr int ClientWidth = 2 * TCountForm::Margin + TCountForm::LineWidth;
constexpr int ClientHeight = TCountForm::ButtonRowHeight + CounterLineCount * TCountForm::LineDistance +
                             TCountForm::Margin;

// One factory for the whole program; InstallCountForms hands out its address, so it lives as a
// function-local static.
TCountFormFactory& factory() {
    static TCountFormFactory f;
    return f;
}

}  // namespace

// The dialog has no Qt parent, so it stays a top-level window; the owner is kept only in pOwner_.
// hg is clamped to 0..CounterLineCount, so a request for 12 lines with 8 available shows 8.
TCountForm::TCountForm(QWidget* owner, bool canc, int hg, int count, const std::string& nameUtf8)
    : QDialog(nullptr,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                  Qt::MSWindowsFixedSizeDialogHint),
      canc_(canc),
      hg_(std::clamp(hg, 0, CounterLineCount)),
      count_(count),
      name_(QString::fromStdString(nameUtf8)),
      pOwner_(owner) {
    setObjectName("countform");
    setWindowTitle("counterform");
    // The counter stack holds the window through the std::unique_ptr from
    // TCountFormFactory::create, so Qt must not delete it when it is closed.
    setAttribute(Qt::WA_DeleteOnClose, false);

    cancelbtn_ = new QPushButton("avbryt", this);
    cancelbtn_->setObjectName("cancelbtn");
    // Right-aligned in the button row: x = 513 − 8 − 90 = 415, y = 4.
    cancelbtn_->setGeometry(ClientWidth - Margin - ButtonWidth, Margin / 2, ButtonWidth, ButtonHeight);
    // Hidden and disabled until FormCreate knows whether this level can be cancelled.
    cancelbtn_->hide();
    cancelbtn_->setEnabled(false);
    connect(cancelbtn_, &QPushButton::clicked, this, &TCountForm::cancelbtnClick);

    for (int i = 0; i < CounterLineCount; ++i) {
        auto* bar = new QLabel(this);
        bar->setObjectName(QString("countW%1").arg(i + 1));
        bar->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        bar->setAutoFillBackground(true);
        bar->setTextFormat(Qt::PlainText);
        bar->setGeometry(Margin, ButtonRowHeight + i * LineDistance, LineWidth, LineHeight);
        countW_[static_cast<std::size_t>(i)] = bar;
    }
    setFixedSize(ClientWidth, ClientHeight);
    // FormCreate indexes countW_, so it must run after the loop has filled every slot.
    FormCreate();
    show();
}

void TCountForm::FormCreate() {
    abbad_ = false;
    // Only hg text lines show: the window ends below the last of them.
    const int hidden = CounterLineCount - hg_;
    for (int i = 0; i < CounterLineCount; ++i) countW_[static_cast<std::size_t>(i)]->setVisible(i < hg_);
    setFixedSize(ClientWidth, ClientHeight - hidden * LineDistance);
    // Placed after the final fixed size because placeOverOwner centres by size().
    placeOverOwner();

    if (count_ == 1) {
        // Only the outermost level saves the cursor before the busy cursor below replaces it, so
        // the destructor can restore the cursor from before any counter.
        tmpcursor_ = platform::activeCursor().current();
        if (pOwner_) pOwner_->setEnabled(false);
    }
    if (!canc_) {
        // A level that cannot be cancelled shows the busy cursor; a cancellable one keeps the
        // cursor and puts the focus on "avbryt".
        platform::activeCursor().set(platform::CursorBusy);
    } else {
        cancelbtn_->show();
        cancelbtn_->setEnabled(true);
        cancelbtn_->setFocus();
    }
    setWindowTitle(name_);
    // Runs last, so the geometry set above grows by FrameScale.
    ScaleDialog(this);
}

// Centred on the owner's window (or the screen), then one line distance to
// the right and down, so that the window below stays readable.
void TCountForm::placeOverOwner() {
    // Stays an empty rectangle when there is neither an owner nor a primary screen.
    QRect area;
    if (pOwner_)
        area = pOwner_->window()->frameGeometry();
    else if (const QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    QRect g(QPoint(0, 0), size());
    g.moveCenter(area.center());
    // Offset one line distance (32) right and down from the centred place.
    move(g.topLeft() + QPoint(LineDistance, LineDistance));
}

TCountForm::~TCountForm() {
    // pOwner_ is a QPointer, so an owner that is already destroyed reads as null and is skipped;
    // the cursor is still restored.
    if (count_ == 1) {
        if (pOwner_) pOwner_->setEnabled(true);
        platform::activeCursor().set(tmpcursor_);
    }
}

void TCountForm::setLine(int index, const std::string& utf8) {
    // An index outside 0..CounterLineCount−1 is ignored.
    if (index < 0 || index >= CounterLineCount) return;
    countW_[static_cast<std::size_t>(index)]->setText(QString::fromStdString(utf8));
}

bool TCountForm::AbortedCounter() const { return abbad_ || CounterCancelled(); }

QString TCountForm::lineText(int index) const {
    return (index >= 0 && index < CounterLineCount) ? countW_[static_cast<std::size_t>(index)]->text() : QString();
}

bool TCountForm::lineVisible(int index) const {
    return index >= 0 && index < CounterLineCount && !countW_[static_cast<std::size_t>(index)]->isHidden();
}

void TCountForm::cancelbtnClick() {
    // Sets this window's flag before calling CounterCancelPressed(), so cancelled() is already
    // true for this level.
    abbad_ = true;
    CounterCancelPressed();
}

// The window goes only when its counter is closed.
void TCountForm::closeEvent(QCloseEvent* event) { event->ignore(); }

// The background picture: a quiet gradient in the frame's colours.
void TCountForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0.0, QColor(0xA6, 0xCA, 0xF0));
    g.setColorAt(1.0, QColor(0xF0, 0xF4, 0xFA));
    p.fillRect(rect(), g);
}

std::unique_ptr<CounterWindow> TCountFormFactory::create(const CounterSpec& request) {
    auto* owner = static_cast<QWidget*>(request.owner);
    // The counter level becomes count, so only a level-1 request disables its owner and saves the
    // cursor.
    return std::make_unique<TCountForm>(owner, request.cancellable, request.visibleLines, request.level, request.captionUtf8);
}

void InstallCountForms(QWidget* mainWindow) {
    SetCounterWindowFactory(&factory());
    SetCounterMainWindow(mainWindow);
    // Lets pending Qt events (repaints, the "avbryt" click) run between counter steps.
    SetPendingEventsHook([] { QCoreApplication::processEvents(); });
}

void RemoveCountForms() {
    // Undoes InstallCountForms; the empty function removes the events hook.
    SetCounterWindowFactory(nullptr);
    SetCounterMainWindow(nullptr);
    SetPendingEventsHook({});
}

}  // namespace settings
