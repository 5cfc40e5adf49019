// TBfKontoRegForm, the chart-of-accounts register of the open base: the
// register window over the account file, one line per account, with the
// account dialog as record dialog. Adding or changing an account keeps the
// base totals (all postings, account 1020, the sum groups' opening
// balances) in step with the account's opening balance.
//
// The base must be open while the window exists.
#pragma once

#include "ui/eregform.h"

namespace registers {

// At most this many accounts: adding is refused when more records are in use.
constexpr std::int32_t MaxUsedAccountRecords = 253;

class TBfKontoRegForm : public TERegFormDlg {
    Q_OBJECT
public:
    explicit TBfKontoRegForm(QWidget* owner);

    std::string FormRegStr() override;
    std::string FormPrintStr() override;
    bool CheckBeforeAdding() override;
    void DoTheDialog(bool add, int ix, std::int32_t rec) override;
    void FixtSelect(isam::FixtRtnTypes FixtRtn, const std::string& sStri, std::int32_t& Rc, bool& Exst,
                    bool& FileEnd) override;
    void PutRecSelect(std::int32_t dRec) override;
    void AddRecSelect(bool recs, std::int32_t& dRec) override;
    void DelRecSelect(isam::FixtRtnTypes delRtn, const std::string& sStri, std::int32_t dRec, bool recs) override;
};

}  // namespace registers
