#include "LanguageSetup.h"

#include "Locale/LanguageManager.h"
#include "Locale/QLocaleManager.h"
#include "Log.h"
#include "Settings/QLocalSettings.h"
#include "Utility/VersionManager.h"

#include <QFileInfo>

using Corvane::LogTag::Service;

namespace Corvane::Viewer {

void initUtilityResources()
{
    initFontResources();
}

QString chooseStartupLanguage(QLocalSettings* settings, const QString& dataFolder, const QLocale& systemLocale)
{
    LanguageManager* languages = LanguageManager::getInstance();
    const bool saved = QFileInfo::exists(dataFolder + QStringLiteral("/viewer_settings.ini"));
    if (saved && settings)
        languages->setLanguage(languages->getLanguageEnum(settings->language()));
    else
        languages->selectSystemLanguage(systemLocale);
    const QString name = languages->getCurrentLanguageString();
    QLocaleManager::getInstance()->setLocale(name);
    if (settings) {
        settings->setLanguage(name);
        if (settings->language() == QLatin1String("Korean"))
            VersionManager::Instance()->setIsKorean(1);
    }
    CLOG_INFO(Service, "Set Language to {}", name.toStdString());
    return name;
}

} // namespace Corvane::Viewer
