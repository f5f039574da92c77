#include "LanguageResources.h"
#include "LanguageSetup.h"

#include "Locale/LanguageManager.h"
#include "Locale/LanguageTable.h"
#include "Settings/QLocalSettings.h"
#include "Utility/VersionManager.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryDir>

using namespace Corvane::Viewer;

namespace {

class LanguageSetupTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        initLanguageResources();
        initUtilityResources();
    }
};

} // namespace

// A first run takes the language from the system locale.
TEST_F(LanguageSetupTest, FirstRunFollowsTheSystemLocale)
{
    struct Case
    {
        const char* locale;
        const char* language;
        const char* catalogue;
    };
    const Case cases[] = {
        {"en_AU", "English-USA", ":/CorvaneLanguage/lang_en.qm"},
        {"en_GB", "English-UK", ":/CorvaneLanguage/lang_en.qm"},
        {"zh_TW", "Taiwanese", ":/CorvaneLanguage/lang_zh-tw.qm"},
        {"zh_CN", "Chinese", ":/CorvaneLanguage/lang_zh-cn.qm"},
        {"sv_SE", "English-USA", ":/CorvaneLanguage/lang_en.qm"},
        {"fi_FI", "Finnish", ":/CorvaneLanguage/lang_sv-fi.qm"},
        {"nb_NO", "Norwegian", ":/CorvaneLanguage/lang_nb.qm"},
        {"ko_KR", "Korean", ":/CorvaneLanguage/lang_ko.qm"},
    };
    QTemporaryDir emptyDataFolder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const QString name = chooseStartupLanguage(nullptr, emptyDataFolder.path(), QLocale(QLatin1String(c.locale)));
        EXPECT_EQ(name, QLatin1String(c.language));
        const int value = Corvane::LanguageManager::getInstance()->language();
        EXPECT_EQ(Corvane::LanguageTable::TranslationFile(value), QLatin1String(c.catalogue));
        // Every catalogue is compiled into the language module.
        EXPECT_TRUE(QFile::exists(QLatin1String(c.catalogue)));
    }
}

// Every language of the table has its catalogue, and an untranslated text
// falls back to its source.
TEST_F(LanguageSetupTest, EveryLanguageHasACatalogue)
{
    for (int value = 0; value < Corvane::LanguageTable::Count; ++value) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(QFile::exists(Corvane::LanguageTable::TranslationFile(value)));
    }
    Corvane::LanguageManager::getInstance()->setLanguage(8);
    EXPECT_EQ(QCoreApplication::translate("CorvaneLinguist", "Exit program"), QStringLiteral("Exit program"));
}

// A language whose catalogue lacks a text shows the English catalogue's
// words for it, never the key; a text it has keeps its own.
TEST_F(LanguageSetupTest, EveryLanguageShowsEnglishWhereItHasNoText)
{
    Corvane::LanguageManager* languages = Corvane::LanguageManager::getInstance();
    for (int value = 0; value < Corvane::LanguageTable::Count; ++value) {
        SCOPED_TRACE(Corvane::LanguageTable::Row(value)->name);
        languages->setLanguage(value);
        EXPECT_EQ(QCoreApplication::translate("CorvaneLinguist", "moveTo"), QStringLiteral("Move to"));
        EXPECT_EQ(QCoreApplication::translate("CorvaneLinguist", "Passwords didn't matched."),
                  QStringLiteral("The passwords do not match."));
        EXPECT_EQ(QCoreApplication::translate("CorvaneLinguist", "AlarmInput"), QStringLiteral("Alarm input"));
    }
    languages->setLanguage(Corvane::LanguageTable::EnglishUsa);
}

// With a settings file the saved name wins over the system locale, and the
// settings then hold the name the manager knows.
TEST_F(LanguageSetupTest, SavedLanguageWinsAndIsNormalised)
{
    struct Case
    {
        const char* saved;
        const char* language;
        int isKorean;
    };
    const Case cases[] = {
        {"English", "English-USA", 0},
        {"Nowhere", "English-USA", 0},
        {"Korean", "Korean", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        QTemporaryDir dataFolder;
        const QString path = dataFolder.path() + QStringLiteral("/viewer_settings.ini");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Main]\nLanguage=") + c.saved + "\n");
        file.close();
        Corvane::VersionManager::Instance()->setIsKorean(0);
        Corvane::QLocalSettings settings(path);
        settings.loadSetting();

        const QString name = chooseStartupLanguage(&settings, dataFolder.path(), QLocale(QStringLiteral("ja_JP")));

        EXPECT_EQ(name, QLatin1String(c.language));
        EXPECT_EQ(settings.language(), QLatin1String(c.language));
        EXPECT_EQ(Corvane::VersionManager::Instance()->isKorean(), c.isKorean);
    }
}

TEST_F(LanguageSetupTest, FontSetsFollowTheLanguage)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const QString systemFamily = QGuiApplication::font().family();

    // Chinese and Taiwanese keep the system font.
    setupFontFamily(*app, 22);
    EXPECT_EQ(QGuiApplication::font().family(), systemFamily);
    setupFontFamily(*app, 3);
    EXPECT_EQ(QGuiApplication::font().family(), systemFamily);

    setupFontFamily(*app, 1);
    EXPECT_EQ(QGuiApplication::font().family(), QStringLiteral("Noto Sans"));
    EXPECT_EQ(fontSetFor(10).files.size(), 4);

    setupFontFamily(*app, 0);
    EXPECT_EQ(QGuiApplication::font().family(), QStringLiteral("Noto Sans CJK KR"));
    EXPECT_TRUE(QFontDatabase().families().contains(QStringLiteral("Noto Sans CJK KR")));

    setupFontFamily(*app, 14);
    EXPECT_EQ(QGuiApplication::font().family(), QStringLiteral("Noto Sans CJK JP"));
}
