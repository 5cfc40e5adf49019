// The walk both list windows make over their file when they fill their
// list: every record the window's selection (FixtSelect) finds, from the
// first key to the last.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "recordstore/efiler.h"

namespace registers {

// A window's FixtSelect: the step of a walk over its file in key order.
using FixtSelectStep =
    std::function<void(isam::FixtRtnTypes, const std::string&, std::int32_t&, bool&, bool&)>;

// Calls `found` with the record number of every record the walk finds; the
// window's buffer holds that record during the call.
void WalkFixt(const FixtSelectStep& select, const std::function<void(std::int32_t rec)>& found);

}  // namespace registers
