// The window scale every dialog of the program applies when it is created:
// fonts, fixed sizes, the places of controls that are not in a layout, and
// the window's own size grow by FrameScale over 100. Every window is kept
// within the screen's available area, scaled down when it would not fit.
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

namespace settings {

// Rescales w and all its child widgets by m over d (d > 0).
void ScaleWidget(QWidget* w, int m, int d);

// ScaleWidget(dialog, FrameScale, 100).
void ScaleDialog(QWidget* dialog);

// ---- windows on the screen --------------------------------------------------

// Room the window manager's frame takes around a window's client area when
// the frame is not known yet (before the window was shown).
QMargins AssumedWindowFrame();

struct ScreenFit {
    QRect geometry;          // the client area's place and size
    int shrinkPercent = 100; // below 100: the window must be scaled down by this first
};

// Where a window goes so that it and its frame lie within area (the
// screen's available area): a window that fits keeps its place; one that
// reaches outside is moved in, centred on the area when it was wholly
// outside; one larger than the area is cut to it. When even its minimum
// size does not fit, shrinkPercent tells how much to scale it down (not
// below 50).
ScreenFit FitIntoArea(const QRect& window, const QSize& minimum, const QMargins& frame, const QRect& area);

// Applies the rule to a window: scales a dialog down when it must, then
// moves and sizes it.
void FitWindowToArea(QWidget* window, const QRect& area);

// Fits every window of the program to its screen's available area when it
// is shown. Install on the application.
class ScreenFitFilter : public QObject {
public:
    using QObject::QObject;
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace settings
