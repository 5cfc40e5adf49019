// The editor button's start sequence.
#include "app/editorlaunch.h"

#include <QFileInfo>
#include <QUrl>

#include "text/codepage.h"
#include "text/textutil.h"

namespace frame {

namespace {

constexpr int CodeDigits = 3;

namespace qt = platform::qt;

bool started(int code) { return code >= qt::StartedCode; }

}  // namespace

std::string StartFailureReason(int code) {
    switch (code) {
        case qt::StartOutOfResources: return "The system is out of memory or resources.";
        case qt::StartFileNotFound: return "The specified file was not found.";
        case qt::StartPathNotFound: return "The specified path was not found.";
        case qt::StartBadExecutable: return "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
        default: return text::Utf8ToAnsi("okänt fel nummer ") + text::IntStrZero(code, CodeDigits);
    }
}

std::string StartTextEditor(qt::DesktopShell& shell, const std::optional<qt::EditorCommand>& editor,
                            const QString& textFolder) {
    int code = qt::StartFileNotFound;  // no editor counts as one that is not there
    QString tried;
    if (editor) {
        code = shell.startProgram(editor->program, editor->arguments, textFolder);
        tried = QFileInfo(editor->program).fileName();
    }
    // A missing editor is not an error yet: the desktop's handler stands in.
    if (code == qt::StartFileNotFound || code == qt::StartPathNotFound) {
        code = shell.openUrl(QUrl::fromLocalFile(textFolder)) ? qt::StartedCode : qt::StartFileNotFound;
        tried = DesktopHandlerName;
    }
    if (started(code)) return {};
    return "winexecfel: " + StartFailureReason(code) + "\"" + text::Utf8ToAnsi(tried.toStdString()) + "\"";
}

}  // namespace frame
