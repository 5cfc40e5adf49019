// A desktop shell that records what it was asked to open or start and
// answers as the test tells it.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

#include "platform/qt/desktopshell.h"

namespace testfakes {

class FakeShell final : public platform::qt::DesktopShell {
public:
    bool openUrl(const QUrl& url) override {
        opened.push_back(url);
        return openResult;
    }
    int startProgram(const QString& program, const QStringList& arguments, const QString& workDir) override {
        started.push_back(program);
        startArguments.push_back(arguments);
        startFolders.push_back(workDir);
        return startCode;
    }
    bool openResult = true;
    int startCode = platform::qt::StartedCode;
    std::vector<QUrl> opened;
    std::vector<QString> started;
    std::vector<QStringList> startArguments;
    std::vector<QString> startFolders;
};

}  // namespace testfakes
