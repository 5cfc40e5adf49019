// The single-instance guard: a lock file in the user's runtime folder that
// the running program holds from start to end. A second start finds it held
// and refuses; a lock left behind by a program that crashed is stale (its
// process is gone) and is taken over.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace platform::qt {

constexpr char LockFileName[] = "bftulow64.lock";

class SingleInstanceGuard {
public:
    // Tries to take the lock in folder (the runtime folder when empty, or
    // the temporary folder when the desktop gives none).
    explicit SingleInstanceGuard(const QString& folder = QString());
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // True when this process holds the lock (SingleInstanceOk).
    bool ok() const { return ok_; }
    const QString& lockPath() const { return path_; }

    static QString defaultFolder();

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool ok_ = false;
};

}  // namespace platform::qt
