// The table of enabling rules.
#include "app/menurules.h"

#include "text/codepage.h"

namespace frame {

const std::vector<MenuRule>& MenuRules() {
    // A function-local static, built once on the first call; MenuEnabling returns its states in
    // this same order.
    static const std::vector<MenuRule> rules = {
        {"new", MenuNeed::BaseFile},
        {"change", MenuNeed::Base},
        {"copy", MenuNeed::Base},
        {"nolla", MenuNeed::Base},
        {"inmata", MenuNeed::Base},
        {"grafiskt", MenuNeed::Base},
        {"grafrapport", MenuNeed::Base},
        {"kontoreg", MenuNeed::Base},
        {"importplani", MenuNeed::Base},
        {"importplanu", MenuNeed::Base},
        {"exportplan", MenuNeed::Base},
        {"exportsie", MenuNeed::Base},
        {"importsie", MenuNeed::BaseFile},
        {"visakontoplan", MenuNeed::Base},
        {"kontoplan", MenuNeed::Base},
        {"datacopy", MenuNeed::Base},
        {"indexbygg", MenuNeed::Base},
        {"exportverif1", MenuNeed::Vouchers},
        {"huvudbok", MenuNeed::Vouchers},
        {"grundbok", MenuNeed::Vouchers},
        {"visahuvudbok", MenuNeed::Vouchers},
        {"visagrundbok", MenuNeed::Vouchers},
        {"grafutskrift", MenuNeed::Vouchers},
        {"resultatrapport", MenuNeed::Vouchers},
        {"balansrapport", MenuNeed::Vouchers},
        {"saldorapport", MenuNeed::Vouchers},
        {"plusgiroMenu", MenuNeed::BaseFile},
        {"postgiroMenu", MenuNeed::BaseFile},
        {"bankgiroMenu", MenuNeed::BaseFile},
        {"etikettMenu", MenuNeed::BaseFile},
        {"InmataVerifikation", MenuNeed::Base},
        {"plan", MenuNeed::Base},
        {"tbBackup", MenuNeed::BaseFile},
    };
    return rules;
}

std::vector<MenuItemState> MenuEnabling(bool baseFileOpen, bool baseOpen, bool hasVouchers) {
    // c, b and d follow the letters of the header's rules.
    const bool c = baseFileOpen;
    const bool b = baseOpen;
    // Vouchers count only while a base is open, so hasVouchers on its own enables nothing.
    const bool d = b && hasVouchers;
    std::vector<MenuItemState> states;
    for (const MenuRule& rule : MenuRules()) {
        // Example: base file open, no base, vouchers true gives "new" enabled, "change" disabled
        // and "huvudbok" disabled, since d needs b.
        const bool enabled = rule.need == MenuNeed::BaseFile ? c : (rule.need == MenuNeed::Base ? b : d);
        states.push_back({rule.item, enabled});
    }
    return states;
}

std::string DataStatusText(bool baseFileOpen, bool baseOpen, const std::string& baseName) {
    // The name is returned as given, so its code page is the caller's.
    if (baseOpen) return baseName;
    // The text has an "ö", so it is converted from UTF-8 to Windows-1252.
    if (baseFileOpen) return text::Utf8ToAnsi("<bokföring ej vald>");
    // Plain ASCII, so it needs no conversion.
    return "<inga filer>";
}

}  // namespace frame
