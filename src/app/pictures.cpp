// Drawing of the frame's pictures with QPainter.
#include "app/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace frame {

namespace {

// Side in pixels of every toolbar and giro image.
constexpr int ImageSize = 24;
constexpr int HueTurn = 360;
constexpr int HueStep = 31;       // backgrounds differ in hue by this many degrees
constexpr int BaseHue = 210;      // the frame's own light blue
constexpr int RuleSpacing = 18;   // ledger lines of a background

// The fallback colour of the giro images and the lower end of the splash sky.
QColor frameColour() { return QColor(0xA6, 0xCA, 0xF0); }

// Draws a cream page outlined in ink with ruled lines from a quarter of the height down, a fifth
// apart; for QRectF(3, 2, 15, 20) they fall at y 7, 11, 15 and 19, stopping before 21.
void paintPage(QPainter& p, const QRectF& r, const QColor& ink) {
    p.setPen(QPen(ink, 1.2));
    p.setBrush(QColor(0xFD, 0xFB, 0xF2));
    p.drawRect(r);
    for (qreal y = r.top() + r.height() / 4; y < r.bottom() - 1; y += r.height() / 5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// Draws on a transparent 24-pixel square and ends the painter before the pixmap is turned into the
// icon.
QIcon iconFrom(void (*draw)(QPainter&)) {
    QPixmap pm(ImageSize, ImageSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return QIcon(pm);
}

// A page with a green plus sign over its lower right corner.
void drawVoucher(QPainter& p) {
    paintPage(p, QRectF(3, 2, 15, 20), QColor(0x30, 0x40, 0x60));
    p.setPen(QPen(QColor(0x10, 0x80, 0x20), 2.5));
    p.drawLine(QPointF(16, 17), QPointF(23, 17));
    p.drawLine(QPointF(19.5, 13.5), QPointF(19.5, 20.5));
}

// A page with a red margin line at x 9.
void drawPlan(QPainter& p) {
    paintPage(p, QRectF(3, 2, 18, 20), QColor(0x30, 0x40, 0x60));
    p.setPen(QPen(QColor(0xC0, 0x30, 0x30), 1.2));
    p.drawLine(QPointF(9, 3), QPointF(9, 21));
}

// The grey page is drawn first so the second page covers part of it.
void drawCopy(QPainter& p) {
    paintPage(p, QRectF(2, 2, 13, 16), QColor(0x60, 0x60, 0x60));
    paintPage(p, QRectF(9, 7, 13, 16), QColor(0x30, 0x40, 0x60));
}

}  // namespace

void PaintBackground(QPainter& p, const QRect& rect, int n) {
    // Each background shifts the hue by 31 degrees: n 1 gives 210, n 2 gives 241, n 6 gives 365 %
    // 360 = 5.
    const int hue = (BaseHue + (n - 1) * HueStep) % HueTurn;
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0.0, QColor::fromHsv(hue, 70, 240));
    g.setColorAt(1.0, QColor::fromHsv(hue, 25, 252));
    p.fillRect(rect, g);
    // Faint ledger lines, slanted differently in every picture.
    p.setPen(QPen(QColor::fromHsv(hue, 60, 215), 1));
    // Example: n 4 gives slant 0 and level lines; n 3 with a height of 400 gives 150. The loop
    // starts slant above the top so that the rising right ends still rule the upper right corner.
    const int slant = (n % 4) * rect.height() / 8;
    for (int y = rect.top() - slant; y < rect.bottom() + slant; y += RuleSpacing)
        p.drawLine(rect.left(), y, rect.right(), y + slant);
}

QIcon ToolbarImage(int index) {
    // Only indices 0, 4 and 6 are drawn; any other index gives a null icon.
    switch (index) {
        case 0: return iconFrom(drawVoucher);
        case 4: return iconFrom(drawPlan);
        case 6: return iconFrom(drawCopy);
        default: return QIcon();
    }
}

QIcon GiroMenuImage(int kind) {
    QPixmap pm(ImageSize, ImageSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Entry 2 is an invalid QColor, so kind 2 falls back to the frame colour.
    const QColor colours[] = {QColor(0xE0, 0xC0, 0x40), QColor(0xF0, 0x90, 0x40), QColor(), QColor(0x60, 0xA0, 0xE0)};
    // The range check comes before the indexing, so a kind outside 0..3 also gets the frame
    // colour.
    const QColor c = (kind >= 0 && kind <= 3 && colours[kind].isValid()) ? colours[kind] : frameColour();
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(c);
    // A card shape with one dark line near its foot.
    p.drawRect(QRectF(1.5, 5.5, 21, 13));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(4, 14), QPointF(20, 14));
    return QIcon(pm);
}

QPixmap SplashPicture(int i, QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    // 0 gives the sky, 1 the page and any other value the coin.
    switch (i) {
        case 0: {  // the sky of the window
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0.0, QColor(0x3A, 0x6E, 0xA5));
            g.setColorAt(1.0, frameColour());
            p.fillRect(r, g);
            break;
        }
        case 1: {  // a ledger page
            // Moves the origin so the page sits 20% in from the left and 12% down, 60% wide and
            // 70% high.
            p.translate(r.width() * 0.2, r.height() * 0.12);
            paintPage(p, QRectF(0, 0, r.width() * 0.6, r.height() * 0.7), QColor(0x20, 0x30, 0x50));
            break;
        }
        default: {  // a coin
            QRadialGradient g(r.center(), r.width() / 2);
            g.setColorAt(0.0, QColor(0xF8, 0xE0, 0x80));
            g.setColorAt(1.0, QColor(0xC0, 0x90, 0x20));
            p.setBrush(g);
            p.setPen(QPen(QColor(0x80, 0x60, 0x10), 2));
            // Inset by 2 so the 2-pixel rim is not cut off at the edge of the pixmap.
            p.drawEllipse(r.adjusted(2, 2, -2, -2));
            break;
        }
    }
    return pm;
}

}  // namespace frame
