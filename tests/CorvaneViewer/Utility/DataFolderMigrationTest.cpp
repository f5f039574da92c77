#include "DataFolderMigration.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Corvane::Viewer;

namespace {

void writeFile(const QString& path, const QByteArray& content = "data")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DataFolderMigrationTest, MovesDatabasesSettingsAndLogsThenRemovesTheOldFolder)
{
    QTemporaryDir root;
    const QString old = root.path() + QStringLiteral("/user/CorvaneViewer");
    const QString current = root.path() + QStringLiteral("/public/Documents/CorvaneViewer");
    writeFile(old + QStringLiteral("/management.sqlite"), "m");
    writeFile(old + QStringLiteral("/log.sqlite"), "l");
    writeFile(old + QStringLiteral("/viewer_settings.ini"), "s");
    writeFile(old + QStringLiteral("/logs/app.log"), "a");

    EXPECT_TRUE(copyDataFolder(old, current));

    EXPECT_EQ(readFile(current + QStringLiteral("/management.sqlite")), QByteArray("m"));
    EXPECT_EQ(readFile(current + QStringLiteral("/log.sqlite")), QByteArray("l"));
    EXPECT_EQ(readFile(current + QStringLiteral("/viewer_settings.ini")), QByteArray("s"));
    EXPECT_EQ(readFile(current + QStringLiteral("/logs/app.log")), QByteArray("a"));
    EXPECT_FALSE(QFileInfo::exists(old));
}

TEST(DataFolderMigrationTest, NothingHappensWithoutMarkerOrWhenTheCurrentFolderHasOne)
{
    struct Case
    {
        const char* name;
        bool oldMarker;
        bool currentMarker;
    };
    const Case cases[] = {
        {"both hold management.sqlite", true, true},
        {"old folder without management.sqlite", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString old = root.path() + QStringLiteral("/old");
        const QString current = root.path() + QStringLiteral("/current");
        writeFile(old + QStringLiteral("/viewer_settings.ini"), "old");
        if (c.oldMarker)
            writeFile(old + QStringLiteral("/management.sqlite"), "old");
        if (c.currentMarker)
            writeFile(current + QStringLiteral("/management.sqlite"), "current");

        EXPECT_FALSE(copyDataFolder(old, current));

        EXPECT_TRUE(QFileInfo::exists(old + QStringLiteral("/viewer_settings.ini")));
        EXPECT_FALSE(QFileInfo::exists(current + QStringLiteral("/viewer_settings.ini")));
        if (c.currentMarker) {
            EXPECT_EQ(readFile(current + QStringLiteral("/management.sqlite")), QByteArray("current"));
        }
    }
}

// What the copy does not cover stays where it is, with the old folder.
TEST(DataFolderMigrationTest, OldFolderStaysWhenSomethingWasNotCopied)
{
    struct Case
    {
        const char* name;
        const char* extraFile;     // relative to the old folder
        const char* existingTarget; // relative to the current folder
    };
    const Case cases[] = {
        {"another sub-folder", "/exports/clip.kvx", nullptr},
        {"a sub-folder of logs", "/logs/old/app.1.log", nullptr},
        {"a target that exists already", nullptr, "/viewer_settings.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString old = root.path() + QStringLiteral("/old");
        const QString current = root.path() + QStringLiteral("/current");
        writeFile(old + QStringLiteral("/management.sqlite"), "m");
        writeFile(old + QStringLiteral("/viewer_settings.ini"), "old settings");
        if (c.extraFile)
            writeFile(old + QLatin1String(c.extraFile), "keep");
        if (c.existingTarget)
            writeFile(current + QLatin1String(c.existingTarget), "current settings");

        EXPECT_FALSE(copyDataFolder(old, current));

        EXPECT_EQ(readFile(current + QStringLiteral("/management.sqlite")), QByteArray("m"));
        EXPECT_TRUE(QFileInfo::exists(old + QStringLiteral("/management.sqlite")));
        if (c.extraFile) {
            EXPECT_EQ(readFile(old + QLatin1String(c.extraFile)), QByteArray("keep"));
        }
        if (c.existingTarget) {
            EXPECT_EQ(readFile(current + QLatin1String(c.existingTarget)), QByteArray("current settings"));
            EXPECT_EQ(readFile(old + QStringLiteral("/viewer_settings.ini")), QByteArray("old settings"));
        }
    }
}

TEST(DataFolderMigrationTest, FormerOrganisationFolderMovesIntoTheCurrentOne)
{
    QTemporaryDir root;
    const QString publicFolder = root.path() + QStringLiteral("/Taldor Radovo");
    const QString current = publicFolder + QStringLiteral("/Documents/CorvaneTests");
    const QString former = root.path() + QStringLiteral("/Taldor Quorvin/Documents/CorvaneTests");
    writeFile(former + QStringLiteral("/management.sqlite"), "m");
    writeFile(former + QStringLiteral("/logs/app.log"), "a");
    const QByteArray saved = qgetenv("public");
    qputenv("public", publicFolder.toUtf8());

    checkTaldorRadovoPathChanged();

    qputenv("public", saved);
    EXPECT_EQ(readFile(current + QStringLiteral("/management.sqlite")), QByteArray("m"));
    EXPECT_EQ(readFile(current + QStringLiteral("/logs/app.log")), QByteArray("a"));
    EXPECT_FALSE(QFileInfo::exists(former));
}
