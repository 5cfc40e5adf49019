// TEGiroRegForm, the register of one kind of giro forms: one line per form
// (giro number, payee and littera), the dialog of the register's kind as
// record dialog. S&kriv prints the selected lines as a list on the current
// report setup, not the forms (the dialogs print forms).
//
// The giro file of the kind must be open while the window exists
// (OpenGiroRegister does both).
#pragma once

#include "registers/giro.h"
#include "ui/eregform.h"

namespace registers {

class TEGiroRegForm : public TERegFormDlg {
    Q_OBJECT
public:
    TEGiroRegForm(QWidget* owner, Tgirotyp kind, GiroStore& store = Giros());

    Tgirotyp girokd;

};

// The main window's "plusgiro", "postgiro" and "bankgiro": opens the kind's
// giro file, shows its register modally and closes the file; "fel med
// girofilerna" in the message line when the file can neither be opened nor made.
void OpenGiroRegister(QWidget* mainWindow, Tgirotyp kind);

}  // namespace registers
