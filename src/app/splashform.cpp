// The splash window: three drawn pictures and the program's name.
#include "app/splashform.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "app/pictures.h"

namespace frame {

namespace {
constexpr int PageSize = 220;
constexpr int CoinSize = 90;
constexpr int TitlePointSize = 28;
}

TSplashScreen::TSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("SplashScreen");
    setWindowTitle("t  u  l  o");
    setFixedSize(ClientWidth, ClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect g(QPoint(0, 0), size());
        g.moveCenter(screen->geometry().center());
        move(g.topLeft());
    }
}

void TSplashScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, SplashPicture(0, size()));
    p.drawPixmap((width() - PageSize) / 2, 30, SplashPicture(1, QSize(PageSize, PageSize)));
    p.drawPixmap(width() - CoinSize - 24, height() - CoinSize - 24, SplashPicture(2, QSize(CoinSize, CoinSize)));
    QFont f = font();
    f.setPointSize(TitlePointSize);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, height() - 90, width(), 60), Qt::AlignCenter, windowTitle());
}

void TSplashScreen::mousePressEvent(QMouseEvent*) { close(); }

}  // namespace frame
