// Network mode and lock primitives of the record store.
#include "recordstore/netmode.h"

#include <chrono>
#include <thread>

namespace isam {

namespace {

// Process-wide state read by the lock functions; waiter, when set, takes the place of the real
// sleep between attempts.
struct NetState {
    bool installed = false;
    int mode = SingleUserMode;
    std::function<void(int)> waiter;
};

// A function-local static, made on the first call and shared by every function of this file.
NetState& State() {
    static NetState state;
    return state;
}

void Wait(int ms) {
    if (State().waiter) {
        State().waiter(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

// Tries the lock until it succeeds or the wait is used up: at most
// LockWaitMs / LockRetryMs attempts.
bool RetryLock(TIsamFileHandle& f, std::int64_t offset, std::int64_t length) {
    int error = 0;
    // With LockRetryMs 64 and LockWaitMs 768, attempts run at waited 0, 64, …, 704; at 704 the
    // test 704 + 64 >= 768 stops the loop, giving 12 attempts and 11 waits.
    for (int waited = 0;; waited += LockRetryMs) {
        error = Fs().lockRange(f.Handle, offset, length, LockOp::Lock);
        if (error == 0) return true;
        if (waited + LockRetryMs >= LockWaitMs) break;
        Wait(LockRetryMs);
    }
    // error still holds the platform code of the last failed attempt.
    SetError(ErrGeneral);
    CaptureDosError(error);
    return false;
}

}  // namespace

bool InstallNetMode(int mode) {
    // Any other mode is refused and leaves the state unchanged.
    if (mode != SingleUserMode && mode != NetworkMode) return false;
    State().mode = mode;
    State().installed = true;
    return true;
}

bool RemoveNetMode() {
    // Reports whether a mode was installed; either way the store returns to single-user mode.
    const bool was = State().installed;
    State().installed = false;
    State().mode = SingleUserMode;
    return was;
}

int CurrentNetMode() { return State().mode; }
bool SingleUser() { return State().mode == SingleUserMode; }
int WorkstationLimit() { return State().installed && State().mode == NetworkMode ? NetworkWorkstationLimit : 0; }

bool LockRange(TIsamFileHandle& f, std::int64_t offset, std::int64_t length) {
    // Without an installed mode, or in single-user mode, the lock succeeds without touching the
    // file.
    if (!State().installed || State().mode == SingleUserMode) return true;
    return RetryLock(f, offset, length);
}

bool UnlockRange(TIsamFileHandle& f, std::int64_t offset, std::int64_t length) {
    if (!State().installed || State().mode == SingleUserMode) return true;
    // Unlocking is tried once, with no retry.
    if (const int e = Fs().lockRange(f.Handle, offset, length, LockOp::Unlock); e != 0) {
        SetError(ErrGeneral);
        CaptureDosError(e);
        return false;
    }
    return true;
}

void SetLockWaiter(std::function<void(int)> waiter) { State().waiter = std::move(waiter); }

}  // namespace isam
