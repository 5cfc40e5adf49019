// The code-page fix of the stored text fields and small record helpers.
#include "bookkeeping/records.h"

#include <algorithm>

#include "text/codepage.h"

namespace bf {

namespace {

template <std::size_t N>
void FixField(text::ShortString<N>& field) {
    const std::string stored = field.str();
    const std::string converted = text::FromOem(stored);
    if (converted != stored) field.set(converted);
}

}  // namespace

void FixCodePage(TBfInfoRec& r) {
    FixField(r.namn);
    for (auto& def : r.grpDef) FixField(def);
}

void FixCodePage(KontoRec& r) {
    FixField(r.Bet);
    FixField(r.KTxt);
    FixField(r.Secret);
}

void FixCodePage(TVerRec& r) {
    FixField(r.verText);
}

int RowCount(const TVerRec& v) {
    return std::clamp<int>(v.konto[0], 0, MaxVoucherRows);
}

}  // namespace bf
