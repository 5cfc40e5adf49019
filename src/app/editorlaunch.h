// The editor button: opens a text file of the folder of export and import
// files in an editor, trying in turn
//   1. the user's graphical editor ($VISUAL or $EDITOR when it is one),
//   2. the desktop's handler for the file,
//   3. a terminal emulator running the user's terminal editor ($VISUAL or
//      $EDITOR, else the system's "editor").
// Programs are started directly, never through a shell. The file is the
// folder's newest export or import file, or a new empty "ny.txt" when the
// folder has none.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/desktopshell.h"

namespace frame {

struct EditorChoice {
    std::optional<platform::qt::EditorCommand> graphical;
    std::optional<platform::qt::EditorCommand> terminal;
};

// A terminal emulator and the option after which it takes the program to run.
struct TerminalEmulator {
    QString program;
    QStringList runOption;
};
const std::vector<TerminalEmulator>& TerminalEmulators();

// The reason for a start code below 32, in the program's words (Windows-1252).
std::string StartFailureReason(int code);

// The file the editor opens in folder (created, with the folder, when there
// is none); empty when the folder cannot be made.
QString TextFileToEdit(const QString& folder);

// Empty when an editor was started; otherwise the message for the history
// line (Windows-1252).
std::string StartTextEditor(platform::qt::DesktopShell& shell, const EditorChoice& editors, const QString& file,
                            const QString& workFolder);

}  // namespace frame
