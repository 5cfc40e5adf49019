// The splash window: three drawn pictures and the program's name.
#include "app/splashform.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "app/pictures.h"
#include "config/programinfo.h"

namespace frame {

namespace {
// Side of the ledger page, centred horizontally 30 pixels from the top.
constexpr int PageSize = 220;
// Side of the coin, placed 24 pixels in from the lower right corner.
constexpr int CoinSize = 90;
constexpr int TitlePointSize = 28;
constexpr int NamePointSize = 14;
constexpr int MinPointSize = 6;
constexpr int TextMargin = 12;

// The largest font up to pointSize in which text fits box on one line.
QFont fitted(QFont f, int pointSize, const QString& text, const QSize& box) {
    // Steps down one point at a time; if nothing fits even at MinPointSize, the font is left at 6
    // points and returned anyway.
    for (int size = pointSize; size >= MinPointSize; --size) {
        f.setPointSize(size);
        const QFontMetrics m(f);
        // Both the width and the line height must fit the box.
        if (m.horizontalAdvance(text) <= box.width() && m.height() <= box.height()) break;
    }
    return f;
}
}

TSplashScreen::TSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("SplashScreen");
    setWindowTitle("t  u  l  o");
    setFixedSize(ClientWidth, ClientHeight);
    // Without a primary screen the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect g(QPoint(0, 0), size());
        g.moveCenter(screen->geometry().center());
        move(g.topLeft());
    }
}

void TSplashScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The sky is drawn first, then the page and the coin, so the text drawn last lies on top.
    p.drawPixmap(0, 0, SplashPicture(0, size()));
    p.drawPixmap((width() - PageSize) / 2, 30, SplashPicture(1, QSize(PageSize, PageSize)));
    p.drawPixmap(width() - CoinSize - 24, height() - CoinSize - 24, SplashPicture(2, QSize(CoinSize, CoinSize)));
    // The caption and the program's name, each in the largest font that
    // shows it whole.
    QFont f = font();
    f.setBold(true);
    p.setPen(Qt::white);
    // A box 50 high whose top is 100 pixels above the bottom, centred text.
    const QRect titleBox(TextMargin, height() - 100, width() - 2 * TextMargin, 50);
    p.setFont(fitted(f, TitlePointSize, windowTitle(), titleBox.size()));
    p.drawText(titleBox, Qt::AlignCenter, windowTitle());
    const QString name = QString::fromUtf8("bokföringstulo") + QString::fromUtf8(settings::BuildDate);
    // Narrower by CoinSize so the name stops before the coin; its top is 50 pixels above the
    // bottom.
    const QRect nameBox(TextMargin, height() - 50, width() - 2 * TextMargin - CoinSize, 30);
    p.setFont(fitted(f, NamePointSize, name, nameBox.size()));
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, name);
}

// Any mouse press closes the window.
void TSplashScreen::mousePressEvent(QMouseEvent*) { close(); }

}  // namespace frame
