// Message boxes, beep and mouse cursor over Qt Widgets.
#include "platform/qt/qtservices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QString>

namespace platform::qt {

namespace {

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

constexpr ButtonAnswer kAnswers[] = {
    {QMessageBox::Ok, BoxOk},       {QMessageBox::Cancel, BoxCancel}, {QMessageBox::Abort, BoxAbort},
    {QMessageBox::Retry, BoxRetry}, {QMessageBox::Ignore, BoxIgnore}, {QMessageBox::Yes, BoxYes},
    {QMessageBox::No, BoxNo},
};

int answerOf(QMessageBox::StandardButton button, int whenClosed) {
    for (const ButtonAnswer& a : kAnswers)
        if (a.button == button) return a.answer;
    return whenClosed;
}

// The buttons, icon and closing answer of a presentation class.
void arrange(QMessageBox& box, int boxClass) {
    switch (boxClass) {
        case ClassQuestion:
            // Enter answers No: a question whose Yes loses data is never
            // answered by a key pressed out of habit.
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
            break;
        case ClassInformation:
            box.setIcon(QMessageBox::Warning);  // the exclamation mark
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case ClassError: {
            // A hidden Cancel button answers the close button and Escape, so
            // that closing the box is told apart from pressing Abort.
            box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore |
                                   QMessageBox::Cancel);
            box.button(QMessageBox::Cancel)->hide();
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        }
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
}

}  // namespace

int QtMessagePresenter::show(int boxClass, const std::string& captionUtf8, const std::string& textUtf8) {
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(captionUtf8));
    box.setText(QString::fromStdString(textUtf8));
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setWindowModality(Qt::ApplicationModal);
    arrange(box, boxClass);
    box.exec();
    const auto pressed = box.standardButton(box.clickedButton());
    const int whenClosed = boxClass == ClassQuestion ? BoxNo : (boxClass == ClassError ? BoxCancel : BoxOk);
    return answerOf(pressed, whenClosed);
}

void QtBeeper::beep() { QApplication::beep(); }

QtCursorService::~QtCursorService() {
    if (installed_) QGuiApplication::restoreOverrideCursor();
}

void QtCursorService::set(int cursor) {
    if (cursor == current_) return;
    current_ = cursor;
    if (cursor == CursorArrow) {
        if (installed_) QGuiApplication::restoreOverrideCursor();
        installed_ = false;
        return;
    }
    const QCursor shape(cursor == CursorBusy ? Qt::WaitCursor : Qt::ArrowCursor);
    if (installed_) {
        QGuiApplication::changeOverrideCursor(shape);
    } else {
        QGuiApplication::setOverrideCursor(shape);
        installed_ = true;
    }
}

QtServices::QtServices() = default;

}  // namespace platform::qt
