// TInputIForm ("bokföring"): creates a new bookkeeping base ("ny") or
// changes the information of the open one ("&ändra"): name, period dates
// and the account lists of sum groups 1..8, each chosen in the account
// picker. The new base is made, or the information written, through the
// base operations when the user presses OK; Cancel of "ny" opens the base
// that was current before.
#pragma once

#include <array>

#include "bookkeeping/records.h"
#include "ui/edialog.h"

class QLineEdit;
class QPushButton;

namespace bf {

constexpr int SumGroupButtons = 8;
constexpr const char* DateMask = "0000-00-00;_";

class TInputIForm : public registers::TEDialog {
    Q_OBJECT
public:
    // ECreate: adding a new base (add) or changing the open one.
    TInputIForm(QWidget* AOwner, bool add);

    QLineEdit* editName = nullptr;
    QLineEdit* frDatum = nullptr;
    QLineEdit* toDatum = nullptr;
    std::array<QPushButton*, SumGroupButtons> Button{};            // Button1..Button8
    std::array<QLineEdit*, SumGroupButtons> etSummaGrupp{};       // etSummaGrupp1..8
    QPushButton* okBitBtn = nullptr;
    QPushButton* cancelBitBtn = nullptr;

    bool adding;

    // Picks the accounts of group g (1..8) and shows the new definition.
    void PickGroup(int g);
    void okBitBtnClick();
    void cancelBitBtnClick();

    void reject() override;  // Escape is Cancel

private:
    void FormCreate();
};

// The text of a masked date field as it is stored: empty when no digit was
// typed, otherwise the field's text.
std::string DateFieldText(const QLineEdit* field);

}  // namespace bf
