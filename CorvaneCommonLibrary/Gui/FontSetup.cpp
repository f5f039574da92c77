/*
 * Maps a language number to a list of font files and one family name, then loads the files into
 * the application font database and makes that family the application font. setupFontFamily does
 * the loading and takes its data from fontSetFor. The default set uses ":/font/" resource paths,
 * so initFontResources has to run before it is loaded; the Korean and Japanese sets are read from
 * the CORVANE_NOTO_CJK_DIR folder instead.
 */
#include "FontSetup.h"

#include "Log.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include <string>

using Corvane::LogTag::Service;

// Q_INIT_RESOURCE must run outside any namespace.
static void initCorvaneFontResources()
{
    Q_INIT_RESOURCE(corvane_fonts);
}

namespace Corvane {

namespace {

constexpr int Korean = 0;
constexpr int Chinese = 3;
constexpr int Japanese = 14;
constexpr int Taiwanese = 22;

QString cjkFile(const char* name)
{
    // The macro must expand to a string literal, because it is joined with "/" at compile time.
    return QStringLiteral(CORVANE_NOTO_CJK_DIR "/") + QLatin1String(name);
}

} // namespace

void initFontResources()
{
    initCorvaneFontResources();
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
    // A number without a case of its own, negatives included, gets the Latin set.
    default:
        return {{QStringLiteral(":/font/NotoSans-Regular.ttf"), QStringLiteral(":/font/NotoSans-Italic.ttf"),
                 QStringLiteral(":/font/NotoSans-Bold.ttf"), QStringLiteral(":/font/NotoSans-BoldItalic.ttf")},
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
        // addApplicationFont gives -1 on failure; files added earlier in the loop stay registered.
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

} // namespace Corvane
