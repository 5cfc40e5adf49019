// Rescaling of a dialog and its controls.
#include "ui/dialogscale.h"

#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QWidget>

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

}  // namespace settings
