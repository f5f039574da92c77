// The media player as QML makes it, on a live camera channel through the
// real core (the viewer's test rig): a recorder on the device emulator whose
// streams GStreamer's RTSP server sends from GStreamer's own SMPTE colour
// bars. A surface spy stands in for QML's VideoOutput.

#include "../../CorvaneMediaFramework/Player/SurfaceSpy.h"

#include <Player/CorvaneMediaPlayer.h>
#include <Player/MediaFrameworkRegistration.h>
#include <Runnable/MediaThreadPool.h>

#include <Settings/QLocalSettings.h>
#include <TestSupport.h>
#include <ViewerCoreRig.h>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Corvane::Media::CorvaneMediaPlayer;
using CorvaneTest::ViewerCoreRig;
using PlayerTest::SurfaceSpy;

namespace {

// Plays a live channel through a player object built from QML text and compares what reaches the
// surface with the known colour bars. The suite encodes one clip and starts one rig from it, then
// hands the rig's link to the player class. Each test builds its own player in SetUp, and OpenLive
// starts it and waits until m_spy has collected enough frames. The tests then read those frames,
// the files written to disk and the player's signals. The order matters: the link must be set
// before a player opens and be taken back before the rig goes.
constexpr int kWidth = 640;
// The same 640 x 360 stands as literals in the encoder's command line, in the QML's
// updateOutputParam call and in the ffprobe checks, so a new size must be changed in all of them.
constexpr int kHeight = 360;

// The seven bars of the upper two thirds of GStreamer's SMPTE pattern, left
// to right (full-intensity colours).
const QRgb kBars[] = {qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(0, 255, 0),
                      qRgb(255, 0, 255),   qRgb(255, 0, 0),   qRgb(0, 0, 255)};

// Compares red, green and blue separately, with the limit included, and ignores alpha. With a
// tolerance of 40, a white bar still passes at 215 in a channel and fails at 214.
bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString OutputFolder()
{
    const QString folder = QStringLiteral(CORVANE_VIEWER_TEST_OUTPUT_DIR);
    // mkpath also succeeds when the folder is already there, so repeated runs write to the same
    // place.
    QDir().mkpath(folder);
    return folder;
}

class PlayerLiveEndToEnd : public ::testing::Test
{
protected:
    // Encoding the clip and starting the rig are slow, so both happen once for the suite. A failed
    // ASSERT here returns from this function and leaves the later steps undone.
    static void SetUpTestSuite()
    {
        Corvane::Media::MediaThreadPool::Initialize();
        // The QML import in SetUp can be resolved only after the types are registered.
        Corvane::Media::registerMediaFrameworkTypes();
        s_clip = std::make_unique<CorvaneTest::TempDir>();
        const std::string clip = s_clip->file("smpte.mkv");
        // Ten seconds of the pattern, a key frame a second, no B-frames.
        ASSERT_EQ(CorvaneTest::RunCommand("gst-launch-1.0 -q videotestsrc pattern=smpte num-buffers=300 ! "
                                          "video/x-raw,width=640,height=360,framerate=30/1,format=I420 ! "
                                          "x264enc speed-preset=ultrafast tune=zerolatency key-int-max=30 bframes=0 ! "
                                          "h264parse ! matroskamux ! filesink location=" + clip),
                  0);
        ViewerCoreRig::Options options;
        options.video = clip;
        s_rig = std::make_unique<ViewerCoreRig>(options);
        ASSERT_TRUE(s_rig->start()) << s_rig->error() << s_rig->logs();
        // The link is set on the class, not on an object, so it serves the players of all tests in
        // the suite.
        CorvaneMediaPlayer::setCoreLink(s_rig->link());
    }

    static void TearDownTestSuite()
    {
        // The link came from the rig, so the class lets go of it before the rig is destroyed. The
        // clip goes last because the rig was given its path.
        CorvaneMediaPlayer::setCoreLink(nullptr);
        s_rig.reset();
        s_clip.reset();
    }

    void SetUp() override
    {
        // If encoding the clip fails, SetUpTestSuite returns before it makes the rig. The pointer
        // is then null, and the test stops here instead of using it.
        ASSERT_TRUE(s_rig) << "the rig did not start";
        m_component = std::make_unique<QQmlComponent>(&m_engine);
        // The extra properties let C++ read the enum values as QML sees them, and "showing" is a
        // binding that follows status. openLive gives the output size and the camera before it
        // calls open().
        m_component->setData(R"(
            import QtQml 2.15
            import CorvaneMediaFramework 1.0
            CorvaneMediaPlayer {
                objectName: "livePlayer"
                readonly property int liveHigh: CorvaneMediaParam.LiveHigh
                readonly property int noMedia: CorvaneMediaPlayer.NoMedia
                readonly property bool showing: status === CorvaneMediaPlayer.Loaded
                function openLive(deviceId, channelId) {
                    updateOutputParam(1.0, 640, 360)
                    setCameraType(CorvaneMediaParam.LiveHigh, "", deviceId, channelId)
                    open()
                }
            })",
                             QUrl(QStringLiteral("qrc:/PlayerLiveTest.qml")));
        // create() returns null when the QML has errors, which is why errorString is printed next.
        // The caller owns the object it returns.
        m_root.reset(m_component->create());
        ASSERT_TRUE(m_root) << m_component->errorString().toStdString();
        m_player = qobject_cast<CorvaneMediaPlayer*>(m_root.get());
        ASSERT_NE(m_player, nullptr);
        // The variant has to hold the base class pointer, as the property has that type.
        // setProperty returns false if the property is not declared or the value does not fit.
        ASSERT_TRUE(m_root->setProperty("videoSurface", QVariant::fromValue<QAbstractVideoSurface*>(&m_spy)));
    }

    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when m_player may still be null.
        if (m_player)
            m_player->close();
        // The player holds a plain pointer to m_spy, so it is destroyed here, while the spy still
        // exists.
        m_root.reset();
    }

    // Opens the recorder's first channel from QML and waits for pictures.
    void OpenLive(std::size_t pictures)
    {
        // Pins the numbers behind the two enum values, so a reordered enum fails here and not as a
        // puzzling open error.
        ASSERT_EQ(m_root->property("liveHigh").toInt(), 3);
        ASSERT_EQ(m_root->property("noMedia").toInt(), 0);
        // Functions declared in QML take their arguments as QVariant, so the strings are wrapped.
        // With plain QString arguments the call would not be found.
        ASSERT_TRUE(QMetaObject::invokeMethod(m_root.get(), "openLive",
                                              Q_ARG(QVariant, QString::fromStdString(s_rig->deviceId())),
                                              Q_ARG(QVariant, QString::fromStdString(ViewerCoreRig::channelId(1)))));
        // The stream keeps running while the test waits, so the count may pass the wanted number;
        // hence >= and not ==.
        ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return m_spy.frames.size() >= pictures; }, std::chrono::seconds(30)))
            << "pictures: " << m_spy.frames.size() << s_rig->logs();
        ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return m_root->property("showing").toBool(); },
                                           std::chrono::seconds(10)));
    }

    static std::unique_ptr<CorvaneTest::TempDir> s_clip;
    static std::unique_ptr<ViewerCoreRig> s_rig;
    QQmlEngine m_engine;
    std::unique_ptr<QQmlComponent> m_component;
    std::unique_ptr<QObject> m_root;
    // Points at the object m_root owns, so it must not be deleted separately.
    CorvaneMediaPlayer* m_player = nullptr;
    SurfaceSpy m_spy;
};

std::unique_ptr<CorvaneTest::TempDir> PlayerLiveEndToEnd::s_clip;
std::unique_ptr<ViewerCoreRig> PlayerLiveEndToEnd::s_rig;

} // namespace

TEST_F(PlayerLiveEndToEnd, QmlPlayerShowsTheDevicesColourBars)
{
    // An ASSERT inside OpenLive leaves just that helper; this wrapper makes its failure end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(OpenLive(10));
    EXPECT_EQ(m_spy.starts.size(), 1u) << "the surface restarts only on a format change";
    const QImage picture = m_spy.frames.back().image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(kWidth, kHeight));
    const QString screenshot = QDir(OutputFolder()).filePath(QStringLiteral("live-smpte.png"));
    // Saved before the colours are compared, so a failed comparison still leaves a picture to look
    // at.
    EXPECT_TRUE(picture.save(screenshot)) << screenshot.toStdString();
    // The middle of each bar, a third of the way down.
    for (int bar = 0; bar < 7; ++bar) {
        // The middle of bar n is (2n + 1) fourteenths of the width: bar 0 gives x = 45, bar 3
        // gives 320 and bar 6 gives 594. The row is y = 120, well inside the upper two thirds,
        // which end at 240.
        const int x = (2 * bar + 1) * kWidth / 14;
        const QRgb got = picture.pixel(x, kHeight / 3);
        EXPECT_TRUE(Near(got, kBars[bar], 40))
            << "bar " << bar << " at x=" << x << ": " << qRed(got) << "," << qGreen(got) << "," << qBlue(got);
    }

    QSignalSpy closed(m_player, &CorvaneMediaPlayer::closed);
    m_player->close();
    // No event loop runs between close() and this check, so the signal has to come from within
    // close() itself.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(m_root->property("status").toInt(), m_root->property("noMedia").toInt());
}

TEST_F(PlayerLiveEndToEnd, SnapshotAndLocalRecordingOfALiveChannel)
{
    CorvaneTest::TempDir folder;
    const QString where = QString::fromStdString(folder.path());
    auto settings = s_rig->link()->Settings();
    ASSERT_TRUE(settings);
    // Set before the channel is opened. The snapshot and the recording are both looked for in this
    // folder later.
    settings->setLocalRecordingPath(where);
    settings->setLocalRecordingFormat(0);
    settings->setLocalRecordingTime(0);
    ASSERT_NO_FATAL_FAILURE(OpenLive(5));

    // The source's original picture: the pattern does not move, so it is the
    // picture the tile shows.
    QSignalSpy saved(m_player, &CorvaneMediaPlayer::imageSaved);
    // The empty image leaves the player to supply the picture itself. The result comes later by
    // signal, so the test waits for it.
    m_player->saveSnapshot(QImage());
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return saved.count() == 1; }, std::chrono::seconds(10)));
    EXPECT_TRUE(saved.at(0).at(0).toBool());
    const QStringList pngs = QDir(where).entryList({QStringLiteral("*.png")}, QDir::Files);
    ASSERT_EQ(pngs.size(), 1);
    const QImage png = QImage(QDir(where).filePath(pngs[0])).convertToFormat(QImage::Format_RGB32);
    const QImage shown = m_spy.frames.back().image().convertToFormat(QImage::Format_RGB32);
    // Equal sizes are required first, as the loop reads the same point from both pictures.
    ASSERT_EQ(png.size(), shown.size());
    for (int bar = 0; bar < 7; ++bar) {
        const QPoint at((2 * bar + 1) * kWidth / 14, kHeight / 3);
        // Both pictures come from the same stream, so they may differ far less (8) than a picture
        // may from the ideal colours (40).
        EXPECT_TRUE(Near(png.pixel(at), shown.pixel(at), 8)) << "bar " << bar;
    }

    QSignalSpy recording(m_player, &CorvaneMediaPlayer::localRecordingStatusChanged);
    m_player->setLocalRecording(true, QStringLiteral("clip"));
    ASSERT_TRUE(m_player->localRecordingStatus());
    EXPECT_EQ(m_player->localRecordingPath(), where);
    // Two seconds of stream into the file.
    const std::size_t before = m_spy.frames.size();
    // At 30 frames a second, 60 more frames are the two seconds.
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return m_spy.frames.size() >= before + 60; }, std::chrono::seconds(20)));
    m_player->setLocalRecording(false, QStringLiteral("clip"));
    EXPECT_FALSE(m_player->localRecordingStatus());
    // One signal for the start and one for the stop.
    EXPECT_EQ(recording.count(), 2);

    // Named as exports are: base(device name) and the recording's local times.
    const QStringList mkvs = QDir(where).entryList({QStringLiteral("clip(*)_*_*_*.mkv")}, QDir::Files);
    ASSERT_EQ(mkvs.size(), 1) << QDir(where).entryList().join(QLatin1Char(' ')).toStdString();
    std::string probe;
    // The path is in single quotes because the file name contains parentheses, which a shell would
    // interpret.
    ASSERT_EQ(CorvaneTest::RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                      "stream=codec_name,width,height,nb_read_frames -of default=nw=1 '"
                                          + QDir(where).filePath(mkvs[0]).toStdString() + "'",
                                      &probe),
              0)
        << probe;
    EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=640"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=360"), std::string::npos) << probe;
    const auto frames = probe.find("nb_read_frames=");
    ASSERT_NE(frames, std::string::npos) << probe;
    // "nb_read_frames=" is 15 characters long, and stoi stops at the line end after the number.
    // Asking for 30 of the 60 frames leaves room for a recording that begins at a later key frame,
    // as these are at most 30 frames apart.
    EXPECT_GE(std::stoi(probe.substr(frames + 15)), 30) << probe;
}
