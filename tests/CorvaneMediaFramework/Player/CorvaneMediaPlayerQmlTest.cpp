// The player as QML sees it after the framework's registration.

#include "AudioInputManager.h"
#include "AudioOutputManager.h"
#include "Controller/ControllerManager.h"
#include "Player/CorvaneMediaPlayer.h"
#include "Player/MediaFrameworkRegistration.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace {
using namespace Corvane::Media;

TEST(MediaPlayerQml, CreatesAPlayerAndReadsItsEnumerations)
{
    registerMediaFrameworkTypes();
    registerMediaFrameworkTypes(); // a second call changes nothing

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml 2.15
        import CorvaneMediaFramework 1.0
        QtObject {
            property CorvaneMediaPlayer player: CorvaneMediaPlayer {}
            property int loaded: CorvaneMediaPlayer.Loaded
            property int endOfMedia: CorvaneMediaPlayer.EndOfMedia
            property int paused: CorvaneMediaPlayer.PausedState
            property int permission: CorvaneMediaPlayer.PermissonError
            property int low: CorvaneMediaPlayer.Low
            property int liveHigh: CorvaneMediaParam.LiveHigh
            property int localResource: CorvaneMediaParam.LocalResource
            property int status: player.status
            property string codec: player.videoCodec
            property int playbackState: player.playbackState
            property real speed: player.speed
            property int streamType: player.streamType
            property bool live: player.mediaParam.isLive
        })",
                      QUrl(QStringLiteral("qrc:/PlayerTest.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();

    EXPECT_EQ(root->property("loaded").toInt(), 2);
    EXPECT_EQ(root->property("endOfMedia").toInt(), 13);
    EXPECT_EQ(root->property("paused").toInt(), 1);
    EXPECT_EQ(root->property("permission").toInt(), 4);
    EXPECT_EQ(root->property("low").toInt(), 2);
    EXPECT_EQ(root->property("liveHigh").toInt(), 3);
    EXPECT_EQ(root->property("localResource").toInt(), 2);
    // A new player: nothing open.
    EXPECT_EQ(root->property("status").toInt(), CorvaneMediaPlayer::NoMedia);
    EXPECT_EQ(root->property("codec").toString(), QStringLiteral("None"));
    EXPECT_EQ(root->property("playbackState").toInt(), CorvaneMediaPlayer::PausedState);
    EXPECT_DOUBLE_EQ(root->property("speed").toDouble(), 1.0);
    EXPECT_EQ(root->property("streamType").toInt(), CorvaneMediaParam::PlaybackHigh);
    EXPECT_TRUE(root->property("live").toBool()); // LiveAuto by default

    auto* player = qvariant_cast<CorvaneMediaPlayer*>(root->property("player"));
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isAutoHighProfile());
    EXPECT_TRUE(player->mediaId().isEmpty());
}

TEST(MediaPlayerQml, TheAudioManagersAreCreatableTypes)
{
    registerMediaFrameworkTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml 2.15
        import CorvaneMediaFramework 1.0
        QtObject {
            property AudioOutputManager output: AudioOutputManager { volume: 40 }
            property AudioInputManager input: AudioInputManager {}
        })",
                      QUrl(QStringLiteral("qrc:/AudioManagersTest.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* output = qvariant_cast<AudioOutputManager*>(root->property("output"));
    auto* input = qvariant_cast<AudioInputManager*>(root->property("input"));
    ASSERT_NE(output, nullptr);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(output->volume(), 40);
    // Made in QML, not the process-wide instances the players use.
    EXPECT_NE(output, AudioOutputManager::instance());
    EXPECT_NE(input, AudioInputManager::instance());
}

// The USB keyboard has one manager a process (one thread on the bus): QML
// reaches that one by its type name and cannot make a second.
TEST(MediaPlayerQml, TheKeyboardManagerIsTheProcessWideOne)
{
    registerMediaFrameworkTypes();
    auto engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(engine.get());
    component.setData(R"(
        import QtQml 2.15
        import CorvaneMediaFramework 1.0
        QtObject {
            property QtObject manager: ControllerManager
        })",
                      QUrl(QStringLiteral("qrc:/ControllerManagerTest.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    ASSERT_NE(ControllerManager::instance(), nullptr);
    EXPECT_EQ(root->property("manager").value<QObject*>(), ControllerManager::instance());

    QQmlComponent second(engine.get());
    second.setData(R"(
        import QtQml 2.15
        import CorvaneMediaFramework 1.0
        ControllerManager {})",
                   QUrl(QStringLiteral("qrc:/SecondControllerManagerTest.qml")));
    std::unique_ptr<QObject> made(second.create());
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(second.isError());
    // The engine does not own (or delete) the process-wide manager.
    const QPointer<ControllerManager> manager = ControllerManager::instance();
    root.reset();
    engine.reset();
    EXPECT_FALSE(manager.isNull());
}

} // namespace
