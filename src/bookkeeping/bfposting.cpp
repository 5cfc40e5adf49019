// The posting rules: which sum group an account belongs to, how a posted
// amount reaches the base totals and the month accumulator, how a voucher row
// changes its account, and how the month accumulator is booked into the month
// record when a base is closed.
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "bookkeeping/bfdata.h"
#include "text/messages.h"

namespace bf {

namespace {

constexpr std::size_t MaxItemDigits = 4;  // an account item has at most four digits
constexpr const char* Account1020 = "1020";
constexpr const char* ResetFromPrefix = "29";  // accounts from "29" upwards start a period at 0

// One number of a group definition and whether a "." followed it.
struct Item {
    int value;
    bool rangeStart;
};

// Splits a definition such as "1000..1999,2500" into its numbers. Characters
// other than digits, "," and "." are skipped as if they were not there.
std::vector<Item> DefinitionItems(const std::string& def) {
    std::vector<Item> items;
    std::string digits;
    auto finish = [&](bool rangeStart) {
        if (!digits.empty()) items.push_back({std::stoi(digits), rangeStart});
        digits.clear();
    };
    for (char c : def) {
        if (c >= '0' && c <= '9') {
            if (digits.size() < MaxItemDigits) digits += c;
        } else if (c == ',') {
            finish(false);
        } else if (c == '.') {
            finish(true);
        }
    }
    finish(false);
    return items;
}

bool DefinitionHolds(const std::vector<Item>& items, int n) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int lo = items[i].value;
        int hi = lo;
        if (items[i].rangeStart && i + 1 < items.size()) hi = items[++i].value;
        if (lo <= n && n <= hi) return true;
    }
    return false;
}

// The group definitions last seen, split into their numbers, and the group
// of every account number placed under them. Posting asks for the group of
// every row, and the definitions change only when the user edits them, so
// they are split again (and the numbers placed again) only when their text
// differs from the text kept here.
class ParsedGroups {
public:
    // The group of account number n under the definitions of info.
    int GroupOf(const TBfInfoRec& info, std::int32_t n) {
        if (!Current(info)) {
            for (int g = 1; g < GroupCount; ++g) {
                texts_[g] = info.grpDef[g].str();
                items_[g] = DefinitionItems(texts_[g]);
            }
            groupOf_.clear();
            parsed_ = true;
        }
        const auto known = groupOf_.find(n);
        if (known != groupOf_.end()) return known->second;
        int group = 0;
        for (int g = 1; g < GroupCount && group == 0; ++g)
            if (DefinitionHolds(items_[g], n)) group = g;
        if (groupOf_.size() >= kMaxRemembered) groupOf_.clear();
        groupOf_.emplace(n, group);
        return group;
    }

private:
    // True when info holds the definitions split last.
    bool Current(const TBfInfoRec& info) const {
        if (!parsed_) return false;
        for (int g = 1; g < GroupCount; ++g) {
            const auto& def = info.grpDef[g];
            const std::string& seen = texts_[g];
            if (seen.size() != def.size() || std::memcmp(seen.data(), def.data, def.size()) != 0) return false;
        }
        return true;
    }

    static constexpr std::size_t kMaxRemembered = 1 << 16;  // more numbers than a chart holds

    bool parsed_ = false;
    std::array<std::string, GroupCount> texts_;
    std::array<std::vector<Item>, GroupCount> items_;
    std::unordered_map<std::int32_t, int> groupOf_;  // account numbers already placed
};

}  // namespace

BaseTotals BaseTotals::Of(const TBfInfoRec& info) {
    BaseTotals t{info.sum1020, info.sumAlla, {}, {}};
    std::memcpy(t.grpRorelse.data(), info.grpRorelse, sizeof info.grpRorelse);
    std::memcpy(t.grpInSaldo.data(), info.grpInSaldo, sizeof info.grpInSaldo);
    return t;
}

void BaseTotals::RestoreTo(TBfInfoRec& info) const {
    info.sum1020 = sum1020;
    info.sumAlla = sumAlla;
    std::memcpy(info.grpRorelse, grpRorelse.data(), sizeof info.grpRorelse);
    std::memcpy(info.grpInSaldo, grpInSaldo.data(), sizeof info.grpInSaldo);
}

int SumGroupOf(const std::string& Bet, const TBfInfoRec& info) {
    bool isNumber = false;
    const std::int32_t n = IntValue(Bet, &isNumber);
    if (!isNumber) return 0;
    thread_local ParsedGroups parsed;
    return parsed.GroupOf(info, n);
}

int SumGroupOf(const std::string& Bet) { return SumGroupOf(Bet, BfInfo); }

bool AddToSums(double& v, int code) {
    const std::string bet = Konto.Bet.str();
    const bool opening = code / 10 == 2;
    double value = v;
    if (code % 10 == 0 && bet.substr(0, 2) >= ResetFromPrefix) value = 0;
    const int g = SumGroupOf(bet);

    // The month accumulator is the only total that can refuse a value; check
    // it before anything changes.
    Real48 accumulated = value < 0 ? MonthAcc.kredit[g] : MonthAcc.debet[g];
    if (!opening && !SetAmount(accumulated, Amount(accumulated) + value)) return false;

    if (bet == Account1020) BfInfo.sum1020 += v;
    v = value;
    BfInfo.sumAlla += v;
    if (opening) {
        BfInfo.grpInSaldo[g] += v;
        return true;
    }
    BfInfo.grpRorelse[g] += v;
    (v < 0 ? MonthAcc.kredit[g] : MonthAcc.debet[g]) = accumulated;
    return true;
}

bool ApplyRow(char side, double factor, int row) {
    if (row < 1 || row > MaxVoucherRows) return false;
    // Everything a row touches, so that a refused amount changes nothing.
    // Of the base information only the totals change; the whole record (with
    // its group definitions and backup folder) is not copied for every row.
    const KontoRec konto = Konto;
    const BaseTotals totals = BaseTotals::Of(BfInfo);
    const TGruppRec acc = MonthAcc;
    const Real48 balance = Ver.belopp[0];
    auto refuse = [&] {
        Konto = konto;
        totals.RestoreTo(BfInfo);
        MonthAcc = acc;
        Ver.belopp[0] = balance;
        return false;
    };

    const double a = Amount(Ver.belopp[row]);
    switch (side) {
        case ' ': case '+': case 'D': case 'd':
            if (!SetAmount(Konto.debet, Amount(Konto.debet) + a)) return refuse();
            break;
        case '-': case 'K': case 'k':
            if (!SetAmount(Konto.kredit, Amount(Konto.kredit) + a)) return refuse();
            factor = -factor;
            break;
        default:
            break;
    }
    const double utSaldo = Amount(Konto.inSaldo) + std::fabs(Amount(Konto.debet)) - std::fabs(Amount(Konto.kredit));
    if (!SetAmount(Konto.utSaldo, utSaldo)) return refuse();
    double s = factor * a;
    if (!SetAmount(Ver.belopp[0], Amount(Ver.belopp[0]) + s)) return refuse();
    if (!AddToSums(s, CodeVoucherRow)) return refuse();
    return true;
}

bool SaveMonthSums() {
    if (SumsFile == nullptr) return false;
    const std::string month = MonthKey();
    std::int32_t r = 0;
    isam::FindKey(SumsFile, IndexNr, r, month);
    if (!isam::IsamSucceeded) {
        // A new month starts from nothing, whatever the buffer held before.
        TGruppRec fresh;
        std::memset(&fresh, 0, sizeof fresh);
        fresh.manad = month;
        isam::AddRec(SumsFile, r, &fresh);
        if (!isam::IsamSucceeded) {
            text::SetLastMessage(text::ErrorText(isam::IsamError));
            return false;
        }
        isam::AddKey(SumsFile, IndexNr, r, month);
        if (!isam::IsamSucceeded) {
            text::SetLastMessage(text::ErrorText(isam::IsamError));
            isam::DeleteRec(SumsFile, r);  // no record without its key
            return false;
        }
    }
    TGruppRec rec;
    isam::GetRec(SumsFile, r, &rec);
    if (!isam::IsamSucceeded) {
        text::SetLastMessage(text::ErrorText(isam::IsamError));
        return false;
    }
    for (int g = 0; g < GroupCount; ++g) {
        if (!SetAmount(rec.saldo[g], BfInfo.grpInSaldo[g] + BfInfo.grpRorelse[g]) ||
            !SetAmount(rec.debet[g], Amount(rec.debet[g]) + Amount(MonthAcc.debet[g])) ||
            !SetAmount(rec.kredit[g], Amount(rec.kredit[g]) + Amount(MonthAcc.kredit[g])))
            return false;
    }
    Sums = rec;
    isam::PutRec(SumsFile, r, &Sums);
    if (!isam::IsamSucceeded) {
        text::SetLastMessage(text::ErrorText(isam::IsamError));
        return false;
    }
    for (int g = 0; g < GroupCount; ++g) {
        MonthAcc.debet[g] = Real48Zero();
        MonthAcc.kredit[g] = Real48Zero();
    }
    return true;
}

}  // namespace bf
