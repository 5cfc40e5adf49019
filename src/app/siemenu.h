// The menu items of the accountants' exchange files in the "konton" menu:
// "exportera SIE" beside the plan export and "importera SIE". The work and
// its rules are bf::ExportSie and bf::ImportSie (the command line's
// `sie export` and `sie import` run the same); here the user only chooses
// the file. Both report in the message line and show their progress in the
// progress window; the import asks before it creates the new base.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace frame {

// Asks for a file name: save true shows the save dialog "Spara fil som...",
// false the open dialog "Välj filnamn"; both start in folder. Returns the
// chosen name, empty when the user cancelled.
using SieFileChooser = std::function<std::string(QWidget* owner, bool save, const std::string& folder)>;

// Replaces the Qt file dialogs (tests); an empty function restores them.
void SetSieFileChooser(SieFileChooser chooser);

// Exports the open base to the chosen file (".se" is added when the name
// has no extension). The chosen folder becomes the export folder.
void ExportSieFile(QWidget* owner);
// Imports the chosen file into a new base.
void ImportSieFile(QWidget* owner);

}  // namespace frame
