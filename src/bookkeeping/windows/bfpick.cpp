// The account, sum-group and voucher pickers.
#include "bookkeeping/windows/bfpick.h"

#include "bookkeeping/bfdata.h"
#include "bookkeeping/windows/reglines.h"

namespace registers {

// ---- accounts ------------------------------------------------------------------------

TKontoPick::TKontoPick(QWidget* Aowner, const std::string& Aname, std::int32_t Aparam, bool amulti, bool asorted)
    : TEPick(Aowner, Aname, Aparam, amulti, asorted) {
    Init();
}

std::string TKontoPick::FormPickStr() { return KontoPickLine(bf::Konto); }

void TKontoPick::FixtSelect(isam::FixtRtnTypes FixtRtn, const std::string& sStri, std::int32_t& Rc, bool& Exst,
                            bool& FileEnd) {
    bf::KontoSelect(FixtRtn, sStri, Rc, Exst, FileEnd);
}

void TKontoPick::InitTheListData() {
    nitems = 0;
    std::int32_t rc = 0;
    bool exst = false;
    bool fileEnd = false;
    FixtSelect(isam::ClearRtn, "", rc, exst, fileEnd);
    for (;;) {
        FixtSelect(isam::NextRtn, "", rc, exst, fileEnd);
        if (fileEnd) break;
        if (!exst) continue;
        const bool preselect = param != 0 && bf::SumGroupOf(bf::Konto.Bet.str()) == param;
        append(FormPickStr(), preselect ? -rc : rc);
    }
}

// ---- sum groups ------------------------------------------------------------------------

TGruppPick::TGruppPick(QWidget* Aowner, const std::string& Aname, std::int32_t Aparam, bool amulti, bool asorted)
    : TEPick(Aowner, Aname, Aparam, amulti, asorted) {
    Init();
}

std::string TGruppPick::FormPickStr() { return "override no"; }

void TGruppPick::FixtSelect(isam::FixtRtnTypes, const std::string&, std::int32_t&, bool& Exst, bool&) {
    Exst = true;
}

void TGruppPick::InitTheListData() {
    nitems = 0;
    for (int g = 0; g < bf::GroupCount; ++g) append(GruppPickLine(bf::BfInfo, g), g);
}

// ---- vouchers ----------------------------------------------------------------------------

TVerPick::TVerPick(QWidget* Aowner, const std::string& Aname, std::int32_t Aparam, bool amulti, bool asorted)
    : TEPick(Aowner, Aname, Aparam, amulti, asorted) {
    Init();
}

std::string TVerPick::FormPickStr() { return VerPickLine(bf::Ver); }

void TVerPick::FixtSelect(isam::FixtRtnTypes FixtRtn, const std::string& sStri, std::int32_t& Rc, bool& Exst,
                          bool& FileEnd) {
    bf::VerSelect(FixtRtn, sStri, Rc, Exst, FileEnd);
}

// ---- one of them ---------------------------------------------------------------------------

namespace {

template <typename Picker>
bool PickOne(QWidget* owner, const std::string& caption, std::int32_t& rec) {
    Picker pick(owner, caption, 0, false, true);
    const bool ok = pick.OkExec();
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
