// A sum group's definition from picked accounts.
#include "bookkeeping/windows/groupdef.h"

namespace bf {

std::string BuildGroupDefinition(const std::vector<std::string>& bets) {
    std::string s;
    for (const std::string& bet : bets) {
        if (s.size() + GroupEntryRoom >= GroupDefinitionLimit) break;
        if (!s.empty()) s += ",";
        s += bet;
    }
    return s;
}

}  // namespace bf
