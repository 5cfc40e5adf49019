// TEEtikettRegForm, the label register: every label of the label file as
// its first line, the label dialog as record dialog, and S&kriv printing
// the selected labels onto label sheets with the current label setup.
//
// The label file must be open while the window exists (OpenLabelRegister
// does both).
#pragma once

#include <memory>

#include "registers/labelprint.h"
#include "registers/labels.h"
#include "registers/windows/labelhost.h"
#include "ui/eregform.h"

namespace registers {

class TEEtikettRegForm : public TERegFormDlg {
    Q_OBJECT
public:
    explicit TEEtikettRegForm(QWidget* owner, LabelStore& store = Labels());
    ~TEEtikettRegForm() override;

    bool StartPrint() override;
    void DoThePrint(int i, int n) override;
    void StopPrint() override;

private:
    LabelStore& store_;
    WindowLabelHost host_;
    std::unique_ptr<LabelPrint> print_;
};

// The main window's "etikettregister": opens the label file, shows the
// register modally and closes the file; "fel med Etikettfilerna" in the
// message line when the file can neither be opened nor made.
void OpenLabelRegister(QWidget* mainWindow);

}  // namespace registers
