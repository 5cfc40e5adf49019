// The file choice of the exchange-file menu items (see siemenu.h).
#include "app/siemenu.h"

#include <filesystem>

#include "bookkeeping/sieexport.h"
#include "bookkeeping/sieimport.h"
#include "config/glodefs.h"
#include "exchange/ixport.h"
#include "ui/ixportdialog.h"

namespace frame {

namespace {

constexpr const char* SieFilter = "*.se;*.si;*.sie";
constexpr const char* SieExtension = ".se";

// The export file's dialogs, as every export and import of the program has.
std::string QtChooser(QWidget* owner, bool save, const std::string& folder) {
    std::string start = folder;
    std::string name;
    const char mode = save ? reports::IxportCreateMode : reports::IxportOpenMode;
    return settings::ChooseIxportFile(owner, mode, SieFilter, SieExtension + 1, start, name) ? name : std::string();
}

SieFileChooser& Chooser() {
    static SieFileChooser chooser;
    return chooser;
}

// Asks for the file in the export folder and remembers the folder chosen.
std::string ChooseFile(QWidget* owner, bool save) {
    const std::string folder = Env().exportDir.str();
    const std::string name = Chooser() ? Chooser()(owner, save, folder) : QtChooser(owner, save, folder);
    if (name.empty()) return name;
    const std::string chosenFolder = std::filesystem::path(name).parent_path().string();
    if (chosenFolder.size() <= Env().exportDir.capacity()) Env().exportDir = chosenFolder;
    return name;
}

}  // namespace

void SetSieFileChooser(SieFileChooser chooser) { Chooser() = std::move(chooser); }

void ExportSieFile(QWidget* owner) {
    std::string name = ChooseFile(owner, true);
    if (name.empty()) return;
    if (!std::filesystem::path(name).has_extension()) name += SieExtension;
    bf::ExportSie(name);
}

void ImportSieFile(QWidget* owner) {
    const std::string name = ChooseFile(owner, false);
    if (!name.empty()) bf::ImportSie(name);
}

}  // namespace frame
