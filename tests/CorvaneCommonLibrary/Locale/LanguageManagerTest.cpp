/*
 * Checks the fixed table of languages and the manager that works on top of it. A row index ties
 * together the enumeration value, the language name and the translation file, so a shifted row
 * would show up in several tests. The manager tests follow one object through a series of changes,
 * then check how event types and bookmark categories turn into catalogue keys. With no catalogue
 * loaded, those keys come back as the displayed text and can be compared directly.
 */
#include "Define/CorvaneLanguage.h"
#include "Locale/LanguageManager.h"
#include "Locale/LanguageTable.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <QMetaEnum>

using Corvane::LanguageManager;
using Corvane::LanguageTable;

namespace {

TEST(LanguageTable, RowsFollowTheLanguageEnumeration)
{
    const QMetaEnum languages = QMetaEnum::fromType<CorvaneViewerDefine::CorvaneLanguage::Language>();
    // Stops the test on a mismatch, because the loop uses one index for both the table and the
    // enumeration.
    ASSERT_EQ(languages.keyCount(), LanguageTable::Count);
    for (int i = 0; i < LanguageTable::Count; ++i) {
        const QString name = QString::fromLatin1(LanguageTable::Row(i)->name);
        // Enumeration keys cannot hold a hyphen, so "English-USA" is compared as "English_USA".
        // The replacement works on a copy, since the lookup below needs the real name.
        EXPECT_EQ(QString(name).replace('-', '_').toStdString(), languages.valueToKey(i));
        EXPECT_EQ(LanguageTable::IndexOf(name), i);
    }
    // Indexes run from 0 to 23; one step outside on either side gives null instead of a row.
    EXPECT_EQ(LanguageTable::Row(-1), nullptr);
    EXPECT_EQ(LanguageTable::Row(24), nullptr);
    // A lookup needs the whole row name; the first part of "English-USA" is not enough.
    EXPECT_EQ(LanguageTable::IndexOf("English"), -1);
}

TEST(LanguageTable, TranslationFiles)
{
    // Both English rows share one file, and an index outside the table falls back to that same
    // file.
    const std::pair<int, const char*> cases[] = {
        {0, ":/CorvaneLanguage/lang_ko.qm"},    {1, ":/CorvaneLanguage/lang_en.qm"},
        {2, ":/CorvaneLanguage/lang_en.qm"},    {8, ":/CorvaneLanguage/lang_sv-fi.qm"},
        {15, ":/CorvaneLanguage/lang_nb.qm"},   {22, ":/CorvaneLanguage/lang_zh-tw.qm"},
        {-1, ":/CorvaneLanguage/lang_en.qm"},   {24, ":/CorvaneLanguage/lang_en.qm"},
    };
    for (const auto& [index, file] : cases)
        EXPECT_EQ(LanguageTable::TranslationFile(index).toStdString(), file) << index;
}

TEST(LanguageTable, SystemLocaleChoosesTheLanguage)
{
    // The region decides in a few cases: en_GB gives English-UK while en_AU gives English-USA, and
    // zh_TW gives Taiwanese while zh_HK gives Chinese. A locale without a match of its own, such
    // as nn_NO or sv_SE, ends at English-USA.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US", "English-USA"}, {"en_GB", "English-UK"}, {"en_AU", "English-USA"}, {"zh_CN", "Chinese"},
        {"zh_TW", "Taiwanese"},   {"zh_HK", "Chinese"},    {"nb_NO", "Norwegian"},   {"nn_NO", "English-USA"},
        {"pt_BR", "Portuguese"},  {"fi_FI", "Finnish"},    {"sv_SE", "English-USA"}, {"ko_KR", "Korean"},
        {"de_AT", "German"},      {"sr_RS", "Serbian"},    {"ar_EG", "English-USA"}, {"C", "English-USA"},
    };
    for (const auto& [locale, name] : cases)
        EXPECT_EQ(LanguageTable::SystemLanguageName(QLocale(locale)).toStdString(), name) << locale;
}

TEST(LanguageManager, ChangesAreSignalledOnceAndUnknownNamesMeanEnglish)
{
    LanguageManager manager;
    int changes = 0;
    // The lambda runs directly inside the emitting call, so the count is exact without an event
    // loop.
    QObject::connect(&manager, &LanguageManager::languageChanged, [&changes] { ++changes; });
    // Nothing is chosen yet, so the index is -1, while the name already falls back to English-USA.
    EXPECT_EQ(manager.language(), -1);
    EXPECT_EQ(manager.getCurrentLanguageString(), "English-USA");

    // No catalogue is built into the tests: the index changes all the same.
    manager.setLanguage(9);
    EXPECT_EQ(manager.language(), 9);
    EXPECT_EQ(manager.getCurrentLanguageString(), "French");
    manager.setLanguage(9);
    EXPECT_EQ(changes, 1);

    // An unknown name selects index 1 rather than keeping French, so it counts as a change.
    manager.setLanguageString("Klingon");
    EXPECT_EQ(manager.language(), 1);
    manager.selectSystemLanguage(QLocale("en_GB"));
    EXPECT_EQ(manager.language(), 2);
    // Goes through Qt's property system. If "language" were not a writable property, the language
    // would stay at 2 and the next check would fail.
    manager.setProperty("language", 22);
    EXPECT_EQ(manager.getCurrentLanguageString(), "Taiwanese");
    // The four changes are 9, 1, 2 and 22; setting 9 a second time added none.
    EXPECT_EQ(changes, 4);

    EXPECT_EQ(manager.getLanguageEnum("Turkish"), 23);
    EXPECT_EQ(manager.getLanguageEnum(""), 1);
    // An index outside the table gives the fallback name here, where LanguageTable::Row gives
    // null.
    EXPECT_EQ(manager.getLanguageString(99), "English-USA");
}

TEST(LanguageManager, EventTypesBecomeCatalogueKeys)
{
    // The first four types have a text or key of their own. Otherwise "Analysis" turns into
    // "Analytics" in VideoAnalysis and AudioAnalysis, at each place it occurs and with case
    // respected, so "videoanalysis" stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"Normal", "Continuous recording"},
        {"Manual", "Manual recording"},
        {"TamperingDetection", "Tampering"},
        {"FaceRecognition", "Face recognition"},
        {"VideoAnalysis", "VideoAnalytics"},
        {"VideoAnalysis.Passing.VideoAnalysis", "VideoAnalytics.Passing.VideoAnalytics"},
        {"AudioAnalysisScream", "AudioAnalyticsScream"},
        {"videoanalysis", "videoanalysis"},
        {"MotionDetection", "MotionDetection"},
    };
    LanguageManager manager;
    for (const auto& [eventType, key] : cases)
        EXPECT_EQ(manager.convertEventTypeToTranslateKey(eventType).toStdString(), key) << eventType;
    // Without a catalogue the key is its own text.
    EXPECT_EQ(manager.getEventDisplayName("Normal"), "Continuous recording");
    EXPECT_EQ(manager.getEventDisplayName(""), "");
}

} // namespace

TEST(LanguageManager, BookmarkCategoriesBecomeCatalogueKeys)
{
    struct Case
    {
        const char* category;
        const char* subCategory;
        const char* text;
    };
    // The subcategory counts for EVENT, where it goes through the same conversion as an event
    // type: "VideoAnalysis.Passing" gives "VideoAnalytics.Passing". SMART ignores its "x", and a
    // category that is not known is shown unchanged.
    const Case cases[] = {
        {"TIME", "", "BookmarkCategory.Time"},
        {"EVENT", "VideoAnalysis.Passing", "VideoAnalytics.Passing"},
        {"EVENT", "Normal", "Continuous recording"},
        {"SMART", "x", "BookmarkCategory.Smart"},
        {"TEXT", "", "BookmarkCategory.Text"},
        {"AI_PERSON", "", "ObjectDetection.Person"},
        {"AI_FACE", "", "ObjectDetection.Face"},
        {"AI_FACE_RECOGNITION", "", "FaceRecognition"},
        {"AI_VEHICLE", "", "ObjectDetection.Vehicle"},
        {"AI_LICENSEPLATE", "", "ObjectDetection.LicensePlate"},
        {"Custom words", "", "Custom words"},
        {"", "", ""},
    };
    LanguageManager manager;
    // Without a catalogue the key is its own text.
    for (const Case& c : cases)
        EXPECT_EQ(manager.getCategoryDisplayName(c.category, c.subCategory).toStdString(), c.text) << c.category;
}
