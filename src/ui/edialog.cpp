// The shared base of the dialogs: status bar, hints, cursor, scale, message
// refresh and the modal runner.
#include "ui/edialog.h"

#include <QEvent>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QStatusTipEvent>

#include "platform/services.h"
#include "ui/dialogscale.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/tider.h"

namespace registers {

namespace {

constexpr const char* ListFontFamily = "Liberation Mono";

// Empty by default, so RunModal falls back to exec().
ModalRunner& runner() {
    static ModalRunner r;
    return r;
}

}  // namespace

// Windows-1252 text is converted to UTF-8 first, then to a QString.
QString Ui(const std::string& ansi) { return QString::fromStdString(text::AnsiToUtf8(ansi)); }

std::string Ansi(const QString& s) { return text::Utf8ToAnsi(s.toStdString()); }

void SetHint(QWidget* w, const char* utf8) {
    // The same text serves as both tool tip and status tip; the status tip reaches StatusBar1
    // through TEDialog::event.
    w->setToolTip(QString::fromUtf8(utf8));
    w->setStatusTip(QString::fromUtf8(utf8));
}

QFont ListFont() {
    QFont f(ListFontFamily);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setBold(true);
    f.setPixelSize(ListFontPixels);
    return f;
}

// The message serial is taken at construction, so a message older than the dialog is never shown
// by showLastMessage.
TEDialog::TEDialog(QWidget* owner) : QDialog(owner), shownSerial_(text::LastMessageSerial()) {
    // A dialog border without the icons of the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
}

void TEDialog::setStatusText(const std::string& ansi) { StatusBar1->showMessage(Ui(ansi)); }

QString TEDialog::statusText() const { return StatusBar1->currentMessage(); }

void TEDialog::showLastMessage() {
    if (text::LastMessageSerial() == shownSerial_) return;
    shownSerial_ = text::LastMessageSerial();
    // The message is cut to MaxMessageLen before it goes to the status bar.
    setStatusText(text::LastMessage().substr(0, text::MaxMessageLen));
}

void TEDialog::refuse(QWidget* field, const std::string& ansi) {
    text::Beep();
    setStatusText(ansi);
    focusField(field);
}

void TEDialog::focusField(QWidget* field, bool select) {
    if (field == nullptr) return;
    field->setFocus(Qt::OtherFocusReason);
    if (!select) return;
    // Line edits and spin boxes get their text selected; other controls only get the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        spin->selectAll();
}

void TEDialog::ScaleForm() { settings::ScaleDialog(this); }

bool TEDialog::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) {
        StatusBar1->showMessage(static_cast<QStatusTipEvent*>(e)->tip());
        // Returning true keeps QDialog from handling the tip again; the tip goes to this dialog's
        // own status bar.
        return true;
    }
    return QDialog::event(e);
}

void TEDialog::showEvent(QShowEvent* e) {
    // The program's own cursor whenever a dialog comes up.
    platform::activeCursor().set(platform::CursorArrow);
    QDialog::showEvent(e);
}

int RunModal(QDialog& dialog) {
    if (runner()) return runner()(dialog);
    return dialog.exec();
}

// Moved into the static runner; an empty function makes RunModal use exec() again.
void SetModalRunner(ModalRunner r) { runner() = std::move(r); }

}  // namespace registers
