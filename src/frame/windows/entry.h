// The decision at the program's entry: a second instance shows
// "bokföringstulo körs redan" in an information box and ends.
#pragma once

namespace platform::qt {
class SingleInstanceGuard;
}

namespace frame {

// True (after the box) when another instance holds the guard.
bool RefuseSecondInstance(const platform::qt::SingleInstanceGuard& guard);

}  // namespace frame
