// A camera's tile in the real program, with its own buttons: a snapshot and
// a local recording of the live stream land in the local recording folder
// and are listed under Local Files; the picture is the camera's, at its
// size, and the recording holds its video.

#include "DevicePeers.h"
#include "ResourcePanel.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Lantern#Quay27";
constexpr int kLocalFile = 18; // CorvaneItemType::LocalFile

class TileControls : public ::testing::Test
{
protected:
    QJsonValue tile(const QString& property)
    {
        return m_viewer.hook().send({{"cmd", "get"}, {"name", "videoItem"}, {"property", property}}).value("value");
    }
    // The files of the local recording folder matching `pattern`, once one is
    // there (empty when none came in time).
    QStringList waitForFiles(const QDir& folder, const QString& pattern, std::chrono::seconds timeout)
    {
        QStringList files;
        HookClient::waitFor([&] { return !(files = folder.entryList({pattern}, QDir::Files)).isEmpty(); }, timeout);
        return files;
    }
    // Whether Local Files lists the file: its row is named after the file's
    // URL (slashes and all, so it is found by its whole name), and shows the
    // file's name as a local file.
    bool listed(const QString& path)
    {
        HookClient& hook = m_viewer.hook();
        const QString row = QStringLiteral("resourceRow_") + QUrl::fromLocalFile(path).toString();
        return HookClient::waitFor(
            [&] {
                hook.send({{"cmd", "invoke"}, {"name", "resourceView"}, {"method", "expandAll"}, {"args", QJsonArray()}});
                const QJsonObject type =
                    hook.send({{"cmd", "get"}, {"name", row}, {"exact", true}, {"property", "info.itemType"}});
                const QJsonObject name =
                    hook.send({{"cmd", "get"}, {"name", row}, {"exact", true}, {"property", "info.displayName"}});
                return type.value("value").toInt() == kLocalFile
                    && name.value("value").toString() == QFileInfo(path).fileName();
            },
            std::chrono::seconds(30));
    }

    ViewerSession m_viewer{"tile-controls"};
};

TEST_F(TileControls, ASnapshotAndALocalRecordingLandInTheFolderAndUnderLocalFiles)
{
    DevicePeers peers;
    ASSERT_TRUE(peers.start()) << peers.error() << peers.logs();
    ASSERT_TRUE(m_viewer.start()) << m_viewer.error() << m_viewer.logTail();
    ASSERT_TRUE(m_viewer.acceptAgreement()) << m_viewer.error();
    ASSERT_TRUE(m_viewer.setFirstRunPassword(kPassword)) << m_viewer.error();
    ASSERT_TRUE(m_viewer.waitForView("login")) << m_viewer.error();
    ASSERT_TRUE(m_viewer.submitLogin("admin", kPassword)) << m_viewer.error();
    ASSERT_TRUE(m_viewer.waitForView("monitoring")) << m_viewer.error();
    HookClient& hook = m_viewer.hook();

    ResourcePanel panel(m_viewer);
    ASSERT_TRUE(panel.registerByAddress(peers.cameraHttpPort())) << m_viewer.logTail(20000);
    std::vector<ResourcePanel::Row> cameras;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            cameras = panel.rows({ResourcePanel::kCamera, ResourcePanel::kChannel});
            return cameras.size() == 1 && cameras.front().status == ResourcePanel::kNormal;
        },
        std::chrono::seconds(60)))
        << ResourcePanel::describe(panel.rows({}));
    ASSERT_TRUE(hook.click(cameras.front().objectName, {{"double", true}, {"x", 60}, {"y", 12}}))
        << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return tile("player.videoSize").toObject().value("width").toInt() > 0; },
                                    std::chrono::seconds(60)))
        << m_viewer.logTail(8000);
    const QJsonObject size = tile("player.videoSize").toObject();
    const QString path = hook.send({{"cmd", "get"}, {"context", "localSettingViewModel"}, {"property", "localRecordingPath"}})
                             .value("value")
                             .toString();
    ASSERT_FALSE(path.isEmpty());
    const QDir folder(path);

    // The focused tile shows its buttons; the administrator may record.
    ASSERT_TRUE(hook.click("videoItem")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("itemMenuSnapshot") && hook.shown("itemMenuLocalRecording"); },
                                    std::chrono::seconds(20)))
        << "no snapshot or recording button on the focused tile";
    ASSERT_TRUE(m_viewer.screenshot("buttons")) << m_viewer.error();

    // The snapshot: the camera's picture at its own size.
    ASSERT_TRUE(hook.click("itemMenuSnapshot")) << hook.lastError().toStdString();
    const QStringList shots = waitForFiles(folder, QStringLiteral("*.png"), std::chrono::seconds(30));
    ASSERT_EQ(shots.size(), 1) << m_viewer.logTail(8000);
    QImage picture;
    ASSERT_TRUE(HookClient::waitFor([&] { return picture.load(folder.filePath(shots.first())); }, std::chrono::seconds(10)));
    EXPECT_EQ(picture.width(), size.value("width").toInt());
    EXPECT_EQ(picture.height(), size.value("height").toInt());
    EXPECT_TRUE(listed(folder.filePath(shots.first()))) << "Local Files does not list " << shots.first().toStdString();

    // The local recording: started and stopped with the same button, a file
    // that holds the camera's video.
    ASSERT_TRUE(hook.click("itemMenuLocalRecording")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return tile("player.localRecordingStatus").toBool(); }, std::chrono::seconds(10)))
        << m_viewer.logTail(8000);
    EXPECT_TRUE(hook.get("itemMenuLocalRecording", "checked").toBool());
    ASSERT_TRUE(m_viewer.screenshot("recording")) << m_viewer.error();
    QThread::sleep(3); // some seconds of the camera's video
    ASSERT_TRUE(hook.click("itemMenuLocalRecording")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return !tile("player.localRecordingStatus").toBool(); }, std::chrono::seconds(10)));
    const QStringList recordings = waitForFiles(folder, QStringLiteral("*.mkv"), std::chrono::seconds(30));
    ASSERT_EQ(recordings.size(), 1) << m_viewer.logTail(8000);
    const std::string file = folder.filePath(recordings.first()).toStdString();
    std::string probe;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            probe.clear();
            return RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height:format=duration "
                              "-of csv=p=0 '" + file + "'",
                              &probe, true)
                    == 0
                && !probe.empty();
        },
        std::chrono::seconds(20)))
        << probe;
    std::printf("local recording %s: %s\n", recordings.first().toStdString().c_str(), probe.c_str());
    EXPECT_NE(probe.find(std::to_string(size.value("width").toInt()) + "," + std::to_string(size.value("height").toInt())),
              std::string::npos)
        << probe;
    double seconds = 0;
    for (const QString& line : QString::fromStdString(probe).split('\n', Qt::SkipEmptyParts))
        if (!line.contains(','))
            seconds = line.toDouble();
    EXPECT_GT(seconds, 1.5) << probe;
    EXPECT_TRUE(listed(folder.filePath(recordings.first())))
        << "Local Files does not list " << recordings.first().toStdString();
    ASSERT_TRUE(m_viewer.screenshot("local-files")) << m_viewer.error();
    EXPECT_EQ(m_viewer.closeByExitDialog(std::chrono::seconds(60)), 0) << m_viewer.error();
}

// A live tile watched for some seconds and closed from its menu, of a
// camera and of a recorder's channel: each watch's audit row spans from its
// first picture to the moment its tile closed, and nothing is written while
// it plays.
TEST_F(TileControls, WatchingLiveIsAuditedUntilTheTileCloses)
{
    DevicePeers peers;
    ASSERT_TRUE(peers.start()) << peers.error() << peers.logs();
    ASSERT_TRUE(m_viewer.start()) << m_viewer.error() << m_viewer.logTail();
    ASSERT_TRUE(m_viewer.acceptAgreement()) << m_viewer.error();
    ASSERT_TRUE(m_viewer.setFirstRunPassword(kPassword)) << m_viewer.error();
    ASSERT_TRUE(m_viewer.waitForView("login")) << m_viewer.error();
    ASSERT_TRUE(m_viewer.submitLogin("admin", kPassword)) << m_viewer.error();
    ASSERT_TRUE(m_viewer.waitForView("monitoring")) << m_viewer.error();
    HookClient& hook = m_viewer.hook();
    ResourcePanel panel(m_viewer);
    ASSERT_TRUE(panel.registerByAddress(peers.cameraHttpPort())) << m_viewer.logTail(20000);
    ASSERT_TRUE(panel.registerByAddress(peers.recorderHttpPort())) << m_viewer.logTail(20000);
    std::vector<ResourcePanel::Row> channels;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            channels = panel.rows({ResourcePanel::kCamera, ResourcePanel::kChannel});
            const auto normal = [&](const char* name) {
                return std::any_of(channels.begin(), channels.end(), [&](const auto& row) {
                    return row.name == QLatin1String(name) && row.status == ResourcePanel::kNormal;
                });
            };
            return normal("camera 1") && normal("recorder 1");
        },
        std::chrono::seconds(60)))
        << ResourcePanel::describe(panel.rows({}));

    const std::string db = m_viewer.folder() + "/public/Documents/CorvaneViewer/log.sqlite";
    const auto sql = [&](const std::string& what) {
        std::string out;
        RunCommand("sqlite3 '" + db + "' \"" + what + "\"", &out);
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    };
    const auto watches = [&] {
        return std::atoi(sql("SELECT COUNT(*) FROM T_AUDIT_LOG WHERE ACTION_TYPE='Watching Live'").c_str());
    };
    for (const char* name : {"camera 1", "recorder 1"}) {
        const auto row = std::find_if(channels.begin(), channels.end(),
                                      [&](const auto& r) { return r.name == QLatin1String(name); });
        SCOPED_TRACE(row->name.toStdString());
        const int before = watches();
        ASSERT_TRUE(hook.click(row->objectName, {{"double", true}, {"x", 60}, {"y", 12}}))
            << hook.lastError().toStdString();
        ASSERT_TRUE(HookClient::waitFor([&] { return tile("player.videoSize").toObject().value("width").toInt() > 0; },
                                        std::chrono::seconds(60)))
            << m_viewer.logTail(8000);
        const qint64 firstPicture = QDateTime::currentMSecsSinceEpoch();
        EXPECT_FALSE(HookClient::waitFor([&] { return watches() != before; }, std::chrono::seconds(4)));

        ASSERT_TRUE(hook.click("videoItem", {{"button", "right"}})) << hook.lastError().toStdString();
        ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("itemMenuClose"); }, std::chrono::seconds(10)));
        ASSERT_TRUE(hook.click("itemMenuClose")) << hook.lastError().toStdString();
        const qint64 closed = QDateTime::currentMSecsSinceEpoch();
        ASSERT_TRUE(HookClient::waitFor([&] { return watches() > before; }, std::chrono::seconds(30)))
            << m_viewer.logTail(4000);
        EXPECT_EQ(watches(), before + 1);
        const std::string detail =
            sql("SELECT ACTION FROM T_AUDIT_LOG WHERE ACTION_TYPE='Watching Live' ORDER BY CREATE_TIME DESC LIMIT 1");
        const QJsonObject span = QJsonDocument::fromJson(QByteArray::fromStdString(detail)).object();
        const qint64 start = qint64(span.value("startUtcTimeMsec").toDouble());
        const qint64 end = qint64(span.value("endUtcTimeMsec").toDouble());
        EXPECT_NEAR(double(start), double(firstPicture), 5000) << detail;
        EXPECT_NEAR(double(end), double(closed), 3000) << detail;
        EXPECT_GE(end - start, 3500) << detail;
        ASSERT_TRUE(HookClient::waitFor([&] { return !hook.shown("videoItem"); }, std::chrono::seconds(10)));
    }

    // A tile still playing when the program is closed: its watch ends then.
    const int before = watches();
    ASSERT_TRUE(hook.click(channels.front().objectName, {{"double", true}, {"x", 60}, {"y", 12}}))
        << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return tile("player.videoSize").toObject().value("width").toInt() > 0; },
                                    std::chrono::seconds(60)));
    const qint64 firstPicture = QDateTime::currentMSecsSinceEpoch();
    EXPECT_FALSE(HookClient::waitFor([&] { return watches() != before; }, std::chrono::seconds(4)));
    const qint64 closing = QDateTime::currentMSecsSinceEpoch();
    ASSERT_EQ(m_viewer.closeByExitDialog(), 0) << m_viewer.error();
    ASSERT_EQ(watches(), before + 1);
    const std::string detail =
        sql("SELECT ACTION FROM T_AUDIT_LOG WHERE ACTION_TYPE='Watching Live' ORDER BY CREATE_TIME DESC LIMIT 1");
    const QJsonObject span = QJsonDocument::fromJson(QByteArray::fromStdString(detail)).object();
    EXPECT_NEAR(span.value("startUtcTimeMsec").toDouble(), double(firstPicture), 5000) << detail;
    EXPECT_NEAR(span.value("endUtcTimeMsec").toDouble(), double(closing), 5000) << detail;
    EXPECT_GE(span.value("endUtcTimeMsec").toDouble() - span.value("startUtcTimeMsec").toDouble(), 3500) << detail;
}

} // namespace
} // namespace CorvaneTest
