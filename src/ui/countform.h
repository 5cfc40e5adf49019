// TCountForm, the progress window of one counter level, and the factory
// through which the counter stack (settings/counters.h) builds it.
//
// The window is always on top, has no border icons and shows hg of its eight
// text lines. The outermost window (level 1) disables its owner and restores
// the mouse cursor when it goes; a window that cannot be cancelled shows the
// busy cursor, one that can shows "avbryt". The owner passed through the
// counter stack is a QWidget.
#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <string>

#include "progress/counters.h"

class QLabel;
class QPushButton;

namespace settings {

class TCountForm : public QDialog, public CounterWindow {
    Q_OBJECT
public:
    static constexpr int LineDistance = 32;   // between two text lines at design size
    static constexpr int LineWidth = 497;
    static constexpr int LineHeight = 24;
    static constexpr int Margin = 8;
    static constexpr int ButtonRowHeight = 36;

    // Init(Aowner, Acanc, Ahg, Acount, Aname).
    TCountForm(QWidget* owner, bool canc, int hg, int count, const std::string& nameUtf8);
    ~TCountForm() override;

    // CounterWindow
    void setLine(int index, const std::string& utf8) override;
    bool cancelled() const override { return abbad_; }
    void repaint() override { QWidget::repaint(); }  // the counter's "show at once"

    // This counter's "avbryt" or any other counter's.
    bool AbortedCounter() const;

    QString lineText(int index) const;
    bool lineVisible(int index) const;
    QPushButton* cancelButton() const { return cancelbtn_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}  // Escape does not close a progress window

private slots:
    void cancelbtnClick();

private:
    void FormCreate();
    void placeOverOwner();

    bool canc_;
    bool abbad_ = false;
    int hg_;
    int count_;
    QString name_;
    int tmpcursor_ = 0;
    QPointer<QWidget> pOwner_;

    QPushButton* cancelbtn_ = nullptr;
    std::array<QLabel*, CounterLineCount> countW_{};
};

// Builds a TCountForm for every counter level that has an owner.
class TCountFormFactory final : public CounterWindowFactory {
public:
    std::unique_ptr<CounterWindow> create(const CounterSpec& request) override;
};

// Installs the window factory, the main window as owner of frame counters
// and the pending-events hook that lets windows repaint between steps.
void InstallCountForms(QWidget* mainWindow);
// Takes them away again (the main window is going).
void RemoveCountForms();

}  // namespace settings
