#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QGuiApplication;

namespace Corvane {
class QLocalSettings;
}

namespace Corvane::Viewer {

// The fonts of a language: files added to the application font database in
// order, and the family then made the application font. Chinese and
// Taiwanese have none (the system font stays).
struct FontSet
{
    QStringList files;
    QString family;
};

// The set of a Language value; empty for Chinese (3) and Taiwanese (22).
// Latin fonts come from the program's resources, the Korean and Japanese
// sets from the CJK collections of fonts-noto-cjk (the families inside the
// collection are "Noto Sans CJK KR" and "Noto Sans CJK JP").
FontSet fontSetFor(int language);

// Registers the language's font set and makes its family the application
// font; a file that cannot be added stops it with the font unchanged.
void setupFontFamily(QGuiApplication& application, int language);

// Start-up's language choice: the saved name when the data folder holds
// "viewer_settings.ini", else the one of `systemLocale`; then the locale
// manager, the settings' in-memory name and the Korean edition flag follow.
// Returns the chosen name. `settings` may be null.
QString chooseStartupLanguage(QLocalSettings* settings, const QString& dataFolder,
                              const QLocale& systemLocale = QLocale::system());

// Makes the resources of this library (the Latin fonts) available; called by
// the program and the tests before the fonts are set up.
void initUtilityResources();

} // namespace Corvane::Viewer
