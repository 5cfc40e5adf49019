// The desktop shell over QDesktopServices and QProcess, and the editor choice.
#include "platform/qt/desktopshell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace platform::qt {

namespace {

// Editors that always run inside a terminal.
const QStringList kTerminalEditors = {
    "vi",   "vim",  "vim.basic", "vim.tiny", "nvim", "view", "nvi",  "elvis", "ex",   "ed",  "red",
    "nano", "rnano", "pico",     "joe",      "jed",  "jmacs", "jstar", "jpico", "mcedit", "micro",
    "ne",   "mg",   "jove",      "kak",      "hx",   "helix", "zile",  "sensible-editor", "editor",
};

// Options with which emacs and its client stay in the terminal.
const QStringList kTerminalOptions = {"-nw", "--no-window-system", "-t", "--tty"};

// Splits with shell-like quoting but never runs a shell. For example, `code --wait "my dir"` gives
// program "code" with arguments {"--wait", "my dir"}. An empty or blank line gives nullopt.
std::optional<EditorCommand> split(const QString& line) {
    const QStringList words = QProcess::splitCommand(line.trimmed());
    if (words.isEmpty()) return std::nullopt;
    return EditorCommand{words.front(), words.mid(1)};
}

class SystemShell final : public DesktopShell {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    // Returns one of the Start* codes rather than a bool. A name without a slash is looked up on
    // PATH. A path is checked folder first, then file, so a missing folder reports
    // StartPathNotFound and a missing file in an existing folder reports StartFileNotFound.
    int startProgram(const QString& program, const QStringList& arguments, const QString& workDir) override {
        QString path;
        if (program.contains('/')) {
            const QFileInfo info(program);
            if (!info.dir().exists()) return StartPathNotFound;
            if (!info.exists()) return StartFileNotFound;
            path = info.absoluteFilePath();
        } else {
            path = QStandardPaths::findExecutable(program);
            if (path.isEmpty()) return StartFileNotFound;
        }
        // A file that is not executable and a failed detached start both report
        // StartBadExecutable; only a successful start returns StartedCode.
        if (!QFileInfo(path).isExecutable()) return StartBadExecutable;
        return QProcess::startDetached(path, arguments, workDir) ? StartedCode : StartBadExecutable;
    }
};

}  // namespace

// A function-local static, so every caller shares the one shell, built on first use.
DesktopShell& systemShell() {
    static SystemShell shell;
    return shell;
}

// Only the file name is compared, so "/usr/bin/vim" matches "vim". Emacs counts as a terminal
// editor only with one of the terminal options: "emacs -nw" is a terminal editor, plain "emacs" is
// not.
bool IsTerminalEditor(const EditorCommand& command) {
    const QString name = QFileInfo(command.program).fileName();
    if (kTerminalEditors.contains(name)) return true;
    if (name == "emacs" || name == "emacsclient") {
        return std::any_of(command.arguments.begin(), command.arguments.end(),
                           [](const QString& a) { return kTerminalOptions.contains(a); });
    }
    return false;
}

std::optional<EditorCommand> GraphicalEditorFrom(const QString& visual, const QString& editor) {
    // VISUAL is tried before EDITOR, and a line naming a terminal editor is skipped. So VISUAL=vim
    // with EDITOR=gedit yields gedit, and a blank VISUAL falls through to EDITOR.
    for (const QString& line : {visual, editor}) {
        const auto command = split(line);
        if (command && !IsTerminalEditor(*command)) return command;
    }
    return std::nullopt;
}

std::optional<EditorCommand> GraphicalEditorFromEnvironment() {
    return GraphicalEditorFrom(qEnvironmentVariable("VISUAL"), qEnvironmentVariable("EDITOR"));
}

// The mirror of GraphicalEditorFrom: VISUAL=gedit with EDITOR=nano yields nano. When neither names
// a terminal editor, the bare command "editor" with no arguments is returned.
EditorCommand TerminalEditorFrom(const QString& visual, const QString& editor) {
    for (const QString& line : {visual, editor}) {
        const auto command = split(line);
        if (command && IsTerminalEditor(*command)) return *command;
    }
    return EditorCommand{"editor", {}};
}

EditorCommand TerminalEditorFromEnvironment() {
    return TerminalEditorFrom(qEnvironmentVariable("VISUAL"), qEnvironmentVariable("EDITOR"));
}

}  // namespace platform::qt
