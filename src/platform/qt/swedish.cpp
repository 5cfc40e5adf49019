// Qt's catalogue of Swedish texts and the program's own table for its gaps.
#include "platform/qt/swedish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <cstring>

namespace platform::qt {

namespace {

// One table entry: a text is replaced only when its translation context and its source text both
// match, byte for byte.
struct Translation {
    const char* context;
    const char* source;
    const char* swedish;  // UTF-8
};

// Standard buttons take their texts from the platform theme; the catalogue
// has none for it. The error box's Abort reads "Avbryt", as its hidden
// Cancel button would.
constexpr Translation kTexts[] = {
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Save", "Spara"},
    {"QPlatformTheme", "Save All", "Spara alla"},
    {"QPlatformTheme", "Open", "Öppna"},
    {"QPlatformTheme", "&Yes", "&Ja"},
    {"QPlatformTheme", "Yes to &All", "Ja till &alla"},
    {"QPlatformTheme", "&No", "&Nej"},
    {"QPlatformTheme", "N&o to All", "N&ej till alla"},
    {"QPlatformTheme", "Abort", "Avbryt"},
    {"QPlatformTheme", "Retry", "Försök igen"},
    {"QPlatformTheme", "Ignore", "Ignorera"},
    {"QPlatformTheme", "Close", "Stäng"},
    {"QPlatformTheme", "Cancel", "Avbryt"},
    {"QPlatformTheme", "Discard", "Släng"},
    {"QPlatformTheme", "Help", "Hjälp"},
    {"QPlatformTheme", "Apply", "Verkställ"},
    {"QPlatformTheme", "Reset", "Återställ"},
    {"QPlatformTheme", "Restore Defaults", "Återställ standardvärden"},
    {"QPlatformTheme", "Don't Save", "Spara inte"},
    {"QPlatformTheme", "Close without Saving", "Stäng utan att spara"},
    {"QFileDialog", "Look in:", "Leta i:"},
    {"QFileDialog", "File &name:", "Fil&namn:"},
    {"QFileDialog", "Files of type:", "Filtyp:"},
    {"QFileDialog", "&Open", "&Öppna"},
    {"QFileDialog", "&Save", "&Spara"},
    {"QFileDialog", "&Choose", "&Välj"},
    {"QFileDialog", "Recent Places", "Senaste platser"},
    {"QFileDialog", "Back", "Tillbaka"},
    {"QFileDialog", "Forward", "Framåt"},
    {"QFileDialog", "Parent Directory", "Överordnad mapp"},
    {"QFileDialog", "Create New Folder", "Skapa ny mapp"},
    {"QFileDialog", "List View", "Listvy"},
    {"QFileDialog", "Detail View", "Detaljerad vy"},
    {"QFileDialog", "Sidebar", "Sidopanel"},
    {"QFileDialog", "Go back", "Gå tillbaka"},
    {"QFileDialog", "Go forward", "Gå framåt"},
    {"QFileDialog", "Go to the parent directory", "Gå till överordnad mapp"},
    {"QFileDialog", "Create a New Folder", "Skapa en ny mapp"},
    {"QFileDialog", "Change to list view mode", "Visa som lista"},
    {"QFileDialog", "Change to detail view mode", "Visa med detaljer"},
    {"QFileDialog", "Directory:", "Mapp:"},
    {"QFileDialog", "Find Directory", "Välj mapp"},
    {"QFileDialog", "All Files (*)", "Alla filer (*)"},
    {"QFileSystemModel", "Computer", "Dator"},
    {"QFileDialog", "Computer", "Dator"},
};

}  // namespace

// A null context or source gives an empty string at once. Otherwise the table is searched in order
// and the first entry matching both strings wins: ("QFileDialog", "Computer") gives "Dator", but
// ("QMessageBox", "OK") gives an empty string because only the context differs. Qt takes an empty
// answer as untranslated and falls back to the source text.
QString SwedishFallbackText(const char* context, const char* sourceText) {
    if (context == nullptr || sourceText == nullptr) return {};
    for (const Translation& t : kTexts)
        if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, sourceText) == 0)
            return QString::fromUtf8(t.swedish);
    return {};
}

// The disambiguation and the plural count are ignored, so every variant of a source text gets the
// same Swedish.
QString SwedishFallbackTranslator::translate(const char* context, const char* sourceText, const char*, int) const {
    return SwedishFallbackText(context, sourceText);
}

// Installing the table first puts it behind the catalogue, so it only answers texts the catalogue
// leaves empty.
SwedishTexts::SwedishTexts() {
    // Translators installed later are asked first.
    QCoreApplication::installTranslator(&fallback_);
    // load() builds a file name from the Swedish locale, "qt" and "_" and looks in Qt's
    // translations folder; if none is found, the catalogue is never installed and only the table
    // translates.
    catalogueLoaded_ = catalogue_.load(QLocale(QLocale::Swedish, QLocale::Sweden), "qt", "_",
                                       QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (catalogueLoaded_) QCoreApplication::installTranslator(&catalogue_);
}

// Both translators are members, so they must leave the application's list here, before the members
// are destroyed; the catalogue is removed only when it was installed.
SwedishTexts::~SwedishTexts() {
    if (catalogueLoaded_) QCoreApplication::removeTranslator(&catalogue_);
    QCoreApplication::removeTranslator(&fallback_);
}

}  // namespace platform::qt
