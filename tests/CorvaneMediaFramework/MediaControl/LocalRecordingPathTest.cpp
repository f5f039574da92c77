// File names of local recordings built from a device's name: whatever the
// device calls itself, the file lies directly in the chosen folder.

#include <MediaControl/LocalRecordingPath.h>

#include <gtest/gtest.h>

using Corvane::Media::LocalRecordingPath;

TEST(LocalRecordingPath, DeviceNamesBecomeSafeFileNames)
{
    struct Case {
        QString device;
        QString expected;
    } const cases[] = {
        {QStringLiteral("Lobby"), QStringLiteral("clip(Lobby).mkv")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("clip(_.__._etc_passwd).mkv")},
        {QStringLiteral(".."), QStringLiteral("clip(_.).mkv")},
        {QStringLiteral("a\\b:c\x01" "d\ne\x7f"), QStringLiteral("clip(a_b_c_d_e_).mkv")},
        {QString(), QStringLiteral("clip(_).mkv")},
        {QString(300, QLatin1Char('x')), QStringLiteral("clip(") + QString(64, QLatin1Char('x')) + QStringLiteral(").mkv")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalRecordingPath::FileName(QStringLiteral("clip"), c.device, QStringLiteral("mkv")), c.expected)
            << c.device.toStdString();
    EXPECT_LE(LocalRecordingPath::FileName(QString(500, QLatin1Char('b')), QStringLiteral("d"), QStringLiteral("mkv"))
                  .size(),
              LocalRecordingPath::kMaxFileNameLength + 8);
}

TEST(LocalRecordingPath, ResolvesOnlyInsideTheFolder)
{
    EXPECT_EQ(LocalRecordingPath::Resolve(QStringLiteral("/rec"), QStringLiteral("clip(Lobby).mkv")),
              QStringLiteral("/rec/clip(Lobby).mkv"));
    EXPECT_EQ(LocalRecordingPath::Resolve(QStringLiteral("/rec/"), QStringLiteral("a.mkv")),
              QStringLiteral("/rec/a.mkv"));
    for (const char* bad : {"../a.mkv", "sub/a.mkv", "..", ".", ""})
        EXPECT_TRUE(LocalRecordingPath::Resolve(QStringLiteral("/rec"), QString::fromLatin1(bad)).isEmpty()) << bad;
    EXPECT_TRUE(LocalRecordingPath::Resolve(QString(), QStringLiteral("a.mkv")).isEmpty());
}
