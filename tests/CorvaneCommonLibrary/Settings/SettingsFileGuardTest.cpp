/*
 * Checks how SettingsFileGuard scans the raw text of an INI file for serialised Qt values.
 * problem() takes the text and returns an empty string if it passes, or else a sentence naming the
 * key and the stored type; fileProblem() does the same for a path and also applies a size limit.
 * The first test gives the same text to the guard and to QSettings, so that the two cannot drift
 * apart in how they decode it. The others cover which types pass, a file the viewer wrote itself,
 * and the limits.
 */
#include "Settings/SettingsFileGuard.h"

#include "Settings/QLocalSettings.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QMetaType>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

using Corvane::SettingsFileGuard;

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Lets exactly one user type through, the nested list used for window state. The types are
// registered first so that Qt knows them before a test reads or writes such a value.
SettingsFileGuard ViewerGuard()
{
    Corvane::QLocalSettings::registerSettingsTypes();
    return SettingsFileGuard({QByteArrayLiteral("QList<QStringList>")});
}

} // namespace

// Qt turns any value that decodes to "@Variant(...)" into a value of the
// type its bytes name, however the text is escaped. The guard decodes the
// way Qt does; each row is checked against Qt itself with a harmless type
// (an int, type 2), which Qt must then read as exactly that.
TEST(SettingsFileGuard, FindsEveryEncodingOfAStoredValueAsQtReadsIt)
{
    const struct
    {
        const char* name;
        QByteArray text;
        // Used both in the expected message and to ask QSettings for the value. An entry above any
        // section has no group prefix, so it is plain x.
        const char* key;
    } cases[] = {
        {"plain", "[Main]\nx=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n", "Main/x"},
        {"hex escaped @", "[Main]\nx=\\x40Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n", "Main/x"},
        {"octal escaped @", "[Main]\nx=\\100Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n", "Main/x"},
        {"quoted", "[Main]\nx=  \"@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\"  \n", "Main/x"},
        {"trailing blanks", "[Main]\nx=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)   \t\n", "Main/x"},
        {"item of a list", "[Main]\nx=a, @Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n", "Main/x"},
        {"quotes spanning lines", "[Main]\nx=\"a\n;b\", @Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n", "Main/x"},
        {"backslash line break", "[Main]\nx=@Var\\\niant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n", "Main/x"},
        {"after a byte order mark", "\xef\xbb\xbf[Main]\nx=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n", "Main/x"},
        {"date-time form", "[Main]\nx=@DateTime(\\0\\0\\0\\x2\\0\\0\\0\\0\\x5)\n", "Main/x"},
        {"general group", "x=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n", "x"},
        {"long hex escape keeps its low bits", "[Main]\nx=@Variant(\\0\\0\\0\\x10002\\0\\0\\0\\x5)\n", "Main/x"},
    };
    const SettingsFileGuard guard = ViewerGuard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row must report type 2, including the long hex escape: 0x10002 without its top bit
        // is 2.
        EXPECT_EQ(guard.problem(c.text),
                  QStringLiteral("the value of %1 is stored as type 2").arg(QLatin1String(c.key)));
        // A new folder for each row keeps QSettings from answering with what it read for the row
        // before.
        CorvaneTest::TempDir dir;
        const std::string path = dir.file("probe.ini");
        CorvaneTest::WriteFile(path, c.text.toStdString());
        QSettings settings(Q(path), QSettings::IniFormat);
        const QVariant value = settings.value(QLatin1String(c.key));
        // In the rows with a comma Qt returns a list whose last item is the stored value; in the
        // others the value comes back directly.
        const QVariant item = value.userType() == QMetaType::QVariantList ? value.toList().last() : value;
        // The type is checked as well as the number, because the plain text 5 would also convert
        // to 5.
        EXPECT_EQ(item.userType(), QMetaType::Int);
        EXPECT_EQ(item.toInt(), 5);
    }
}

// What Qt reads as text, refuses by itself, or reads with the viewer's own
// list reader passes; any other stored type is named.
TEST(SettingsFileGuard, OnlyTheStoredTypesPass)
{
    const struct
    {
        const char* name;
        // Built-in types are reported by number, which can be seen in the bytes: G is character 71
        // and \v is character 11. User types are reported by their registered name, in quotes.
        QByteArray text;
        const char* problem; // empty: safe to read
    } cases[] = {
        {"no stored values", "[Main]\nLanguage=German\nEvents=a, b\n\n; comment\n", ""},
        {"the viewer's own lists",
         "[Layout]\nadmin=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x13QList<QStringList>\\0\\0\\0\\0\\x1\\0\\0\\0\\x1\\0\\0\\0\\x2\\0\\x61)\n",
         ""},
        {"a user type Qt does not know", "[Event]\nx=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5junk\\0\\0\\0\\0\\x1)\n", ""},
        {"cut off before its type", "[Main]\nx=@Variant(\\0\\0)\n", ""},
        {"no closing parenthesis", "[Main]\nx=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff\n", ""},
        {"escaped @", "[Main]\nx=@@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n", ""},
        {"in a comment", "[Main]\n;x=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n", ""},
        {"in a key", "[Main]\n@Variant(\\0\\0\\0G)=1\n", ""},
        {"a polygon", "[Login]\nID=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n", "the value of Login/ID is stored as type 71"},
        {"a string list", "[Main]\nUseController=@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\n",
         "the value of Main/UseController is stored as type 11"},
        {"a string list by its registered name",
         "[Layout]\nadmin=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\fqStringList\\0\\x7f\\xff\\xff\\xff)\n",
         "the value of Layout/admin is stored as type \"qStringList\""},
        {"a user type of Qt 5's number", "[Layout]\nadmin=@Variant(\\0\\0\\x4\\0\\0\\0\\0\\aQPoint\\0\\0\\0\\0\\x1)\n",
         "the value of Layout/admin is stored as type \"QPoint\""},
        {"a polygon in the date-time form", "[Main]\nx=@DateTime(\\0\\0\\0G\\0\\x7f\\xff\\xff\\xff)\n",
         "the value of Main/x is stored as type 71"},
    };
    const SettingsFileGuard guard = ViewerGuard();
    for (const auto& c : cases)
        EXPECT_EQ(guard.problem(c.text), QLatin1String(c.problem)) << c.name;
    // The player stores no serialised value at all.
    EXPECT_EQ(SettingsFileGuard().problem(cases[1].text),
              QStringLiteral("the value of Layout/admin is stored as type \"QList<QStringList>\""));
}

// What the viewer writes itself always passes.
TEST(SettingsFileGuard, TheViewersOwnFilePasses)
{
    const SettingsFileGuard guard = ViewerGuard();
    CorvaneTest::TempDir dir;
    const QString path = Q(dir.file("viewer_settings.ini"));
    Corvane::QLocalSettings settings(path);
    // Written by the viewer's own methods, with a comma, a backslash, a quote and an empty inner
    // list, so the guard meets the escapes Qt really produces.
    settings.saveWindowLayout(QStringLiteral("admin"), {{"a", "b,c"}, {}, {QString::fromUtf8("\xc3\xa9\\\"")}});
    settings.saveWindowPanelFlipList(QStringLiteral("op"), {{"1"}});
    settings.saveShortcutUse({1, 2, 3});
    settings.setLicenseAgreed();
    {
        QSettings direct(path, QSettings::IniFormat);
        // A plain string that only looks like a stored value. QSettings doubles a leading @ when
        // it writes text, so Qt reads this back as text and the guard must let it pass.
        direct.setValue(QStringLiteral("Login/ID"), QStringLiteral("@Variant(\0\0\0G)"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The marker has to be in the text, or the two checks below would say nothing about how the
    // guard judges it.
    EXPECT_TRUE(text.contains("@Variant(")) << text.constData();
    EXPECT_EQ(guard.problem(text), QString());
    EXPECT_EQ(guard.fileProblem(path), QString());
}

TEST(SettingsFileGuard, AFileLargerThanAnySettingsFileIsNamedAsSuch)
{
    CorvaneTest::TempDir dir;
    const std::string path = dir.file("big.ini");
    // The 9 characters before the filler push the file just past the limit. The content is
    // ordinary text, so size is the only thing to report.
    CorvaneTest::WriteFile(path, "[Main]\nx=" + std::string(SettingsFileGuard::MaxFileSize, 'a'));
    EXPECT_EQ(SettingsFileGuard().fileProblem(Q(path)), QStringLiteral("it is larger than 16 MiB"));
    // A missing file is no problem: it is what a first start looks like.
    EXPECT_EQ(SettingsFileGuard().fileProblem(Q(dir.file("missing.ini"))), QString());
}
