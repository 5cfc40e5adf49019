// The file choice of the exchange-file menu items (see siemenu.h).
#include "app/siemenu.h"

#include <filesystem>

#include <QFileDialog>

#include "bookkeeping/sieexport.h"
#include "bookkeeping/sieimport.h"
#include "config/glodefs.h"

namespace frame {

namespace {

// ";;" separates the two filters; the first is the one the dialog starts with.
constexpr const char* SieFilter = "SIE-fil (*.se *.si *.sie);;alla filer (*)";
constexpr const char* SieExtension = ".se";

std::string QtChooser(QWidget* owner, bool save, const std::string& folder) {
    const QString start = QString::fromStdString(folder);
    const QString name = save ? QFileDialog::getSaveFileName(owner, QString::fromUtf8("Spara fil som..."), start,
                                                             QString::fromUtf8(SieFilter))
                              : QFileDialog::getOpenFileName(owner, QString::fromUtf8("Välj filnamn"), start,
                                                             QString::fromUtf8(SieFilter));
    // A cancelled Qt dialog gives an empty name, which becomes the empty string the callers test
    // for.
    return name.toStdString();
}

SieFileChooser& Chooser() {
    // Empty until SetSieFileChooser fills it; an empty std::function tests false, which is how
    // ChooseFile falls back to QtChooser.
    static SieFileChooser chooser;
    return chooser;
}

// Asks for the file in the export folder and remembers the folder chosen.
std::string ChooseFile(QWidget* owner, bool save) {
    const std::string folder = Env().exportDir.str();
    const std::string name = Chooser() ? Chooser()(owner, save, folder) : QtChooser(owner, save, folder);
    if (name.empty()) return name;
    // The folder is taken from the chosen name, not from the folder the dialog started in.
    const std::string chosenFolder = std::filesystem::path(name).parent_path().string();
    // The folder is kept only when it fits exportDir's capacity; a longer one leaves the old
    // folder, but the name is still returned.
    if (chosenFolder.size() <= Env().exportDir.capacity()) Env().exportDir = chosenFolder;
    return name;
}

}  // namespace

void SetSieFileChooser(SieFileChooser chooser) { Chooser() = std::move(chooser); }

void ExportSieFile(QWidget* owner) {
    std::string name = ChooseFile(owner, true);
    if (name.empty()) return;
    // Example: "bok" becomes "bok.se", while "bok.txt" is kept as typed.
    if (!std::filesystem::path(name).has_extension()) name += SieExtension;
    bf::ExportSie(name);
}

void ImportSieFile(QWidget* owner) {
    const std::string name = ChooseFile(owner, false);
    // A cancelled choice does not call the import at all.
    if (!name.empty()) bf::ImportSie(name);
}

}  // namespace frame
