// TBfKontoRegForm, the chart-of-accounts register of the open base: the
// register window over the account file, one line per account, with the
// account dialog as record dialog. Every addition and change is stored as
// one change of the chart (bf::CommitAccount), which keeps the base totals
// (all postings, account 1020, the sum groups' opening balances) in step
// with the account's opening balance.
//
// The base must be open while the window exists.
#pragma once

#include "ui/eregform.h"

namespace registers {

class TBfKontoRegForm : public TERegFormDlg {
    Q_OBJECT
public:
    explicit TBfKontoRegForm(QWidget* owner);
};

}  // namespace registers
