// List lines of the registers and pick lists of the bookkeeping.
#include "bookkeeping/windows/reglines.h"

#include "bookkeeping/bfdata.h"
#include "text/codepage.h"
#include "text/textutil.h"

namespace registers {

namespace {

std::string Cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

std::string PaddedName(const std::string& s, int width) {
    return text::PadRight(Cut(s, static_cast<std::size_t>(width)), NamePad, width);
}

std::string Balance(const bf::Real48& r) { return text::RealStr(bf::Amount(r), AmountWidth); }

}  // namespace

std::string KontoRegLine(const bf::KontoRec& k) {
    return Cut(k.Bet.str() + " \"", RegisterHeadWidth) + PaddedName(k.KTxt.str(), AccountNameWidth) + "\" " +
           Balance(k.utSaldo);
}

std::string KontoPickLine(const bf::KontoRec& k) {
    return k.Bet.str() + " \"" + PaddedName(k.KTxt.str(), AccountNameWidth) + "\" " + Balance(k.utSaldo);
}

std::string GruppPickLine(const bf::TBfInfoRec& info, int g) {
    if (g < 0 || g >= bf::GroupCount) return {};
    // Group 0's name may still be in the OEM code page of a fresh record.
    const std::string name = text::FromOem(info.grpDef[g].str());
    return PaddedName(name, GroupNameWidth) + " " + text::RealStr(info.grpInSaldo[g], AmountWidth) + " " +
           text::RealStr(info.grpRorelse[g], AmountWidth);
}

std::string VerPickLine(const bf::TVerRec& v) {
    return text::IntStrZero(v.verNr, VoucherNumberDigits) + " \"" + v.verText.str() + "\" ";
}

}  // namespace registers
