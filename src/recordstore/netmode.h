// The network mode of the record store and its lock primitives. Mode 0 (one
// user) installs locks that always succeed; mode 2 installs byte-range locks
// through the platform that retry every 64 ms until 768 ms have been spent.
// Every block is opened exclusively, so no operation of the program asks for
// a lock in either mode.
#pragma once

#include "recordstore/btfileio.h"

#include <cstdint>
#include <functional>

namespace isam {

constexpr int SingleUserMode = 0;
constexpr int NetworkMode = 2;
constexpr int NetworkWorkstationLimit = 50;
constexpr int LockRetryMs = 64;
constexpr int LockWaitMs = 768;

bool InstallNetMode(int mode);  // false for a mode other than 0 and 2
bool RemoveNetMode();
int CurrentNetMode();
bool SingleUser();
int WorkstationLimit();

// Locks or unlocks a byte range of an open file with the installed primitives.
bool LockRange(TIsamFileHandle& f, std::int64_t offset, std::int64_t length);
bool UnlockRange(TIsamFileHandle& f, std::int64_t offset, std::int64_t length);

// How the retry waits (the real one sleeps); for tests.
void SetLockWaiter(std::function<void(int milliseconds)> waiter);

}  // namespace isam
