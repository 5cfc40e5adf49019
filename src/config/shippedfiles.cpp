#include "config/shippedfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace frame {

namespace {

// The running program's folder; empty before the application object exists
// (then only the source tree is searched).
QString ProgramFolder() {
    return QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QString();
}

std::string FirstExisting(const QStringList& candidates) {
    for (const QString& path : candidates) {
        if (!path.isEmpty() && QFileInfo::exists(path)) return QDir::cleanPath(path).toStdString();
    }
    return {};
}

QString Beside(const QString& folder, const char* installedRelative, const QString& rest) {
    if (folder.isEmpty()) return {};
    return folder + "/../" + QString::fromUtf8(installedRelative) + "/" + rest;
}

}  // namespace

std::string ShippedFile(const std::string& relative) {
    const QString rest = QString::fromStdString(relative);
    return FirstExisting({Beside(ProgramFolder(), BF_SHARE_RELATIVE, rest),
                          QString::fromUtf8(BF_SOURCE_DIR) + "/data/" + rest});
}

std::string ManualIndexFile() {
    const QString index = QStringLiteral("index.html");
    return FirstExisting({Beside(ProgramFolder(), BF_MANUAL_RELATIVE, index),
                          QString::fromUtf8(BF_SOURCE_DIR) + "/docs/manual/" + index});
}

}  // namespace frame
