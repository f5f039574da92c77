#include "LanguageSetup.h"

#include "Locale/LanguageManager.h"
#include "Locale/QLocaleManager.h"
#include "Log.h"
#include "Settings/QLocalSettings.h"
#include "Utility/VersionManager.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

using Corvane::LogTag::Service;

static void initViewerFontResources()
{
    Q_INIT_RESOURCE(viewer_fonts);
}

namespace Corvane::Viewer {

namespace {

constexpr int Korean = 0;
constexpr int Chinese = 3;
constexpr int Japanese = 14;
constexpr int Taiwanese = 22;

QString cjkFile(const char* name)
{
    return QStringLiteral(CORVANE_NOTO_CJK_DIR "/") + QLatin1String(name);
}

} // namespace

void initUtilityResources()
{
    initViewerFontResources();
}

FontSet fontSetFor(int language)
{
    switch (language) {
    case Chinese:
    case Taiwanese:
        return {};
    case Korean:
        return {{cjkFile("NotoSansCJK-Bold.ttc"), cjkFile("NotoSansCJK-Regular.ttc")},
                QStringLiteral("Noto Sans CJK KR")};
    case Japanese:
        return {{cjkFile("NotoSansCJK-Regular.ttc"), cjkFile("NotoSansCJK-Bold.ttc")},
                QStringLiteral("Noto Sans CJK JP")};
    default:
        return {{QStringLiteral(":/Assets/font/Noto_Sans/NotoSans-Regular.ttf"),
                 QStringLiteral(":/Assets/font/Noto_Sans/NotoSans-Italic.ttf"),
                 QStringLiteral(":/Assets/font/Noto_Sans/NotoSans-Bold.ttf"),
                 QStringLiteral(":/Assets/font/Noto_Sans/NotoSans-BoldItalic.ttf")},
                QStringLiteral("Noto Sans")};
    }
}

void setupFontFamily(QGuiApplication& application, int language)
{
    CLOG_DEBUG(Service, "--------setupFontFamily START, language = {}", language);
    const FontSet set = fontSetFor(language);
    if (set.files.isEmpty())
        return;
    for (const QString& path : set.files) {
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            CLOG_INFO(Service, "Cannot add font, path={}", path.toStdString());
            return;
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        CLOG_DEBUG(Service, "Add font into font database, path={}, family={}", path.toStdString(),
                   families.isEmpty() ? std::string() : families.first().toStdString());
    }
    CLOG_DEBUG(Service, ">> Current Font settings:{}", QGuiApplication::font().toString().toStdString());
    const QFont font(set.family);
    application.setFont(font);
    CLOG_DEBUG(Service, ">> New Font settings:{}", font.toString().toStdString());
    CLOG_DEBUG(Service, "--------setupFontFamily END");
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
