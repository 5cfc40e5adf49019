// The pickers of the open bookkeeping base: accounts (TKontoPick), sum
// groups (TGruppPick) and vouchers (TVerPick), and the two wrappers that
// choose exactly one account or one voucher. A picker is constructed and
// then executed, which shows the pick window; the caller tests OkExec() and
// fetches the chosen items with GetPickData, which reads each chosen record
// into its buffer (the account or voucher buffer; a group picker returns
// the group numbers).
#pragma once

#include <cstdint>
#include <string>

#include "ui/epickform.h"

namespace registers {

// Accounts in the order of their numbers. param: a sum group 1..8 whose
// accounts open selected, 0 for none.
class TKontoPick : public TEPick {
public:
    TKontoPick(QWidget* Aowner, const std::string& Aname, std::int32_t Aparam, bool amulti, bool asorted);

protected:
    // param names a group here, never a record number.
    bool preselects(std::int32_t rec) const override;
};

// The nine sum groups 0..8, always all of them; item numbers are the group
// numbers, so param 0 preselects group 0.
class TGruppPick : public TEPick {
public:
    TGruppPick(QWidget* Aowner, const std::string& Aname, std::int32_t Aparam, bool amulti, bool asorted);
};

// Vouchers in the order of their record numbers. param: a record number to
// preselect, 0 for none.
class TVerPick : public TEPick {
public:
    TVerPick(QWidget* Aowner, const std::string& Aname, std::int32_t Aparam, bool amulti, bool asorted);
};

// One account: true with its record number in rec (and the account in the
// account buffer) when the user chose one; otherwise false and rec = -1.
bool PickOneKonto(QWidget* owner, const std::string& caption, std::int32_t& rec);
// One voucher, the same way (the voucher in the voucher buffer).
bool PickOneVer(QWidget* owner, const std::string& caption, std::int32_t& rec);

}  // namespace registers
