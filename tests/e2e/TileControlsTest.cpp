// A camera's tile in the real program, with its own buttons: a snapshot and
// a local recording of the live stream land in the local recording folder
// and are listed under Local Files; the picture is the camera's, at its
// size, and the recording holds its video.

#include "DevicePeers.h"
#include "ResourcePanel.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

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

} // namespace
} // namespace CorvaneTest
