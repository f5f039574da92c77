#pragma once

#include "FontSetup.h"

#include <QLocale>
#include <QString>

namespace Corvane {
class QLocalSettings;
}

namespace Corvane::Viewer {

// The font set-up both programs share (CorvaneCommonGui).
using Corvane::FontSet;
using Corvane::fontSetFor;
using Corvane::setupFontFamily;

// Start-up's language choice: the saved name when the data folder holds
// "viewer_settings.ini", else the one of `systemLocale`; then the locale
// manager, the settings' in-memory name and the Korean edition flag follow.
// Returns the chosen name. `settings` may be null.
QString chooseStartupLanguage(QLocalSettings* settings, const QString& dataFolder,
                              const QLocale& systemLocale = QLocale::system());

// Makes the Latin fonts available; called by the program and the tests
// before the fonts are set up.
void initUtilityResources();

} // namespace Corvane::Viewer
