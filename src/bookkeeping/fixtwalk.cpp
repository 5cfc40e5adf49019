/*
 * Runs the select protocol's walk for any file: clear the position, then step with NextRtn until
 * FileEnd, passing on only the live records.
 */
#include "bookkeeping/fixtwalk.h"


namespace registers {

void WalkFixt(const FixtSelectStep& select, const std::function<void(std::int32_t rec)>& found) {
    std::int32_t rc = 0;
    bool exst = false;
    bool fileEnd = false;
    select(isam::ClearRtn, "", rc, exst, fileEnd);
    select(isam::NextRtn, "", rc, exst, fileEnd);
    while (!fileEnd) {
        if (exst) found(rc);
        select(isam::NextRtn, "", rc, exst, fileEnd);
    }
}

}  // namespace registers
