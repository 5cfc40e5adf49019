// Qt's own texts in Swedish: the file dialogs, message-box buttons, the
// context menus of text fields. Qt's Swedish catalogue (Debian package
// qt6-translations-l10n) is loaded; the texts it lacks (the standard buttons
// of message boxes and button boxes, a few labels of the file dialog) come
// from the program's own table.
#pragma once

#include <QString>
#include <QTranslator>

class QCoreApplication;

namespace platform::qt {

// The program's own Swedish for the texts the catalogue lacks; empty for
// any other text.
QString SwedishFallbackText(const char* context, const char* sourceText);

class SwedishFallbackTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
};

// Installs both translators on the application while it lives. The
// catalogue, when it is there, is asked first.
class SwedishTexts {
public:
    SwedishTexts();
    ~SwedishTexts();
    SwedishTexts(const SwedishTexts&) = delete;
    SwedishTexts& operator=(const SwedishTexts&) = delete;
    bool catalogueLoaded() const { return catalogueLoaded_; }

private:
    SwedishFallbackTranslator fallback_;
    QTranslator catalogue_;
    bool catalogueLoaded_ = false;
};

}  // namespace platform::qt
