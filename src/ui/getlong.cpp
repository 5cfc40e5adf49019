// The number-input dialog.
#include "ui/getlong.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "ui/dialogscale.h"
#include "text/codepage.h"
#include "text/textutil.h"

namespace settings {

namespace {
// Shows the prompt beside an edit field that holds the value, preselected. Enter parses the text
// and accepts; Escape or closing the window restores the value given. GetLong runs the dialog
// modally and returns value() whichever way it closed.
constexpr char DefaultPrompt[] = "Ange ett tal:";
}

TGetLongDlg::TGetLongDlg(QWidget* owner, std::int32_t value, const std::string& prompt)
    : QDialog(owner), given_(value), value_(value) {
    setObjectName("DLG_GETLONG");
    // An empty prompt gets the default; any other is cut to 80 characters and converted from
    // Windows-1252 to UTF-8 for the label.
    const std::string shown = prompt.empty() ? DefaultPrompt : prompt.substr(0, GetLongPromptLength);
    prompt_ = new QLabel(QString::fromStdString(text::AnsiToUtf8(shown)), this);
    prompt_->setObjectName("prompt");
    // Plain text, so characters such as "<" or "&" in the prompt are shown as typed.
    prompt_->setTextFormat(Qt::PlainText);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("field");
    edit_->setMaxLength(GetLongFieldLength);
    edit_->setText(QString::number(value));
    // Selected, so the first keystroke replaces the old value.
    edit_->selectAll();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(edit_);
    connect(edit_, &QLineEdit::returnPressed, this, &TGetLongDlg::enter);
    ScaleDialog(this);
}

QString TGetLongDlg::promptText() const { return prompt_->text(); }

void TGetLongDlg::enter() {
    // The text goes back to Windows-1252 before parsing. Enter is the only path that accepts and
    // sets a new value.
    value_ = text::ParseLongPrefix(text::Utf8ToAnsi(edit_->text().toStdString()));
    accept();
}

void TGetLongDlg::reject() {
    // Restores the given value even if an earlier change had already set value_.
    value_ = given_;
    QDialog::reject();
}

std::int32_t GetLong(QWidget* owner, std::int32_t value, const std::string& prompt) {
    TGetLongDlg dlg(owner, value, prompt);
    dlg.exec();
    return dlg.value();
}

}  // namespace settings
