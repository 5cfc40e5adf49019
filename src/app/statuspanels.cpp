// Panels of a status bar.
#include "app/statuspanels.h"

#include <QLabel>

namespace frame {

namespace {
constexpr int DefaultPanelWidth = 50;
}

// Each label gets the frame as its Qt parent, which deletes it; panels_ only points to them. Every
// panel starts 50 wide.
TStatusPanels::TStatusPanels(int panelCount, QWidget* parent) : QFrame(parent) {
    setAutoFillBackground(true);
    for (int i = 0; i < panelCount; ++i) {
        auto* panel = new QLabel(this);
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        // Plain text, so markup characters in a message show as typed.
        panel->setTextFormat(Qt::PlainText);
        panel->setObjectName(QString("panel%1").arg(i));
        panels_.push_back(panel);
        widths_.push_back(DefaultPanelWidth);
    }
}

QString TStatusPanels::panelText(int i) const {
    // An index out of range gives an empty text instead of failing.
    return (i >= 0 && i < panelCount()) ? panels_[static_cast<std::size_t>(i)]->text() : QString();
}

void TStatusPanels::setPanelText(int i, const QString& text) {
    if (i < 0 || i >= panelCount()) return;
    panels_[static_cast<std::size_t>(i)]->setText(text);
    // The tooltip shows the whole text when the panel is too narrow for it.
    panels_[static_cast<std::size_t>(i)]->setToolTip(text);
}

int TStatusPanels::panelWidth(int i) const {
    // An index out of range reads as width 0.
    return (i >= 0 && i < panelCount()) ? widths_[static_cast<std::size_t>(i)] : 0;
}

void TStatusPanels::setPanelWidth(int i, int width) {
    if (i < 0 || i >= panelCount()) return;
    widths_[static_cast<std::size_t>(i)] = width;
    // The panels are placed again at once, so a new width shows without a resize.
    placePanels();
}

void TStatusPanels::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    placePanels();
}

// Places the panels left to right; the last one ignores its stored width. Example: bar 400 with
// widths 200 and 100 gives the last 100; with a bar of 250 it gets max(0, -50) = 0.
void TStatusPanels::placePanels() {
    int x = 0;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        const bool last = i + 1 == panels_.size();
        const int w = last ? std::max(0, width() - x) : widths_[i];
        panels_[i]->setGeometry(x, 0, w, height());
        x += w;
    }
}

}  // namespace frame
