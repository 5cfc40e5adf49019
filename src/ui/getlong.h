// GetLong, the small number-input dialog: a prompt ("Ange ett tal:" unless
// the caller gives one, cut to 80 characters) and an edit field of at most
// 5 characters that starts with the value. Enter returns the typed text read
// as an integer (blanks and a sign allowed, up to the first non-digit, 0
// without digits); Escape returns the value unchanged.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;

namespace settings {

constexpr int GetLongFieldLength = 5;
constexpr std::size_t GetLongPromptLength = 80;

class TGetLongDlg : public QDialog {
    Q_OBJECT
public:
    // prompt: Windows-1252.
    TGetLongDlg(QWidget* owner, std::int32_t value, const std::string& prompt);
    // The typed value after Enter, the value given after Escape.
    std::int32_t value() const { return value_; }
    QLineEdit* field() const { return edit_; }
    QString promptText() const;

protected:
    void reject() override;

private:
    void enter();
    std::int32_t given_;
    std::int32_t value_;
    QLabel* prompt_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

std::int32_t GetLong(QWidget* owner, std::int32_t value, const std::string& prompt);

}  // namespace settings
