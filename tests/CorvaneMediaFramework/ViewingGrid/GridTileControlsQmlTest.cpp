// A tile's own controls in the real grid, with the mouse: a fisheye file's
// dewarping switched on from the tile menu, its view chosen there, the
// dewarper drawing for the tile's size as it changes, the on-screen moves
// (a point, an area, 1x, a direction held) turning the view, every change
// kept in the layout, and the USB keyboard's presets on the tile; a
// snapshot from the tile's button landing in the local recording folder.

#include "Controller/ControllerKpd4100.h"
#include "Controller/ControllerManager.h"
#include "Controller/ControllerModel.h"
#include "Dewarp/ImvDewarp.h"
#include "FisheyeReference.h"
#include "GridQmlFixture.h"
#include "MediaLayoutItemViewModel.h"
#include "Player/CorvaneMediaPlayer.h"
#include "Player/MediaFrameworkRegistration.h"
#include "TestSupport.h"

#include <Records/ChannelStatus.h>
#include <Records/DeviceChannel.h>
#include <Records/DeviceEnums.h>
#include <Requests/DeviceMediaRequests.h>
#include <Requests/DevicePtzRequests.h>
#include <ResponseBase.h>
#include <Settings/QLocalSettings.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QSize>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QVector>
#include <QVideoFrame>

#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

namespace GridTest {
namespace {

using namespace Corvane::Media;

// The grid's link, with the viewer's local settings (fisheye allowed, the
// local recording folder).
class SettingsCoreLink : public RecordingCoreLink
{
public:
    explicit SettingsCoreLink(Corvane::QLocalSettings* settings)
        : m_settings(settings)
    {
    }
    QPointer<Corvane::QLocalSettings> Settings() const override { return m_settings; }

private:
    QPointer<Corvane::QLocalSettings> m_settings;
};

// A camera the grid's link knows (it turns and has a speaker) for a user
// who may turn, record and talk; the core answers its PTZ moves and talk
// with the codes the test sets.
class CameraCoreLink : public SettingsCoreLink
{
public:
    using SettingsCoreLink::SettingsCoreLink;
    bool FindChannel(const std::string& deviceId, const std::string& channelId,
                     Corvane::Core::DeviceChannel& out) const override
    {
        if (deviceId != "dev0" || channelId != "1")
            return false;
        out.deviceID = deviceId;
        out.channelID = channelId;
        out.name = "Gate";
        out.supportLive = true;
        out.supportPanTilt = true;
        out.supportZoom = true;
        out.supportAudioOut = true;
        return true;
    }
    bool FindChannelStatus(const std::string& deviceId, const std::string& channelId,
                           Corvane::Core::ChannelStatus& out) const override
    {
        out.deviceID = deviceId;
        out.channelID = channelId;
        out.status = static_cast<int>(Corvane::Core::ChannelStatusType::Connected);
        return true;
    }
    UserPermission GetUserPermission() const override
    {
        UserPermission permission;
        permission.playback = true;
        permission.ptzControl = true;
        permission.captureLocalRecording = true;
        permission.mic = mic;
        return permission;
    }

    bool mic = true;
    Corvane::ErrorCode ptzAnswer = Corvane::ErrorCode::Success;
    Corvane::ErrorCode talkAnswer = Corvane::ErrorCode::Success;

protected:
    void SendRequest(QObject* receiver, const std::shared_ptr<Corvane::RequestBase>& request, CoreCall call,
                     Reply reply) override
    {
        RecordingCoreLink::SendRequest(receiver, request, std::move(call), reply);
        std::optional<Corvane::ErrorCode> answer;
        if (std::dynamic_pointer_cast<Corvane::Device::DevicePTZContinuousRequest>(request))
            answer = ptzAnswer;
        else if (std::dynamic_pointer_cast<Corvane::Device::DeviceTalkRequest>(request))
            answer = talkAnswer;
        if (!answer || !reply || !receiver)
            return;
        auto response = std::make_shared<Corvane::ResponseBase>();
        response->errorCode = *answer;
        QTimer::singleShot(0, receiver, [reply, response] { reply(response); });
    }
};

// The size of the dewarper's newest picture.
class OutputSize
{
public:
    void attach(ImvDewarp* dewarp)
    {
        if (!dewarp || dewarp == m_dewarp)
            return;
        m_dewarp = dewarp;
        QObject::connect(dewarp, &ImvDewarp::newVideoFrame, dewarp,
                         [this](QVideoFrame frame, qlonglong, bool) {
                             std::lock_guard<std::mutex> lock(m_mutex);
                             m_size = frame.size();
                         },
                         Qt::DirectConnection);
    }
    QSize last()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_size;
    }

private:
    std::mutex m_mutex;
    QSize m_size;
    ImvDewarp* m_dewarp = nullptr;
};

class GridTileControls : public GridQml
{
protected:
    void SetUp() override
    {
        GridQml::SetUp();
        registerMediaFrameworkTypes();
        settings = std::make_unique<Corvane::QLocalSettings>(QString::fromStdString(dir.file("viewer_settings.ini")));
        QDir().mkpath(QString::fromStdString(dir.file("recordings")));
        settings->setLocalRecordingPath(QString::fromStdString(dir.file("recordings")));
        link = std::make_shared<SettingsCoreLink>(settings.get());
        CorvaneMediaPlayer::setCoreLink(link);
        contextObjects = {{QStringLiteral("gControllerManager"), &keyboard}};
    }

    QObject* menu() const { return window->findChild<QObject*>(QStringLiteral("itemMenu")); }
    // The drawn entry of that name (entries of an earlier opening have left
    // the menu).
    QQuickItem* entry(const QString& name) const
    {
        for (QObject* object : window->findChildren<QObject*>(name))
            if (auto* item = qobject_cast<QQuickItem*>(object))
                if (item->parentItem() && item->isVisible() && item->height() > 0)
                    return item;
        return nullptr;
    }
    bool click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        if (!item)
            return false;
        window->grabWindow(); // items just drawn are placed once a frame is drawn
        QTest::mouseClick(window.get(), button, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        return true;
    }
    // Right click on the tile, then the entry (through its sub-menu, whose
    // opener is named after it with "Item").
    bool choose(const QStringList& path)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(window.get(), Qt::RightButton, {}, tileCentre());
        if (!QTest::qWaitFor([&] { return menu() && menu()->property("opened").toBool(); }, 3000))
            return false;
        for (const QString& name : path) {
            if (!QTest::qWaitFor([&] { return entry(name) != nullptr; }, 3000))
                return false;
            click(entry(name));
        }
        // A sub-menu's entry closes the sub-menu; the menu it opened from
        // goes with the next click elsewhere.
        if (!QTest::qWaitFor([&] { return !menu()->property("opened").toBool(); }, 1000))
            QMetaObject::invokeMethod(menu(), "close");
        return QTest::qWaitFor([&] { return !menu()->property("opened").toBool(); }, 3000);
    }
    QPoint tileCentre() const
    {
        QQuickItem* tile = tiles().value(0);
        return tile ? tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint() : QPoint();
    }
    // The window point of a picture point (fractions of the tile's picture).
    QPoint picturePoint(double x, double y) const
    {
        QQuickItem* tile = tiles().value(0);
        const QRectF area = tile->property("contentRect").toRectF();
        return tile->mapToScene(QPointF(area.x() + x * area.width(), area.y() + y * area.height())).toPoint();
    }
    QVector<qreal> position() const { return player->fisheyeViewPosition(); }
    // The view's position once it has stood still (an animated move has
    // ended) for `quiet` ms, sampled every 150 ms.
    bool settled(QVector<qreal>* out, int quiet = 300)
    {
        QVector<qreal> previous;
        int still = 0;
        return QTest::qWaitFor(
            [&] {
                const QVector<qreal> now = position();
                QTest::qWait(150);
                // A match spans the previous sample, this one and the next.
                const bool same = !now.isEmpty() && now == position() && now == previous;
                still = same ? (still == 0 ? 300 : still + 150) : 0;
                previous = now;
                if (still >= quiet)
                    *out = now;
                return still >= quiet;
            },
            20000);
    }

    // A wall camera's fisheye file, on the grid as a saved layout puts it
    // there (set-up: local files carry no fisheye description of their own).
    void openFisheyeFile()
    {
        ASSERT_TRUE(clip.make()) << "ffmpeg could not make the fisheye clip";
        ASSERT_NO_FATAL_FAILURE(load(1280, 720));
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        auto* saved = new MediaLayoutItemViewModel(grid);
        saved->setItemId(QStringLiteral("fisheye-file"));
        saved->setItemType(MediaLayoutItemViewModel::LocalResource);
        saved->setLocalResource(QUrl::fromLocalFile(QString::fromStdString(clip.clip())));
        saved->setColumnCount(1);
        saved->setRowCount(1);
        saved->setFileFisheyeEnable(true);
        saved->setFileLensLocation(MediaLayoutItemViewModel::L_Wall);
        call("addNewGridItems", QVariantList{QVariant::fromValue<QObject*>(saved)});
        ASSERT_EQ(tiles().size(), 1);
        tile = tiles()[0];
        player = qobject_cast<CorvaneMediaPlayer*>(tile->property("player").value<QObject*>());
        model = qobject_cast<MediaLayoutItemViewModel*>(tile->property("itemModel").value<QObject*>());
        ASSERT_NE(player, nullptr);
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->supportFisheyeDewarp() && player->videoSize().width() > 0; },
                                    30000));
    }

    CorvaneTest::TempDir dir;
    CorvaneTest::FisheyeClip clip;
    std::unique_ptr<Corvane::QLocalSettings> settings;
    // The USB keyboard's manager (its thread finds no device here); its
    // signals are emitted on the GUI thread as their queued delivery would.
    ControllerManager keyboard;
    QQuickItem* tile = nullptr;
    CorvaneMediaPlayer* player = nullptr;
    MediaLayoutItemViewModel* model = nullptr;
    OutputSize output;
};

TEST_F(GridTileControls, FisheyeDewarpingViewsAndMovesFromTheTile)
{
    ASSERT_NO_FATAL_FAILURE(openFisheyeFile());
    QSignalSpy kept(grid, SIGNAL(itemsUpdated(QVariant)));

    // Dewarping on from the tile menu, then the single view: the dewarper
    // draws for the tile's size.
    ASSERT_TRUE(choose({"itemMenuFisheyeDewarp"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->fisheyeDewarpStatus() && player->dewarper(); }, 10000));
    EXPECT_TRUE(model->fisheyeDewarpEnable());
    EXPECT_EQ(kept.count(), 1);
    ASSERT_TRUE(choose({"itemMenuFisheyeViewItem", "itemMenuFisheyeSingle"}));
    EXPECT_EQ(player->fisheyeViewMode(), ImvDewarp::V_Single);
    EXPECT_EQ(model->fisheyeViewMode(), MediaLayoutItemViewModel::V_Single);
    EXPECT_EQ(kept.count(), 2);
    output.attach(player->dewarper());
    auto drawsFor = [&](QQuickItem* shown) {
        int w = 0, h = 0;
        ImvDewarp::calculateOutSize(CorvaneTest::FisheyeClip::kSide, CorvaneTest::FisheyeClip::kSide, int(std::lround(shown->width())),
                                    int(std::lround(shown->height())), 1.0, ImvDewarp::V_Single, ImvDewarp::L_Wall, w, h);
        return QTest::qWaitFor([&] { return output.last() == QSize(w, h); }, 10000);
    };
    QQuickItem* video = findItem(tile, "videoOutput");
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(drawsFor(video)) << output.last().width() << "x" << output.last().height();
    // A smaller tile: the dewarper follows once the tile stands still.
    window->resize(400, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return video->width() < 400; }, 5000));
    EXPECT_TRUE(drawsFor(video)) << "the dewarper still draws " << output.last().width() << "x" << output.last().height()
                                 << " for a tile of " << video->width() << "x" << video->height();
    window->resize(1280, 720);
    ASSERT_TRUE(QTest::qWaitFor([&] { return video->width() > 1000; }, 5000));
    EXPECT_TRUE(drawsFor(video));

    // The on-screen moves: a point right of the middle turns the view right,
    // a dragged rectangle zooms in, 1x shows the whole field, a held
    // direction turns it and stops when let go.
    ASSERT_TRUE(choose({"itemMenuFisheyePtz"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return entry("fisheyePtz1x") != nullptr; }, 3000));
    // Set-up: straight ahead at 90 degrees (taken with the next picture).
    player->setFisheyeViewPosition({0, 0, 90});
    QTest::qWait(300);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, picturePoint(0.8, 0.5));
    QVector<qreal> pointed;
    ASSERT_TRUE(QTest::qWaitFor([&] { return position().value(0) > 5; }, 10000)) << position().value(0);
    ASSERT_TRUE(settled(&pointed));
    EXPECT_NEAR(pointed[2], 90, 0.5) << "a point move keeps the zoom";

    const QPoint from = picturePoint(0.4, 0.4);
    const QPoint to = picturePoint(0.6, 0.6);
    QTest::mousePress(window.get(), Qt::LeftButton, {}, from);
    QTest::mouseMove(window.get(), (from + to) / 2);
    QTest::mouseMove(window.get(), to);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, to);
    ASSERT_TRUE(QTest::qWaitFor([&] { return position().value(2) < pointed[2] - 5; }, 10000)) << position().value(2);
    QVector<qreal> zoomed;
    ASSERT_TRUE(settled(&zoomed));

    ASSERT_TRUE(click(entry("fisheyePtz1x")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return position() == QVector<qreal>{0, 0, 180}; }, 10000))
        << position().value(0) << "/" << position().value(1) << "/" << position().value(2);

    QQuickItem* right = findItem(tile, "fisheyePtzRight");
    ASSERT_NE(right, nullptr);
    window->grabWindow();
    const QPoint button = right->mapToScene(QPointF(right->width() / 2, right->height() / 2)).toPoint();
    const int beforeTurn = kept.count();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return position().value(0) > 3; }, 10000)) << position().value(0);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, button);
    // On a loaded machine the dewarper's worker may lag behind the held
    // button for a moment: the view must stand still for a second before
    // it counts as stopped.
    QVector<qreal> turned;
    ASSERT_TRUE(settled(&turned, 1050));
    QTest::qWait(300);
    EXPECT_EQ(position(), turned) << "the view turns on after the button was let go";

    // The views' positions are kept in the layout once they stand still.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->fisheyeViewPosition().mid(0, 3) == turned; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept.count() > beforeTurn; }, 3000));

    // The keyboard's presets on the focused fisheye tile pick its view,
    // with dewarping on and off alike.
    call("focusByDirection", 0, 0);
    for (bool on : {true, false}) {
        if (!on)
            ASSERT_TRUE(choose({"itemMenuFisheyeDewarp"}));
        ASSERT_EQ(player->fisheyeDewarpStatus(), on);
        emit keyboard.buttonChanged(ControllerModel::PtzMode, ControllerKpd4100::DoPreset3);
        EXPECT_EQ(model->fisheyeViewMode(), MediaLayoutItemViewModel::V_Quad) << "dewarping " << on;
        emit keyboard.buttonChanged(ControllerModel::PtzMode, ControllerKpd4100::DoPreset2);
        EXPECT_EQ(model->fisheyeViewMode(), MediaLayoutItemViewModel::V_Single) << "dewarping " << on;
    }
    EXPECT_FALSE(model->fisheyeDewarpEnable());
    EXPECT_EQ(player->dewarper(), nullptr);
}

// The focused tile's snapshot button: the picture as the file holds it
// (not the tile's scaled one) as a PNG in the local recording folder, and a
// word on the grid.
TEST_F(GridTileControls, ASnapshotFromTheTilesButtonLandsInTheRecordingFolder)
{
    ASSERT_NO_FATAL_FAILURE(openFisheyeFile());
    call("focusByDirection", 0, 0);
    QQuickItem* snapshot = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (snapshot = findItem(tile, "itemMenuSnapshot")) && snapshot->isVisible(); },
                                5000));
    // Neither a camera's recording nor talk for a file.
    EXPECT_EQ(findItem(tile, "itemMenuLocalRecording"), nullptr);
    EXPECT_EQ(findItem(tile, "itemMenuTalk"), nullptr);
    // A folder that is not there yet is made, owner-only.
    const QString made = QString::fromStdString(dir.file("recordings")) + QStringLiteral("/new");
    settings->setLocalRecordingPath(made);
    ASSERT_TRUE(click(snapshot));
    const QDir folder(made);
    QStringList shots;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !(shots = folder.entryList({QStringLiteral("*.png")}, QDir::Files)).isEmpty(); }, 10000));
    ASSERT_EQ(shots.size(), 1);
    const QString name = QFileInfo(QString::fromStdString(clip.clip())).fileName();
    EXPECT_TRUE(shots.first().startsWith(name + QLatin1Char('_'))) << shots.first().toStdString();
    QImage saved;
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.load(folder.filePath(shots.first())); }, 5000)); // once written
    EXPECT_EQ(saved.size(), QSize(CorvaneTest::FisheyeClip::kSide, CorvaneTest::FisheyeClip::kSide));
    // The lens circle's middle shows the pattern, its corner lies outside it.
    EXPECT_NE(saved.pixel(saved.width() / 2, saved.height() / 2), saved.pixel(2, 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastMessage() == QStringLiteral("Snapshot saved."); }, 5000))
        << lastMessage().toStdString();
    EXPECT_EQ(QFileInfo(made).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                               | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
}

// A camera tile for a user who may talk to it: its talk button, and the
// warnings when talk cannot start (the camera's speaker taken, no
// microphone) or the camera's own set-up menu holds it still.
TEST_F(GridTileControls, TalkAndTheCamerasRefusalsAreTold)
{
    auto camera = std::make_shared<CameraCoreLink>(settings.get());
    link = camera;
    CorvaneMediaPlayer::setCoreLink(link);
    ASSERT_NO_FATAL_FAILURE(load(1280, 720));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    call("addNewVideoChannels", QVariantList{QVariantMap{{"deviceId", QStringLiteral("dev0")}, {"channelId", QStringLiteral("1")}}});
    ASSERT_EQ(tiles().size(), 1);
    tile = tiles()[0];
    player = qobject_cast<CorvaneMediaPlayer*>(tile->property("player").value<QObject*>());
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->supportMic() && player->permissionMic(); }, 10000));
    call("focusByDirection", 0, 0);
    QQuickItem* talk = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (talk = findItem(tile, "itemMenuTalk")) && talk->isVisible(); }, 5000));
    EXPECT_NE(findItem(tile, "itemMenuSnapshot"), nullptr);
    EXPECT_NE(findItem(tile, "itemMenuLocalRecording"), nullptr);

    struct Case
    {
        Corvane::ErrorCode device;
        const char* told;
    };
    // The device refuses (its speaker is in use), or it takes the talk but
    // this machine has no microphone to send.
    const Case cases[] = {{Corvane::ErrorCode::InvalidRequest, "Audio out is already use."},
                          {Corvane::ErrorCode::Success, "The microphone device is not available."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        camera->talkAnswer = c.device;
        grid->setProperty("lastMessage", QString());
        ASSERT_TRUE(click(findItem(tile, "itemMenuTalk")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return lastMessage() == QLatin1String(c.told); }, 5000))
            << lastMessage().toStdString();
        EXPECT_FALSE(player->micStatus());
    }

    // The keyboard's joystick on a camera whose own menu is open.
    camera->ptzAnswer = Corvane::ErrorCode::SystemMenuUsed;
    grid->setProperty("lastMessage", QString());
    emit keyboard.ptzChanged(ControllerModel::PtzMode, 20, 0, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastMessage() == QStringLiteral("System Menu Used"); }, 5000))
        << lastMessage().toStdString();

    // Without the right, no talk button.
    camera->mic = false;
    call("removeOneItem", QVariant::fromValue<QObject*>(tile));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    call("addNewVideoChannels", QVariantList{QVariantMap{{"deviceId", QStringLiteral("dev0")}, {"channelId", QStringLiteral("1")}}});
    ASSERT_EQ(tiles().size(), 1);
    tile = tiles()[0];
    call("focusByDirection", 0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(tile, "itemMenuSnapshot") != nullptr; }, 5000));
    EXPECT_EQ(findItem(tile, "itemMenuTalk"), nullptr);
}

} // namespace
} // namespace GridTest
