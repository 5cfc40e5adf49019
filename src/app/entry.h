// The decisions at the program's entry: a second instance shows
// "bokföringstulo körs redan" in an information box and ends; the switch
// "/NET" selects the network mode of the record store.
#pragma once

#include <string>
#include <vector>

namespace platform::qt {
class SingleInstanceGuard;
}

namespace frame {

// True (after the box) when another instance holds the guard.
bool RefuseSecondInstance(const platform::qt::SingleInstanceGuard& guard);

// The record store's network mode for the program's arguments: network mode
// when any argument contains "/NET" in any case, else single user.
int NetModeFromArguments(const std::vector<std::string>& args);

}  // namespace frame
