// Main-window geometry.
#include "app/framelayout.h"

#include <algorithm>
#include <cmath>

#include "config/glodefs.h"

namespace frame {

namespace {

// Design places at scale 100.
constexpr QPoint Label1At{368, 32};
// Like Label1At, these places also move right by the client's extra width.
constexpr QPoint Label2At{364, 48};
constexpr QPoint Label5At{20, 32};
// The space left of the first button and between buttons.
constexpr int ButtonGap = 16;
// Left edge of the quit button at scale 100; it moves right with the client's extra width.
constexpr int QuitLeft = 450;
// Tops of the four status bars, 32 apart at scale 100.
constexpr int DatadirTop = 64;
constexpr int PrEnvTop = 96;
constexpr int EtikettTop = 128;
constexpr int DataTop = 160;

}  // namespace

// Rounded half away from zero: Scaled(75, 150) is 112.5, which becomes 113.
int Scaled(int v, int s) { return static_cast<int>(std::lround(static_cast<double>(v) * s / DesignScale)); }

int AutomaticScale(QSize screen, QSize client) {
    // A zero or negative client would divide by zero, so the design scale is returned instead.
    if (client.width() <= 0 || client.height() <= 0) return DesignScale;
    const int wq = screen.width() / client.width();
    const int hq = screen.height() / client.height();
    // The integer quotients make the scale move in thirds: a quotient of 4 gives lround(1.333 *
    // 100) = 133.
    double a = static_cast<double>(std::min(wq, hq)) / AutoScaleDivisor;
    if (a < 1.0) a = 1.0;
    return static_cast<int>(std::lround(a * DesignScale));
}

int ChooseFrameScale(int automatic, int stored) {
    // The bounds are inclusive; anything else, including 0 from a fresh configuration, gives the
    // automatic scale.
    return (stored >= MinFrameScale && stored <= MaxFrameScale) ? stored : automatic;
}

int ScaleThatFits(int scale, QSize screen) {
    constexpr int ChromeHeight = 60;   // menu bar and toolbar at design size
    constexpr int FrameWidth = 8;      // the window manager's borders
    constexpr int FrameHeight = 34;    // its title bar and borders
    constexpr int PanelHeight = 40;    // a desktop panel
    int s = scale;
    // Steps down by 1 until the window fits or the scale reaches 100. On a 1366x768 screen, 200
    // falls to 186: 692 + 34 + 40 = 766 fits within 768, while 187 gives 770.
    while (s > DesignScale && (Scaled(DesignClientWidth, s) + FrameWidth > screen.width() ||
                               Scaled(DesignClientHeight + ChromeHeight, s) + FrameHeight + PanelHeight >
                                   screen.height()))
        --s;
    return s;
}

QSize ScaledClientSize(int s) { return {Scaled(DesignClientWidth, s), Scaled(DesignClientHeight, s)}; }

FrameGeometry ComputeFrameGeometry(int s, QSize client, const FrameMetrics& m, QSize label1Size, QSize label2Size,
                                   QSize label5Size) {
    FrameGeometry g;
    g.client = client;
    const QSize design = ScaledClientSize(s);
    // At scale 100, a client 600 wide gives 55, the shift applied to controls anchored on the
    // right.
    const int fromRight = client.width() - design.width();  // shift of right-anchored controls
    const int barHeight = Scaled(m.statusBarHeight, s);
    const int buttonHeight = Scaled(m.buttonHeight, s);
    const int buttonWidth = Scaled(m.buttonWidth, s);

    // Status bars: left 0, as wide as the client (anchored left and right).
    const int barWidth = Scaled(DesignClientWidth, s) + fromRight;
    g.datadirBar = QRect(0, Scaled(DatadirTop, s), barWidth, barHeight);
    g.prEnvBar = QRect(0, Scaled(PrEnvTop, s), barWidth, barHeight);
    g.etikettBar = QRect(0, Scaled(EtikettTop, s), barWidth, barHeight);
    g.dataBar = QRect(0, Scaled(DataTop, s), barWidth, barHeight);
    g.panelWidth = Scaled(DesignPanelWidth, s);

    // Link labels, anchored top-right.
    g.label1 = QRect(QPoint(Scaled(Label1At.x(), s) + fromRight, Scaled(Label1At.y(), s)), label1Size);
    g.label2 = QRect(QPoint(Scaled(Label2At.x(), s) + fromRight, Scaled(Label2At.y(), s)), label2Size);
    g.label5 = QRect(QPoint(Scaled(Label5At.x(), s) + fromRight, Scaled(Label5At.y(), s)), label5Size);

    // The message bar along the bottom; the button row above it.
    g.messageBar = QRect(0, client.height() - barHeight, client.width(), barHeight);
    // One and a half bar heights plus a button height: at scale 100 this is 33 + 25 = 58, which
    // leaves 11 pixels between the buttons and the message bar.
    const int e = (3 * barHeight) / 2 + buttonHeight;
    const int y = client.height() - e;
    const int gap = Scaled(ButtonGap, s);
    g.buttonDataLib = QRect(gap, y, buttonWidth, buttonHeight);
    // right() + 1 is the first pixel after the previous button; at scale 100 the buttons start at
    // 16, 107, 198 and 289.
    g.buttonKonfig = QRect(g.buttonDataLib.right() + 1 + gap, y, buttonWidth, buttonHeight);
    g.editbutton = QRect(g.buttonKonfig.right() + 1 + gap, y, buttonWidth, buttonHeight);
    g.infobutton = QRect(g.editbutton.right() + 1 + gap, y, buttonWidth, buttonHeight);
    g.editFormScale = QRect(g.infobutton.right() + 1 + gap, y, Scaled(m.scaleEditWidth, s), buttonHeight);
    g.upDown1 = QRect(g.editFormScale.right() + 1, y, Scaled(m.upDownWidth, s), buttonHeight);
    // Anchored on the right like the labels, so it keeps its distance to the right edge as the
    // client widens.
    g.quitbutton = QRect(Scaled(QuitLeft, s) + fromRight, y, buttonWidth, buttonHeight);
    return g;
}

}  // namespace frame
