// Windows on small screens: the rule that keeps a window and its frame
// within the available area, and a dialog of the voucher window's design
// size scaled to 100, 200 and 300 per cent on a small virtual screen. The
// link label's colour after the mouse left without a leave event.
#include <QtTest>

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "config/glodefs.h"
#include "ui/dialogscale.h"
#include "ui/linklabel.h"

using namespace settings;

class ScreenFitTest : public QObject {
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void dialogAtEveryScale_data();
    void dialogAtEveryScale();
    void linkLabelColourFollowsTheMouse();
};

namespace {
const QMargins Frame(4, 30, 4, 4);
const QRect SmallScreen(0, 0, 1024, 768);
const QRect Available(0, 0, 1024, 740);  // a panel at the bottom
}  // namespace

void ScreenFitTest::rule_data() {
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<int>("shrink");
    QTest::newRow("fits: stays") << QRect(100, 100, 500, 400) << QSize(300, 200) << QRect(100, 100, 500, 400) << 100;
    QTest::newRow("below the edge: moved up") << QRect(100, 500, 500, 400) << QSize(300, 200)
                                              << QRect(100, 336, 500, 400) << 100;
    QTest::newRow("title above the top: moved down") << QRect(100, 10, 500, 400) << QSize(300, 200)
                                                     << QRect(100, 30, 500, 400) << 100;
    QTest::newRow("wholly outside: centred") << QRect(3000, 2000, 500, 400) << QSize(300, 200)
                                             << QRect(262, 183, 500, 400) << 100;
    QTest::newRow("voucher at 200: cut and scaled down")
        << QRect(20, 20, 1076, 896) << QSize(1076, 896) << QRect(4, 30, 1016, 706) << 78;
    QTest::newRow("tiny minimum never below half") << QRect(0, 0, 4000, 4000) << QSize(4000, 4000)
                                                   << QRect(4, 30, 1016, 706) << 50;
}

void ScreenFitTest::rule() {
    QFETCH(QRect, window);
    QFETCH(QSize, minimum);
    const ScreenFit fit = FitIntoArea(window, minimum, Frame, Available);
    QTEST(fit.geometry, "expected");
    QTEST(fit.shrinkPercent, "shrink");
    QVERIFY(Available.contains(fit.geometry.marginsAdded(Frame)));
}

void ScreenFitTest::dialogAtEveryScale_data() {
    QTest::addColumn<int>("scale");
    QTest::newRow("100") << 100;
    QTest::newRow("200") << 200;
    QTest::newRow("300") << 300;
}

// A dialog of 538 x 448 with a field at the bottom (where the voucher
// window's status bar is): scaled, placed low on the screen, then fitted.
void ScreenFitTest::dialogAtEveryScale() {
    QFETCH(int, scale);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* body = new QWidget(&dialog);
    body->setMinimumSize(520, 400);
    layout->addWidget(body);
    auto* status = new QLineEdit(&dialog);
    layout->addWidget(status);
    dialog.resize(538, 448);
    frame::FrameScale = static_cast<std::int16_t>(scale);
    ScaleDialog(&dialog);
    frame::FrameScale = 100;
    dialog.move(20, 300);

    FitWindowToArea(&dialog, Available);
    const QRect outer = dialog.geometry().marginsAdded(AssumedWindowFrame());
    QVERIFY2(Available.contains(outer), qPrintable(QString("%1,%2 %3x%4").arg(outer.x()).arg(outer.y())
                                                        .arg(outer.width()).arg(outer.height())));
    QVERIFY(dialog.minimumSize().width() <= dialog.width());
    QVERIFY(dialog.minimumSizeHint().height() <= dialog.height());
    QVERIFY(SmallScreen.contains(status->mapTo(&dialog, status->rect().bottomRight()) + dialog.pos()));
}

// A menu that closed over the label took its leave event: the next paint
// shows the normal colour again.
void ScreenFitTest::linkLabelColourFollowsTheMouse() {
    QWidget window;
    window.resize(300, 100);
    auto* label = new TLinkLabel("manual och info", &window);
    label->move(20, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QColor normal = label->palette().color(QPalette::WindowText);
    QVERIFY(normal != TLinkLabel::hoverColor());

    QCursor::setPos(label->mapToGlobal(label->rect().center()));
    QEnterEvent enter(label->rect().center(), label->rect().center(), label->mapToGlobal(label->rect().center()));
    QApplication::sendEvent(label, &enter);
    label->repaint();
    QCOMPARE(label->palette().color(QPalette::WindowText), TLinkLabel::hoverColor());

    QCursor::setPos(window.mapToGlobal(QPoint(290, 90)));  // no leave event reaches the label
    label->repaint();
    QCOMPARE(label->palette().color(QPalette::WindowText), normal);
}

QTEST_MAIN(ScreenFitTest)
#include "widgets_test.moc"
