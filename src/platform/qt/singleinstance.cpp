// The single-instance guard over QLockFile.
#include "platform/qt/singleinstance.h"

#include <QDir>
#include <QStandardPaths>

namespace platform::qt {

QString SingleInstanceGuard::defaultFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

SingleInstanceGuard::SingleInstanceGuard(const QString& folder)
    : path_(QDir(folder.isEmpty() ? defaultFolder() : folder).filePath(QString::fromLatin1(LockFileName))),
      lock_(std::make_unique<QLockFile>(path_)) {
    // The lock lives as long as the program runs, so its age says nothing:
    // only a holder that is gone makes it stale.
    lock_->setStaleLockTime(0);
    ok_ = lock_->tryLock(0);
}

SingleInstanceGuard::~SingleInstanceGuard() {
    if (ok_) lock_->unlock();
}

}  // namespace platform::qt
