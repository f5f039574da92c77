// The channel panel's fisheye side in its own QML: the rows follow the
// fisheye setting, the live preview of one channel follows the dewarping
// switch and the roll field, and the rotation window's drag and apply save
// the roll. The preview players get a stand-in control whose pictures the
// test hands in: an equidistant fisheye made by ffmpeg's v360.

#include "DevicePageFixture.h"

#include <ChannelListViewModel.h>
#include <QuickScreens.h>
#include <TestSupport.h>

#include "MediaControl/MediaControlBase.h"
#include "MediaSource/FrameSourceBase.h"
#include "Player/CorvaneMediaPlayer.h"
#include "Player/MediaFrameworkRegistration.h"
#include "Runnable/MediaThreadPool.h"

#include <Requests/ServiceDeviceRequests.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSignalSpy>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace DevicePageTest;

namespace {

using Corvane::Media::CorvaneMediaPlayer;
using Corvane::Media::FrameSourceBase;
using Corvane::Media::MediaControlBase;
using Corvane::Viewer::ChannelListViewModel;
using CorvaneTest::FindQuickItem;
using CorvaneTest::WaitForGui;
using CorvaneTest::WaitForPolished;

constexpr int kSide = 360;

// A control whose source stays open and whose pictures the test hands in.
class StillControl : public MediaControlBase
{
public:
    using MediaControlBase::MediaControlBase;
    FrameSourceBase* source() const override { return &m_source; }
    void open() override {}
    void close() override {}
    void setSpeed(float, qlonglong) override {}
    void seek(qlonglong) override {}
    void play(qlonglong) override {}
    void pause() override {}
    void step(bool, qlonglong) override {}
    mutable FrameSourceBase m_source;
};

// A 180-degree fisheye of ffmpeg's test pattern, planar 4:2:0.
QByteArray FisheyePicture(const CorvaneTest::TempDir& dir)
{
    const std::string path = dir.file("fisheye.yuv");
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc2=size=720x360:rate=1 -frames:v 1 -vf "
                            "\"v360=input=e:output=fisheye:h_fov=180:v_fov=180:w="
        + std::to_string(kSide) + ":h=" + std::to_string(kSide) + ",format=yuv420p\" -f rawvideo " + path;
    if (CorvaneTest::RunCommand(cmd) != 0)
        return {};
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return QByteArray(bytes.data(), static_cast<int>(bytes.size()));
}

QVideoFrame Frame(const QByteArray& picture)
{
    QVideoFrame frame(picture.size(), QSize(kSide, kSide), kSide, QVideoFrame::Format_YUV420P);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    std::memcpy(frame.bits(), picture.constData(), static_cast<size_t>(picture.size()));
    frame.unmap();
    return frame;
}

// Whether the item's part of the window shows a picture: at least a fifth
// of it neither black nor a single grey.
bool ShowsPicture(QQuickWindow* window, QQuickItem* item)
{
    if (!window->isExposed())
        return false;
    const QImage shot = window->grabWindow();
    const qreal scale = shot.width() / qreal(window->width());
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRect pixels(QPointF(area.topLeft() * scale).toPoint(), QPointF(area.bottomRight() * scale).toPoint());
    int coloured = 0, all = 0;
    for (int y = pixels.top(); y < pixels.bottom(); y += 4)
        for (int x = pixels.left(); x < pixels.right(); x += 4) {
            const QColor c = shot.pixelColor(x, y);
            ++all;
            if (c.saturation() > 60 && c.value() > 40)
                ++coloured;
        }
    return all > 0 && coloured * 5 >= all;
}

void UseStillControl(CorvaneMediaPlayer* player)
{
    player->setControlFactory([](Corvane::Media::MediaControlChoice::Kind, QObject* parent, bool) -> MediaControlBase* {
        return new StillControl(parent);
    });
}

class DeviceListChannelViewTest : public DevicePageFixture
{
protected:
    void SetUp() override
    {
        DevicePageFixture::SetUp();
        // Channel 1 of the recorder is a wall fisheye turned by 30 degrees.
        auto event = std::make_shared<FullInfoEvent>();
        Core::Device recorder;
        ASSERT_TRUE(m_bridge->DB()->FindDevice("rec", recorder));
        DeviceChannel& channel = recorder.channels["1"];
        channel.fisheyeEnable = true;
        channel.fisheyeMount = 1;
        channel.fisheyeLensType = "FV-5120";
        channel.fisheyeRollAngle = 30.0f;
        event->devices["rec"] = recorder;
        m_bridge->DB()->UpdateByEvent(event);
        Corvane::Media::registerMediaFrameworkTypes();
        Corvane::Media::MediaThreadPool::Initialize();
        m_picture = FisheyePicture(m_dir);
    }

    QQuickItem* item(const char* name) { return FindQuickItem(m_view.get(), QString::fromLatin1(name)); }

    void click(QQuickWindow* window, QQuickItem* target)
    {
        const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    }

    // Hands the player a picture every 40 ms while the test waits.
    void feed(CorvaneMediaPlayer* player)
    {
        auto* timer = new QTimer(player);
        qlonglong t = 0;
        QObject::connect(timer, &QTimer::timeout, player, [this, player, t]() mutable {
            if (player->mediaSource())
                player->onNewVideoFrame(Frame(m_picture), t += 40, false);
        });
        timer->start(40);
    }

    CorvaneTest::TempDir m_dir;
    QByteArray m_picture;
    std::unique_ptr<QQuickView> m_view;
};

TEST_F(DeviceListChannelViewTest, PreviewAndRotationWindowFollowTheFisheyeSettings)
{
    const bool canGrab = CorvaneTest::CanGrabWindows();
    ASSERT_FALSE(m_picture.isEmpty()) << "ffmpeg made no fisheye picture";
    ChannelListViewModel model(m_bridge.get());
    m_view = std::make_unique<QQuickView>();
    m_view->setInitialProperties({{"viewModel", QVariant::fromValue<QObject*>(&model)}, {"fisheyeSupport", true}});
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->setSource(QUrl(QStringLiteral("qrc:/Setup/Device/DeviceListChannelView.qml")));
    ASSERT_EQ(m_view->status(), QQuickView::Ready) << m_view->errors().value(0).toString().toStdString();
    m_view->resize(640, 820);
    m_view->show();
    QQuickItem* root = m_view->rootObject();
    auto* preview = root->findChild<CorvaneMediaPlayer*>(QStringLiteral("channelPreviewPlayer"));
    ASSERT_NE(preview, nullptr);
    UseStillControl(preview);
    feed(preview);

    // One fisheye channel: its settings, and a preview of it turned by its roll.
    model.selectChannels({QStringLiteral("rec_1")});
    ASSERT_TRUE(WaitForGui([&] { return preview->mediaSource() != nullptr; }));
    EXPECT_TRUE(item("dewarpSwitch")->property("checked").toBool());
    EXPECT_EQ(item("mountBox")->property("currentIndex").toInt(), 1);
    EXPECT_EQ(item("lensBox")->property("currentText").toString(), QStringLiteral("FV-5120"));
    EXPECT_EQ(item("rollField")->property("text").toString(), QStringLiteral("30"));
    EXPECT_TRUE(item("channelPreview")->isVisible());
    EXPECT_TRUE(item("fisheyeRotationLink")->isVisible());
    EXPECT_EQ(preview->mediaParam()->deviceId(), QStringLiteral("rec"));
    EXPECT_EQ(preview->mediaParam()->channelId(), QStringLiteral("1"));
    EXPECT_TRUE(preview->enableFisheyeDewarp());
    EXPECT_TRUE(preview->supportFisheyeDewarp());
    EXPECT_NE(preview->dewarper(), nullptr);
    EXPECT_FLOAT_EQ(preview->fisheyeRotation(), 30.0f);
    item("rollField")->setProperty("text", QStringLiteral("45"));
    EXPECT_FLOAT_EQ(preview->fisheyeRotation(), 45.0f);
    if (canGrab) {
        EXPECT_TRUE(WaitForGui([&] { return ShowsPicture(m_view.get(), item("channelPreview")); }));
        EXPECT_TRUE(CorvaneTest::SaveWindowShot(m_view.get(), QStringLiteral(CORVANE_SETUP_SCREENSHOTS),
                                                QStringLiteral("setup_channel_fisheye")));
    }

    // Dewarping off: no dewarper, no rotation, mount and type locked.
    item("dewarpSwitch")->setProperty("checked", false);
    EXPECT_FALSE(preview->enableFisheyeDewarp());
    EXPECT_EQ(preview->dewarper(), nullptr);
    EXPECT_FALSE(item("fisheyeRotationLink")->isVisible());
    EXPECT_FALSE(item("mountBox")->isEnabled());
    EXPECT_FALSE(item("lensBox")->isEnabled());
    item("dewarpSwitch")->setProperty("checked", true);
    EXPECT_NE(preview->dewarper(), nullptr);
    EXPECT_FLOAT_EQ(preview->fisheyeRotation(), 45.0f);

    // The rotation window: 562 by 700, always dewarped, at the field's roll.
    auto* loader = root->findChild<QObject*>(QStringLiteral("fisheyeRotationLoader"));
    ASSERT_NE(loader, nullptr);
    loader->setProperty("active", true);
    auto* popup = qobject_cast<QQuickWindow*>(qvariant_cast<QObject*>(loader->property("item")));
    ASSERT_NE(popup, nullptr);
    auto* rotating = popup->findChild<CorvaneMediaPlayer*>(QStringLiteral("rotationPreviewPlayer"));
    ASSERT_NE(rotating, nullptr);
    UseStillControl(rotating);
    feed(rotating);
    click(m_view.get(), item("fisheyeRotationLink"));
    ASSERT_TRUE(WaitForGui([&] { return popup->isVisible() && rotating->mediaSource() != nullptr; }));
    EXPECT_EQ(popup->size(), QSize(562, 700));
    EXPECT_TRUE(rotating->enableFisheyeDewarp());
    EXPECT_NE(rotating->dewarper(), nullptr);
    EXPECT_FLOAT_EQ(rotating->fisheyeRotation(), 45.0f);
    EXPECT_EQ(FindQuickItem(popup, QStringLiteral("rotationRollField"))->property("text").toString(),
              QStringLiteral("45"));

    // A drag a quarter turn around the centre (clockwise on the screen), on
    // the laid-out window: the first input event would lay it out otherwise,
    // moving the centre under the pointer.
    ASSERT_TRUE(WaitForPolished(popup));
    QQuickItem* area = FindQuickItem(popup, QStringLiteral("rotationDragArea"));
    ASSERT_NE(area, nullptr);
    const QPointF centre = area->mapToScene(QPointF(area->width() / 2, area->height() / 2));
    const QPoint from = (centre + QPointF(120, 0)).toPoint();
    const QPoint to = (centre + QPointF(0, 120)).toPoint();
    QTest::mousePress(popup, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(popup, (centre + QPointF(85, 85)).toPoint());
    QTest::mouseMove(popup, to);
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, to);
    // A quarter turn on from 45, give or take the whole pixels the pointer
    // moves by around a centre that may fall between two.
    const double turned = 45.0
        + (std::atan2(to.y() - centre.y(), to.x() - centre.x()) - std::atan2(from.y() - centre.y(), from.x() - centre.x()))
              * 180.0 / M_PI;
    ASSERT_NEAR(turned, 135.0, 0.5);
    EXPECT_NEAR(popup->property("rollAngle").toDouble(), turned, 0.11);
    EXPECT_NEAR(rotating->fisheyeRotation(), turned, 0.11f);
    EXPECT_NEAR(FindQuickItem(popup, QStringLiteral("rotationRollField"))->property("text").toString().toDouble(),
                turned, 0.11);
    if (canGrab) {
        EXPECT_TRUE(WaitForGui([&] { return ShowsPicture(popup, FindQuickItem(popup, QStringLiteral("rotationPreview"))); }));
        EXPECT_TRUE(CorvaneTest::SaveWindowShot(popup, QStringLiteral(CORVANE_SETUP_SCREENSHOTS),
                                                QStringLiteral("setup_fisheye_rotation")));
    }

    // Apply: the roll comes back to the page and the channel's fisheye
    // settings are saved with it.
    QSignalSpy applied(&model, &ChannelListViewModel::applyResult);
    click(popup, FindQuickItem(popup, QStringLiteral("rotationApplyButton")));
    ASSERT_TRUE(WaitForGui([&] { return applied.size() == 1; }));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(rotating->mediaSource(), nullptr);
    EXPECT_NEAR(item("rollField")->property("text").toString().toDouble(), turned, 0.11);
    EXPECT_NEAR(preview->fisheyeRotation(), turned, 0.11);
    ASSERT_EQ(m_core->CallsOf("SaveChannels").size(), 1u);
    auto saved = std::static_pointer_cast<SaveChannelsRequest>(m_core->CallsOf("SaveChannels").at(0).request);
    ASSERT_EQ(saved->channels.size(), 1u);
    EXPECT_TRUE(saved->channels[0].fisheyeEnable);
    EXPECT_EQ(saved->channels[0].fisheyeMount, 1);
    EXPECT_EQ(saved->channels[0].fisheyeLensType, "FV-5120");
    EXPECT_NEAR(saved->channels[0].fisheyeRollAngle, turned, 0.11);

    // Two channels: no preview, no roll field.
    model.selectChannels({QStringLiteral("rec_1"), QStringLiteral("rec_2")});
    ASSERT_TRUE(WaitForGui([&] { return preview->mediaSource() == nullptr; }));
    EXPECT_FALSE(item("channelPreview")->isVisible());
    EXPECT_FALSE(item("rollField")->isEnabled());

    // The fisheye setting off hides every fisheye row.
    root->setProperty("fisheyeSupport", false);
    EXPECT_FALSE(item("dewarpSwitch")->isVisible());
    EXPECT_FALSE(item("mountBox")->isVisible());
    EXPECT_FALSE(item("rollField")->isVisible());
    EXPECT_FALSE(item("fisheyeRotationLink")->isVisible());
    m_view.reset();

    if (!canGrab) {
        CorvaneTest::RunThisTestUnderXvfb("DeviceListChannelViewTest.PreviewAndRotationWindowFollowTheFisheyeSettings");
    }
}

} // namespace
