// The progress window of a running report ("rapport"): device, job title,
// progress, page count, items done and four free status lines, with a
// Cancel button (also Esc) that stops the print job. The window that started
// the report is disabled while it runs and enabled and raised again when the
// window goes.
#pragma once

#include <QDialog>
#include <QPointer>

#include "reports/reportprogress.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace reports {

class TrapportDlg final : public QDialog, public ReportProgress {
    Q_OBJECT
public:
    explicit TrapportDlg(QWidget* owner);
    ~TrapportDlg() override;

    void showDevice(const std::string& deviceLine) override;
    void showJobTitle(const std::string& title) override;
    void showPageCount(int pages) override;
    void showCount(int done, int total) override;
    void showStatus(int line, const std::string& text) override;
    bool poll() override;

    bool cancelled() const { return cancelled_; }

protected:
    void reject() override;  // Esc and closing: cancel, the report ends the window

private:
    QPointer<QWidget> owner_;
    QPushButton* CancelBtn = nullptr;
    QLabel* sbSkrivarDevice = nullptr;
    QLabel* sbSkrivarJobb = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    QLabel* sbRapportSidor = nullptr;
    QLabel* sbAntal = nullptr;
    QLabel* sbAntalTotal = nullptr;
    QLabel* StatusBar[6] = {};
    bool cancelled_ = false;
};

// A factory for the report writer: the progress window over owner.
ProgressFactory ProgressWindowsOver(QWidget* owner);

}  // namespace reports
