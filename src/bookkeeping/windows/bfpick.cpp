// The account, sum-group and voucher pickers.
#include "bookkeeping/windows/bfpick.h"

#include "bookkeeping/bfdata.h"
#include "bookkeeping/windows/reglines.h"
#include "ui/selectsource.h"

namespace registers {

namespace {

// The sum groups 0..8 of the open base, numbered by their group numbers.
class GroupSource final : public RecordSource {
public:
    // Group 0 always exists, so first always succeeds; group_ records the current group for
    // line().
    bool first(std::int32_t& rec) override {
        group_ = rec = 0;
        return true;
    }
    bool next(std::int32_t& rec) override {
        // Stops after group GroupCount-1; with nine groups, next yields 1..8 after first's 0.
        if (group_ + 1 >= bf::GroupCount) return false;
        rec = ++group_;
        return true;
    }
    // Every group number in range exists; find only checks the range and leaves group_ unchanged.
    bool find(std::int32_t rec) override { return rec >= 0 && rec < bf::GroupCount; }
    // Groups have no key, so a search by key never finds one.
    bool findKey(const std::string&, std::int32_t&) override { return false; }
    std::string line() override { return GruppPickLine(bf::BfInfo, group_); }

private:
    int group_ = 0;
};

}  // namespace

// ---- accounts ------------------------------------------------------------------------

TKontoPick::TKontoPick(QWidget* Aowner, const std::string& Aname, std::int32_t Aparam, bool amulti, bool asorted)
    : TEPick(Aowner, std::make_unique<SelectSource>(bf::KontoSelect, [] { return KontoPickLine(bf::Konto); }), Aname,
             Aparam, amulti, asorted) {}

// The answer depends on the account in the Konto buffer, not on rec. With param 0 nothing is
// preselected; otherwise the account is preselected when its number lies in group param.
bool TKontoPick::preselects(std::int32_t) const {
    return param != 0 && bf::SumGroupOf(bf::Konto.Bet.str()) == param;
}

// ---- sum groups ------------------------------------------------------------------------

TGruppPick::TGruppPick(QWidget* Aowner, const std::string& Aname, std::int32_t Aparam, bool amulti, bool asorted)
    : TEPick(Aowner, std::make_unique<GroupSource>(), Aname, Aparam, amulti, asorted) {}

// ---- vouchers ----------------------------------------------------------------------------

TVerPick::TVerPick(QWidget* Aowner, const std::string& Aname, std::int32_t Aparam, bool amulti, bool asorted)
    : TEPick(Aowner, std::make_unique<SelectSource>(bf::VerSelect, [] { return VerPickLine(bf::Ver); }), Aname,
             Aparam, amulti, asorted) {}

// ---- one of them ---------------------------------------------------------------------------

namespace {

// Single choice, sorted, param 0 so nothing opens selected; rec is the first chosen record, or -1
// when the pick is not confirmed.
template <typename Picker>
bool PickOne(QWidget* owner, const std::string& caption, std::int32_t& rec) {
    Picker pick(owner, caption, 0, false, true);
    const bool ok = pick.execute();
    rec = ok ? pick.GetPickData(0) : -1;
    return ok;
}

}  // namespace

bool PickOneKonto(QWidget* owner, const std::string& caption, std::int32_t& rec) {
    return PickOne<TKontoPick>(owner, caption, rec);
}

bool PickOneVer(QWidget* owner, const std::string& caption, std::int32_t& rec) {
    return PickOne<TVerPick>(owner, caption, rec);
}

}  // namespace registers
