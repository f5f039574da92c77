// The till text control against a stand-in core: the POS stream it opens
// (the till in the channel's place), that playback requests send nothing,
// and the frames it hands on.

#include "FakeMediaCoreLink.h"

#include <LogCapture.h>

#include <MediaControl/PosMediaControl.h>

#include <Media/MetadataSourceFrame.h>
#include <Media/VideoSourceFrame.h>

#include <QCoreApplication>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

using namespace MediaControlTest;
using Corvane::Media::CorvaneMediaParam;
using Corvane::Media::MediaControlBase;
using Corvane::Media::MetaFrameSharedPtr;
using Corvane::Media::PosMediaControl;

namespace {

std::unique_ptr<PosMediaControl> MakeControl(const std::shared_ptr<FakeMediaCoreLink>& link)
{
    auto control = std::make_unique<PosMediaControl>(nullptr, link);
    CorvaneMediaParam param;
    param.setDeviceId(QStringLiteral("dev-1"));
    param.setChannelId(QStringLiteral("3"));
    param.setPosId(QStringLiteral("2"));
    param.setSessionId(QStringLiteral("sess"));
    param.setTrackId(4);
    param.setStartTime(1700000000000);
    control->setMediaParam(&param);
    return control;
}

using CorvaneTest::LogCapture;

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

} // namespace

TEST(PosMediaControl, OpensTheTillsStreamAndSendsNoPlaybackControl)
{
    auto link = std::make_shared<FakeMediaCoreLink>();
    auto control = MakeControl(link);
    QSignalSpy results(control.get(), &MediaControlBase::openResult);
    control->open();
    ASSERT_TRUE(WaitFor([&] { return results.count() == 1; }));
    EXPECT_EQ(results.at(0).at(0).value<MediaControlBase::Error>(), MediaControlBase::NoError);
    const auto opens = link->Sent<DeviceMediaOpenRequest>("DeviceMediaOpen");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0]->deviceID, "dev-1");
    EXPECT_EQ(opens[0]->channelID, "2");
    EXPECT_EQ(opens[0]->mediaID, control->mediaId().toStdString());
    EXPECT_EQ(opens[0]->mediaRequestInfo.streamType, static_cast<int>(Corvane::Device::MediaStreamType::PosPlayback));
    EXPECT_EQ(opens[0]->mediaRequestInfo.startTime, 1700000000000);
    EXPECT_EQ(opens[0]->mediaRequestInfo.endTime, 0);
    EXPECT_EQ(opens[0]->mediaRequestInfo.overlappedId, 4);
    EXPECT_EQ(opens[0]->mediaRequestInfo.sessionId, "sess");
    EXPECT_FLOAT_EQ(opens[0]->mediaRequestInfo.speed, 1.0f);
    EXPECT_EQ(control->source(), nullptr);

    control->seek(1700000005000);
    control->setSpeed(4.0f, 1700000005000);
    control->pause();
    control->play(0);
    control->step(true, 0);
    link->core->Drain();
    EXPECT_TRUE(link->Sent<DeviceMediaControlRequest>("DeviceMediaControl").empty());

    link->core->SetErrorCode("DeviceMediaOpen", ErrorCode::NetworkError);
    control->open();
    ASSERT_TRUE(WaitFor([&] { return results.count() == 2; }));
    EXPECT_EQ(results.at(1).at(0).value<MediaControlBase::Error>(), MediaControlBase::ResourceError);

    control->close();
    link->core->Drain();
    const auto closes = link->Sent<DeviceMediaCloseRequest>("DeviceMediaClose");
    ASSERT_FALSE(closes.empty());
    EXPECT_EQ(closes.back()->channelID, "2");
}

TEST(PosMediaControl, HandsOnMetadataTextUpToItsSize)
{
    auto link = std::make_shared<FakeMediaCoreLink>();
    auto control = MakeControl(link);
    QSignalSpy frames(control.get(), &PosMediaControl::newMetaFrame);
    control->open();
    ASSERT_TRUE(WaitFor([&] { return !link->Sent<DeviceMediaOpenRequest>("DeviceMediaOpen").empty(); }));
    auto handler = link->Sent<DeviceMediaOpenRequest>("DeviceMediaOpen")[0]->mediaRequestInfo.mediaStreamHandler;

    const std::string xml = "<tt:POSData/>";
    handler(std::make_shared<Corvane::Media::MetadataSourceFrame>(reinterpret_cast<const uint8_t*>(xml.data()),
                                                                   xml.size()));
    // A payload with no terminating zero is read to its size and no further;
    // one with a zero inside ends there.
    const char unterminated[] = {'a', 'b', 'c'};
    handler(std::make_shared<Corvane::Media::MetadataSourceFrame>(reinterpret_cast<const uint8_t*>(unterminated), 3));
    const char inner[] = {'x', '\0', 'y'};
    handler(std::make_shared<Corvane::Media::MetadataSourceFrame>(reinterpret_cast<const uint8_t*>(inner), 3));
    handler(std::make_shared<Corvane::Media::MetadataSourceFrame>(nullptr, 0));
    const uint8_t video[] = {0, 0, 0, 1};
    handler(std::make_shared<Corvane::Media::VideoSourceFrame>(video, sizeof video));

    ASSERT_EQ(frames.count(), 4);
    EXPECT_EQ(frames.at(0).at(0).value<MetaFrameSharedPtr>()->text, xml);
    EXPECT_EQ(frames.at(1).at(0).value<MetaFrameSharedPtr>()->text, "abc");
    EXPECT_EQ(frames.at(2).at(0).value<MetaFrameSharedPtr>()->text, "x");
    EXPECT_EQ(frames.at(2).at(0).value<MetaFrameSharedPtr>()->dataSize(), 3);
    EXPECT_TRUE(frames.at(3).at(0).value<MetaFrameSharedPtr>()->text.empty());

    // Once the control is gone, a late frame reaches nothing.
    control.reset();
    handler(std::make_shared<Corvane::Media::MetadataSourceFrame>(reinterpret_cast<const uint8_t*>(xml.data()),
                                                                   xml.size()));
}

// The stand-alone player has no core: opening and closing send nothing,
// answer nothing and keep the id the control was made with.
TEST(PosMediaControl, WithoutACoreNothingOpensAndTheIdStays)
{
    auto control = MakeControl(nullptr);
    const QString id = control->mediaId();
    ASSERT_FALSE(id.isEmpty());
    QSignalSpy results(control.get(), &MediaControlBase::openResult);
    QSignalSpy ids(control.get(), &MediaControlBase::mediaIdChanged);
    LogCapture log;
    control->open();
    control->open();
    control->close();
    control->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(ids.count(), 0);
    EXPECT_EQ(control->mediaId(), id);
    // Each open request is built and written down, the close requests only built.
    const std::string lines = log.text();
    EXPECT_EQ(Count(lines, "PosMediaControl::open(), streamType=8, deviceUUID=dev-1, channelID=2"), 2u) << lines;
    EXPECT_EQ(Count(lines, "close()"), 0u) << lines;
}
