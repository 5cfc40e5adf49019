// The desktop shell: opening a web address, mail address or document with
// the desktop's handler, and starting a program without a shell. Also the
// choice of the user's graphical text editor from $VISUAL and $EDITOR.
//
// Windows take a DesktopShell so that tests can stand in for the desktop.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace platform::qt {

// Start codes of startProgram; a code of StartedCode or above means started.
constexpr int StartOutOfResources = 0;
constexpr int StartFileNotFound = 2;
constexpr int StartPathNotFound = 3;
constexpr int StartBadExecutable = 11;
constexpr int StartedCode = 32;

class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // Opens the address with the desktop's handler; false when it could not.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts program (a name looked up in PATH, or a path) detached, with
    // the arguments as they stand and workDir as working folder.
    virtual int startProgram(const QString& program, const QStringList& arguments, const QString& workDir) = 0;
};

// The real desktop: QDesktopServices and QProcess::startDetached.
DesktopShell& systemShell();

// A program and its arguments, split as a shell would split words but never
// run through one.
struct EditorCommand {
    QString program;
    QStringList arguments;
};

// True for editors that need a terminal (vi, vim, nano, emacs -nw, ed ...);
// the program cannot start them in a window of their own.
bool IsTerminalEditor(const EditorCommand& command);

// The graphical editor named by visual, else by editor (the values of
// $VISUAL and $EDITOR); nullopt when neither names one.
std::optional<EditorCommand> GraphicalEditorFrom(const QString& visual, const QString& editor);
std::optional<EditorCommand> GraphicalEditorFromEnvironment();

// The terminal editor named by visual, else by editor; the system's
// "editor" when neither names one.
EditorCommand TerminalEditorFrom(const QString& visual, const QString& editor);
EditorCommand TerminalEditorFromEnvironment();

}  // namespace platform::qt
