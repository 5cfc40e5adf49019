// What every dialog of the registers and of the bookkeeping shares: a status
// bar of one panel that shows the hints of the controls and the dialog's
// messages, the program's own cursor when the dialog is shown, the rescale
// by FrameScale when it is created, the refresh of the last message, the
// refusal of a field (beep, text, focus), and the one place where dialogs
// are shown modally, which tests replace to drive the dialogs themselves.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <functional>
#include <string>

class QLineEdit;
class QStatusBar;

namespace registers {

// Windows-1252 texts of the program at the widget edge.
QString Ui(const std::string& ansi);
std::string Ansi(const QString& s);

// Hint of a control: shown as tool tip and in the dialog's status bar.
void SetHint(QWidget* w, const char* utf8);

// The fixed-pitch bold list font, so that the columns of list lines line up.
QFont ListFont();
constexpr int ListFontPixels = 13;

class TEDialog : public QDialog {
    Q_OBJECT
public:
    explicit TEDialog(QWidget* owner);

    QStatusBar* statusBar() const { return StatusBar1; }
    // The text of the status panel (Windows-1252 in, UTF-8 QString out).
    void setStatusText(const std::string& ansi);
    QString statusText() const;

    // When the message line changed since this dialog last showed it, the
    // new message (at most 160 characters) becomes the status text.
    void showLastMessage();

    // An input error: beep, the text in the status bar, the field focused
    // with its text selected.
    void refuse(QWidget* field, const std::string& ansi);

    // Focuses a control; a line edit gets its text selected, as when the
    // user tabs into it.
    static void focusField(QWidget* field, bool select = true);

protected:
    // Rescales the finished dialog by FrameScale over 100; the last step of
    // every dialog's construction.
    void ScaleForm();
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

    QStatusBar* StatusBar1 = nullptr;

private:
    unsigned shownSerial_ = 0;
};

// Shows a dialog modally and returns its result (QDialog::Accepted = 1).
int RunModal(QDialog& dialog);
// Replaces the way dialogs are shown modally; an empty runner restores exec().
using ModalRunner = std::function<int(QDialog&)>;
void SetModalRunner(ModalRunner runner);

}  // namespace registers
