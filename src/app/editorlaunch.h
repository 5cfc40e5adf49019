// The editor button: start the user's graphical text editor in the folder of
// the export and import files, or, when there is none or it cannot be found,
// open that folder with the desktop's handler. A failure gives a message for
// the history line: "winexecfel: " + the reason + the name of the program
// tried last in double quotes.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "platform/qt/desktopshell.h"

namespace frame {

// The desktop's handler as named in the failure message.
constexpr char DesktopHandlerName[] = "xdg-open";

// The reason for a start code below 32 (Windows-1252).
std::string StartFailureReason(int code);

// Empty when something was started; otherwise the failure message
// (Windows-1252). editor: the graphical editor, if the user has one.
std::string StartTextEditor(platform::qt::DesktopShell& shell,
                            const std::optional<platform::qt::EditorCommand>& editor, const QString& textFolder);

}  // namespace frame
