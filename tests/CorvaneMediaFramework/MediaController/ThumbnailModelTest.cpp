/*
 * Drives ThumbnailModel against a fake link that records requests and lets a test answer them by
 * hand. A refresh works out the picture size and the strip layout, waits for the hold time and
 * then asks for a strip; the reply is decoded and stored under its start time, or leaves a null
 * image as placeholder. Hovered pictures take a separate path, with one request in flight at a
 * time. The hold runs on the event loop, so a test has to turn the loop before it looks for the
 * first request. The last test covers the size limit of the image decoder alone.
 */
#include "FakeTimelineLink.h"

#include <MediaController/ThumbnailModel.h>

#include <Image/BoundedImageDecode.h>
#include <Requests/DeviceMaintenanceRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

using Corvane::Device::DeviceThumbnailRequest;
using Corvane::Device::DeviceThumbnailResponse;
using Corvane::Media::ThumbnailModel;

namespace {

constexpr qint64 kStart = 1715335200000; // 2024-05-10 10:00 UTC
constexpr qint64 kHour = 3600000;

// Encodes a real JPEG of the given size, so that a reply goes through the model's own decoding and
// size checks.
std::shared_ptr<DeviceThumbnailResponse> Jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    auto reply = std::make_shared<DeviceThumbnailResponse>();
    reply->data.assign(bytes.begin(), bytes.end());
    return reply;
}

// Turns the event loop until the condition holds or the time is up. The condition is read once
// more at the end, so the result tells which of the two happened.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 2000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class ThumbnailModelTest : public TimelineTest::LinkFixture
{
protected:
    void SetUp() override
    {
        Corvane::Core::Device device;
        device.capability.supportThumbnail = true;
        Corvane::Core::DeviceChannel wide;
        // Channel 1 keeps the default shape and channel 2 is 4:3; channel 9, used below, is left
        // out on purpose of this device.
        device.channels["1"] = wide;
        Corvane::Core::DeviceChannel square;
        square.aspectRatioWidth = 4;
        square.aspectRatioHeight = 3;
        device.channels["2"] = square;
        link->devices["d"] = device;
        model.setHoldInterval(0);
    }

    // The first strip of an hour on 1000 px, answered.
    void firstStrip()
    {
        // Returns once the request is out and leaves it unanswered, so a test can look at the
        // state in flight and choose the reply.
        model.refreshTimelineThumbnail("d", "1", 0, kStart, kStart + kHour, 1000, 50);
        ASSERT_TRUE(WaitFor([&] { return link->requests<DeviceThumbnailRequest>().size() == 1; }));
    }

    ThumbnailModel model;
};

TEST_F(ThumbnailModelTest, SizeFromTheChannelsShape)
{
    struct Case
    {
        const char* channel;
        int height;
        int width;
        int even;
    };
    // The height is made even first and the width follows from it: 52 at 16:9 is 92.4 and gives
    // 92, 52 at 4:3 is 69.3 and gives 70. The unknown channel 9 gets the same size as channel 1.
    for (const Case& c : {Case{"1", 50, 88, 50}, Case{"1", 51, 92, 52}, Case{"9", 50, 88, 50}, Case{"2", 51, 70, 52}}) {
        model.refreshTimelineThumbnail("d", c.channel, 0, kStart, kStart + kHour, 1000, c.height);
        EXPECT_EQ(model.thumbnailWidth(), c.width) << c.channel << " " << c.height;
        EXPECT_EQ(model.thumbnailHeight(), c.even);
    }
}

TEST_F(ThumbnailModelTest, HourOnAThousandPixelsAsksOneStripAfterTheHold)
{
    // A hold of one minute outlasts the test, so the request stays in waiting().
    model.setHoldInterval(60000);
    model.refreshTimelineThumbnail("d", "1", 0, kStart, kStart + kHour, 1000, 50);
    EXPECT_TRUE(model.thumbnailCap());
    EXPECT_TRUE(model.isLoading());
    const auto* layout = model.layout("d_1_0");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->columns, 12);
    // One pixel stands for 3600 ms, so a picture 88 px wide covers 316800 ms. 1000 px need 11.4
    // such pictures, rounded up to 12 columns.
    EXPECT_EQ(layout->span, 12 * 316800);
    // Nothing goes out while the hold runs.
    QCoreApplication::processEvents();
    EXPECT_TRUE(link->requests<DeviceThumbnailRequest>().empty());
    EXPECT_TRUE(model.holding());
    EXPECT_EQ(model.waiting(), (QList<qint64>{kStart}));
}

TEST_F(ThumbnailModelTest, StripsArriveDecodedAndScrollingAsksOnlyTheNeighbour)
{
    firstStrip();
    const auto sent = link->requests<DeviceThumbnailRequest>();
    EXPECT_EQ(sent[0]->fromDate, kStart);
    EXPECT_EQ(sent[0]->toDate, kStart + 12 * 316800);
    EXPECT_EQ(sent[0]->width, 88);
    EXPECT_EQ(sent[0]->height, 50);
    EXPECT_EQ(sent[0]->column, 12);
    EXPECT_EQ(sent[0]->row, 1);
    EXPECT_EQ(sent[0]->channelID, "1");
    // mouseX is ignored while a strip is in flight.
    model.setMouseX(100);
    EXPECT_FALSE(model.selectRectangleVisible());

    QSignalSpy loaded(&model, &ThumbnailModel::additionalThumbnailLoaded);
    ASSERT_TRUE(link->answer<DeviceThumbnailRequest>(Jpeg(88 * 12, 50)));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_FALSE(model.isLoading());
    // The reply filled the store; this refresh of the same window picks the strip for display. One
    // strip covers the whole hour, so front and rear show the same picture and nothing more is
    // asked.
    model.refreshTimelineThumbnail("d", "1", 0, kStart, kStart + kHour, 1000, 50);
    EXPECT_EQ(model.frontThumbnail().width(), 88 * 12);
    EXPECT_EQ(model.rearThumbnail().width(), 88 * 12);
    EXPECT_EQ(model.frontThumbnailPosition(), 0.f);
    EXPECT_EQ(link->requests<DeviceThumbnailRequest>().size(), 1u);

    model.setMouseX(100);
    EXPECT_TRUE(model.selectRectangleVisible());
    // The rectangle snaps to the left edge of the picture under the mouse: x = 100 lies in the
    // second one, which starts at 88.
    EXPECT_EQ(model.selectRectanglePosition(), 88.f);

    // Scrolling past the strip's end asks for the next strip on its grid.
    model.refreshTimelineThumbnail("d", "1", 0, kStart + 10 * 60000, kStart + kHour + 10 * 60000, 1000, 50);
    const auto next = link->requests<DeviceThumbnailRequest>();
    ASSERT_EQ(next.size(), 2u);
    // The window now ends 4200000 ms after kStart, past the first strip's 3801600, so the second
    // strip starts there. It is asked for at once, without a hold, because the scale is unchanged.
    // The first strip begins ten minutes before the window, hence the negative position.
    EXPECT_EQ(next[1]->fromDate, kStart + 12 * 316800);
    EXPECT_LT(model.frontThumbnailPosition(), 0.f);
}

TEST_F(ThumbnailModelTest, ZoomResetsAndLateRepliesOnlyDropTheirPlaceholder)
{
    firstStrip();
    QSignalSpy loaded(&model, &ThumbnailModel::additionalThumbnailLoaded);
    // Two hours on the same width double the time per pixel, so strips laid out for the old scale
    // no longer fit and are dropped.
    model.refreshTimelineThumbnail("d", "1", 0, kStart, kStart + 2 * kHour, 1000, 50); // zoom
    EXPECT_EQ(model.strips("d_1_0"), nullptr);
    ASSERT_TRUE(link->answer<DeviceThumbnailRequest>(Jpeg(88 * 12, 50)));
    // The late reply is still announced but must not bring the old strip back; the request for the
    // new scale follows.
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(model.strips("d_1_0"), nullptr);
    ASSERT_TRUE(WaitFor([&] { return link->requests<DeviceThumbnailRequest>().size() == 2; }));
}

TEST_F(ThumbnailModelTest, FailedEmptyAndOversizedStripsStayPlaceholders)
{
    struct Case
    {
        std::shared_ptr<Corvane::ResponseBase> reply;
    };
    auto failed = std::make_shared<DeviceThumbnailResponse>();
    failed->errorCode = Corvane::ErrorCode::NetworkError;
    auto garbage = std::make_shared<DeviceThumbnailResponse>();
    garbage->data = {0xFF, 0xD8, 0x00, 0x01};
    // In order: an error code, no data, bytes that hold no picture, a strip three times as wide as
    // asked, and no reply object at all.
    for (const auto& reply : std::vector<std::shared_ptr<Corvane::ResponseBase>>{
             failed, std::make_shared<DeviceThumbnailResponse>(), garbage, Jpeg(88 * 12 * 3, 50), nullptr}) {
        // Requests recorded in the round before must not count, and a new model has no placeholder
        // yet.
        link->forget();
        ThumbnailModel fresh;
        fresh.setHoldInterval(0);
        fresh.refreshTimelineThumbnail("d", "1", 0, kStart, kStart + kHour, 1000, 50);
        ASSERT_TRUE(WaitFor([&] { return link->requests<DeviceThumbnailRequest>().size() == 1; }));
        ASSERT_TRUE(link->answer<DeviceThumbnailRequest>(reply));
        const auto* strips = fresh.strips("d_1_0");
        ASSERT_NE(strips, nullptr);
        ASSERT_EQ(strips->size(), 1u);
        EXPECT_TRUE(strips->begin()->second.isNull());
        // The placeholder is not asked again.
        fresh.refreshTimelineThumbnail("d", "1", 0, kStart, kStart + kHour, 1000, 50);
        // With no hold, a repeated request would leave during this turn of the loop and be counted
        // below.
        QCoreApplication::processEvents();
        EXPECT_EQ(link->requests<DeviceThumbnailRequest>().size(), 1u);
    }
}

TEST_F(ThumbnailModelTest, DegenerateWindowsAskNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        qint64 start;
        qint64 end;
        float width;
    };
    // An empty window, a reversed one, no width, a width that is not a number, 5 ms spread over
    // 1000 px, and an infinite width.
    for (const Case& c : {Case{kStart, kStart, 1000}, Case{kStart + kHour, kStart, 1000}, Case{kStart, kStart + kHour, 0},
                          Case{kStart, kStart + kHour, nan}, Case{kStart, kStart + 5, 1000},
                          Case{kStart, kStart + kHour, std::numeric_limits<float>::infinity()}}) {
        model.refreshTimelineThumbnail("d", "1", 0, c.start, c.end, c.width, 50);
        // Gives a wrongly queued request the chance to go out, so that the check after the loop
        // can see it.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(link->requests<DeviceThumbnailRequest>().empty());
    model.refreshTimelineThumbnail("d", "1", 0, kStart, kStart + kHour, 1000, 0);
    model.refreshHoveredThumbnail("", "", 0, 0, false);
    EXPECT_FALSE(model.hoveredThumbnailVisible());
}

TEST_F(ThumbnailModelTest, HoveredPictureOnePerSecondAndCatchingUp)
{
    // Both times are cut down to the whole second kStart, so the second call finds its picture
    // already asked for.
    model.refreshHoveredThumbnail("d", "1", 0, kStart + 700, false);
    model.refreshHoveredThumbnail("d", "1", 0, kStart + 200, false);
    auto sent = link->requests<DeviceThumbnailRequest>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->fromDate, kStart);
    EXPECT_EQ(sent[0]->width, 220);
    EXPECT_EQ(sent[0]->height, 124);
    model.refreshHoveredThumbnail("d", "1", 0, kStart + 3000, false); // waits for the reply
    EXPECT_EQ(link->requests<DeviceThumbnailRequest>().size(), 1u);
    // The reply shows its picture and also frees the path for the time that was waiting, kStart +
    // 3000.
    ASSERT_TRUE(link->answer<DeviceThumbnailRequest>(Jpeg(220, 124)));
    EXPECT_TRUE(model.hoveredThumbnailVisible());
    sent = link->requests<DeviceThumbnailRequest>();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]->fromDate, kStart + 3000);
    // Four times the asked size is refused: hidden, as after a failure.
    ASSERT_TRUE(link->answer<DeviceThumbnailRequest>(Jpeg(880, 496)));
    EXPECT_FALSE(model.hoveredThumbnailVisible());
}

TEST(BoundedImageDecodeTest, RefusesPicturesLargerThanAllowed)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    // The limits are inclusive: 40 x 30 passes at exactly 40 x 30, and one pixel less in either
    // direction gives a null image.
    EXPECT_EQ(Corvane::DecodeBoundedImage(bytes, 40, 30).size(), QSize(40, 30));
    EXPECT_TRUE(Corvane::DecodeBoundedImage(bytes, 39, 30).isNull());
    EXPECT_TRUE(Corvane::DecodeBoundedImage(bytes, 40, 29).isNull());
    // Bytes that cannot be decoded and an empty buffer end the same way, as a null image.
    EXPECT_TRUE(Corvane::DecodeBoundedImage(QByteArray("not a picture"), 100, 100).isNull());
    EXPECT_TRUE(Corvane::DecodeBoundedImage(std::vector<unsigned char>{}, 100, 100).isNull());
}

} // namespace
