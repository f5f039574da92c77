/*
 * Covers the decisions the player takes at start-up: which media folder to open, which settings
 * hold, how the build date reads and whether the scene is drawn in software. Apart from the
 * settings, these are tested as plain functions of their arguments. loadLocalSettings works on a
 * file and two flags: the flags carry the defaults in and the values read out, and keys missing
 * from the file are written back to it.
 */
#include "PlayerStartup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

using namespace Corvane::Player;

// The key must match in exact case, so "FilePath=" is ignored; of two folders the later wins,
// giving "C:/b". The text after "=" is taken whole, with its blanks and "#", and an empty one
// equals no folder.
TEST(PlayerStartupTest, MediaFolderIsTheLastFilepathArgument)
{
    const struct
    {
        QStringList arguments;
        const char* folder;
    } cases[] = {
        {{"CorvanePlayer"}, ""},
        {{"CorvanePlayer", "filepath=C:/a", "filepath=C:/b"}, "C:/b"},
        {{"CorvanePlayer", "FilePath=C:/a"}, ""},
        {{"CorvanePlayer", "filepath="}, ""},
        {{"CorvanePlayer", "filepath=/tmp/a b#c", "--disable-flog"}, "/tmp/a b#c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mediaFolderFromArguments(c.arguments), QString::fromUtf8(c.folder)) << c.arguments.join(' ').toStdString();
}

TEST(PlayerStartupTest, SettingsFileIsReadAndMissingKeysAreWritten)
{
    struct Case
    {
        const char* name;
        std::optional<QByteArray> content; // none: no file
        bool openGLES;
        // An empty text, "0" and "false" in either case read as false, while other text, even
        // "no", reads as true. An absent key keeps the default true, unlike a bare
        // "DpiPassThrough=", which gives false.
        bool dpiPassThrough;
        // False where the row makes no claim about the file's keys afterwards.
        bool keysWritten = true;
    };
    const Case cases[] = {
        {"no file", std::nullopt, false, true},
        {"only OpenGL ES", QByteArray("[Main]\nUseOpenGLES=true\n"), true, true},
        {"false texts", QByteArray("[Main]\nUseOpenGLES=FALSE\nDpiPassThrough=0\n"), false, false},
        {"empty value", QByteArray("[Main]\nUseOpenGLES=1\nDpiPassThrough=\n"), true, false},
        {"other text is true", QByteArray("[Main]\nUseOpenGLES=yes\nDpiPassThrough=no\n"), true, true},
        // Whether Qt's reader takes such a file or refuses it, start-up goes on
        // with the defaults.
        {"not an INI file", QByteArray("\x00\xff garbage [[[ =\n= =", 18), false, true, false},
        // A serialised polygon whose point count Qt's reader trusts crashed
        // every start: the file is kept aside and a new one holds the
        // defaults.
        {"a serialised polygon", QByteArray("[Main]\nUseOpenGLES=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n"),
         false, true, true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // The data folder does not exist yet on a first start.
        const QString path = dir.filePath(QStringLiteral("data/player_settings.ini"));
        if (c.content) {
            // Without content the folder is not made either, so the keys can be stored only if it
            // gets created on the way.
            ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("data"))));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.content);
        }
        // These starting values are the defaults: in the "only OpenGL ES" row the DPI flag stays
        // true because the file lacks that key.
        bool openGLES = false;
        bool dpiPassThrough = true;
        loadLocalSettings(path, openGLES, dpiPassThrough);
        EXPECT_EQ(openGLES, c.openGLES) << c.name;
        EXPECT_EQ(dpiPassThrough, c.dpiPassThrough) << c.name;
        const bool keptAside = c.content && c.content->contains("@Variant");
        EXPECT_EQ(QFile::exists(path + QStringLiteral(".damaged")), keptAside) << c.name;
        if (keptAside) {
            QFile kept(path + QStringLiteral(".damaged"));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), *c.content) << "kept byte for byte";
        }
        if (!c.keysWritten)
            continue;
        QSettings stored(path, QSettings::IniFormat);
        EXPECT_TRUE(stored.contains(QStringLiteral("Main/UseOpenGLES"))) << c.name;
        EXPECT_TRUE(stored.contains(QStringLiteral("Main/DpiPassThrough"))) << c.name;
    }
}

TEST(PlayerStartupTest, BuildDateHasSingleBlanks)
{
    // The compiler's __DATE__ pads days below 10 with a blank, hence the two blanks before the 7
    // in the next line.
    EXPECT_EQ(buildDateText("Oct 17 2023"), QStringLiteral("Oct 17 2023"));
    EXPECT_EQ(buildDateText("Oct  7 2023"), QStringLiteral("Oct 7 2023"));
}

// The software renderer only where OpenGL would be a software rasteriser
// and nobody asked for another renderer.
TEST(PlayerStartupTest, SoftwareSceneOnlyWithoutAGraphicsDeviceOrAChoice)
{
    const struct
    {
        bool useOpenGLES;
        bool rendererChosen;
        bool graphicsDevice;
        bool software;
    } cases[] = {
        {false, false, false, true},
        {false, false, true, false},
        {true, false, false, false}, // "UseOpenGLES": OpenGL ES as asked
        {false, true, false, false}, // QT_QUICK_BACKEND / QMLSCENE_DEVICE
        {true, true, true, false},
    };
    // True needs all three flags false; a single set flag, as in rows two to four, is enough to
    // rule the software renderer out.
    for (const auto& c : cases)
        EXPECT_EQ(prefersSoftwareScene(c.useOpenGLES, c.rendererChosen, c.graphicsDevice), c.software)
            << c.useOpenGLES << c.rendererChosen << c.graphicsDevice;
}
