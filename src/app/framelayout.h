// The geometry of the main window at a window scale: the automatic scale
// from the screen size, the choice between it and the stored scale, and the
// places of the status bars, link labels and buttons for a client size.
// Plain arithmetic, so that the rules can be checked without a window.
#pragma once

#include <QRect>
#include <QSize>

namespace frame {

constexpr int DesignClientWidth = 545;
constexpr int DesignClientHeight = 312;
constexpr int DesignScale = 100;
constexpr int ScaleStep = 10;
constexpr int DesignPanelWidth = 200;  // panel 0 of each status bar
constexpr int AutoScaleDivisor = 3;    // a screen three times the window gives 100

// round(max(1, min(screenW div clientW, screenH div clientH) / 3) * 100).
int AutomaticScale(QSize screen, QSize client);
// The stored scale when it lies in 100..300, else the automatic one.
int ChooseFrameScale(int automatic, int stored);

// The largest scale up to scale (not below 100) at which the window, with
// its menu bar, toolbar and frame and room for the desktop's panel, fits a
// screen of the given size.
int ScaleThatFits(int scale, QSize screen);

// Design sizes of the controls at scale 100.
struct FrameMetrics {
    int statusBarHeight = 22;
    int buttonHeight = 25;
    int buttonWidth = 75;
    int scaleEditWidth = 33;
    int upDownWidth = 17;
};

struct FrameGeometry {
    QSize client;
    QRect datadirBar, prEnvBar, etikettBar, dataBar;  // status bars
    int panelWidth = 0;                               // panel 0 of those four bars
    QRect label1, label2, label5;
    QRect buttonDataLib, buttonKonfig, editbutton, infobutton, editFormScale, upDown1, quitbutton;
    QRect messageBar;                                 // emainstatusbar1
};

// The client size the window opens with at scale s.
QSize ScaledClientSize(int s);

// Places for scale s in a client of the given size; controls anchored to
// the right or the bottom keep their distance to that edge as it is at the
// scaled design size. labelSizes are the three labels' natural sizes.
FrameGeometry ComputeFrameGeometry(int s, QSize client, const FrameMetrics& m, QSize label1Size,
                                   QSize label2Size, QSize label5Size);

// v * s / 100, rounded.
int Scaled(int v, int s);

}  // namespace frame
