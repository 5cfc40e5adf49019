// Rescaling of a dialog and its controls.
#include "ui/dialogscale.h"

#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QScreen>
#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "config/glodefs.h"

namespace settings {

namespace {

constexpr int DesignScale = 100;
constexpr int QtMaxSize = QWIDGETSIZE_MAX;

int scaled(int v, int m, int d) { return static_cast<int>(std::lround(static_cast<double>(v) * m / d)); }

QFont scaledFont(QFont f, int m, int d) {
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * m / d);
    else if (f.pixelSize() > 0)
        f.setPixelSize(scaled(f.pixelSize(), m, d));
    return f;
}

QSize scaledSize(const QSize& s, int m, int d) {
    return {s.width() >= QtMaxSize ? QtMaxSize : scaled(s.width(), m, d),
            s.height() >= QtMaxSize ? QtMaxSize : scaled(s.height(), m, d)};
}

// Limits and, for a control its parent places by hand, position and size.
void scaleGeometry(QWidget* w, int m, int d, bool placedByHand) {
    const QSize minimum = w->minimumSize();
    const QSize maximum = w->maximumSize();
    w->setMinimumSize(scaledSize(minimum, m, d));
    w->setMaximumSize(scaledSize(maximum, m, d));
    if (placedByHand) {
        const QRect g = w->geometry();
        w->setGeometry(scaled(g.x(), m, d), scaled(g.y(), m, d), scaled(g.width(), m, d), scaled(g.height(), m, d));
    }
}

// A parent that places its controls by hand: the window itself or a plain
// container without a layout. Composite controls (lists, combo boxes) place
// their inner parts themselves and are left alone.
bool placesByHand(const QWidget* parent, const QWidget* window) {
    if (parent == nullptr || parent->layout() != nullptr) return false;
    if (parent == window) return true;
    const QMetaObject* type = parent->metaObject();
    return type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject ||
           type == &QGroupBox::staticMetaObject;
}

}  // namespace

void ScaleWidget(QWidget* w, int m, int d) {
    if (w == nullptr || d <= 0 || m <= 0 || m == d) return;
    // Children that carry a font of their own do not follow the window's.
    QList<QWidget*> children;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (c->window() == w->window()) children.append(c);  // not the controls of another window
    QList<QWidget*> ownFont;
    for (QWidget* c : children)
        if (c->testAttribute(Qt::WA_SetFont)) ownFont.append(c);
    w->setFont(scaledFont(w->font(), m, d));
    for (QWidget* c : ownFont) c->setFont(scaledFont(c->font(), m, d));

    for (QWidget* c : children) scaleGeometry(c, m, d, placesByHand(c->parentWidget(), w));
    const QSize size = w->size();
    scaleGeometry(w, m, d, false);
    w->resize(scaledSize(size, m, d));
}

void ScaleDialog(QWidget* dialog) { ScaleWidget(dialog, frame::FrameScale, DesignScale); }

// ---- windows on the screen --------------------------------------------------

namespace {

constexpr int MinShrinkPercent = 50;
constexpr QMargins FrameGuess{4, 30, 4, 4};  // a title bar and thin borders

}  // namespace

QMargins AssumedWindowFrame() { return FrameGuess; }

ScreenFit FitIntoArea(const QRect& window, const QSize& minimum, const QMargins& frame, const QRect& area) {
    ScreenFit fit;
    const QSize room = area.size().shrunkBy(frame);  // the most a client area can have
    if (room.width() <= 0 || room.height() <= 0) {
        fit.geometry = window;
        return fit;
    }
    if (minimum.width() > room.width() || minimum.height() > room.height()) {
        const double byWidth = minimum.width() > 0 ? static_cast<double>(room.width()) / minimum.width() : 1.0;
        const double byHeight = minimum.height() > 0 ? static_cast<double>(room.height()) / minimum.height() : 1.0;
        fit.shrinkPercent = std::max(MinShrinkPercent, static_cast<int>(std::floor(std::min(byWidth, byHeight) * 100)));
    }
    const QSize size = window.size().expandedTo(minimum).boundedTo(room);
    QRect outer(window.topLeft() - QPoint(frame.left(), frame.top()), size.grownBy(frame));
    if (!area.contains(outer)) {
        if (!area.intersects(outer)) {
            outer.moveCenter(area.center());
        }
        outer.moveLeft(std::clamp(outer.left(), area.left(), area.right() + 1 - outer.width()));
        outer.moveTop(std::clamp(outer.top(), area.top(), area.bottom() + 1 - outer.height()));
    }
    fit.geometry = QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), size);
    return fit;
}

void FitWindowToArea(QWidget* window, const QRect& area) {
    if (window == nullptr || area.isEmpty()) return;
    const QMargins frame = window->frameGeometry() != window->geometry()
                               ? QMargins(window->geometry().left() - window->frameGeometry().left(),
                                          window->geometry().top() - window->frameGeometry().top(),
                                          window->frameGeometry().right() - window->geometry().right(),
                                          window->frameGeometry().bottom() - window->geometry().bottom())
                               : AssumedWindowFrame();
    const auto minimumOf = [window] { return window->minimumSize().expandedTo(window->minimumSizeHint()); };
    ScreenFit fit = FitIntoArea(window->geometry(), minimumOf(), frame, area);
    // Only dialogs are scaled down; the main window lays itself out by its scale.
    // Only dialogs are scaled down; the main window lays itself out by its
    // scale. Spacing the style keeps may ask for a second, smaller step.
    constexpr int MaxShrinkSteps = 3;
    for (int step = 0; step < MaxShrinkSteps && fit.shrinkPercent < 100 && qobject_cast<QDialog*>(window); ++step) {
        ScaleWidget(window, fit.shrinkPercent, 100);
        fit = FitIntoArea(window->geometry(), minimumOf(), frame, area);
    }
    if (fit.geometry != window->geometry()) window->setGeometry(fit.geometry);
}

bool ScreenFitFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog) && w->screen() != nullptr)
            FitWindowToArea(w, w->screen()->availableGeometry());
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace settings
