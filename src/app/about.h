// The two information windows of the info button: TAboutBox with the
// program's identity and the memory report, and TLinksBox with the maker's
// contact links only.
#pragma once

#include <QDialog>

class QLabel;

namespace platform::qt {
class DesktopShell;
}

namespace settings {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner);
    QString productName() const;
    QString versionText() const;
    QString commentsText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshMemoryReport();
    QLabel* ProductName_ = nullptr;
    QLabel* Version_ = nullptr;
    QLabel* Copyright_ = nullptr;
    QLabel* Comments_ = nullptr;
};

// The maker's web site, mail address and manual; a click opens the link
// through shell, and a link that cannot be opened gives a beep.
class TLinksBox : public QDialog {
    Q_OBJECT
public:
    TLinksBox(QWidget* owner, platform::qt::DesktopShell& shell);
};

// The picture of the program: a ledger page with a pen, drawn at size.
QPixmap ProgramPicture(int size);

}  // namespace settings
