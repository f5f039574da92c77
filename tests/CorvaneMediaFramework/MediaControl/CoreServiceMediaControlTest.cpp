// The device media control against a stand-in core: what it asks the core
// for, how it answers failures, the frames of a superseded playback command,
// the reopen timers (shortened), the dual-stream rule, sleep and local
// recording.

#include "FakeMediaCoreLink.h"

#include <Export/FileWriteManager.h>
#include <MediaControl/CoreServiceMediaControl.h>
#include <MediaControl/LocalRecordingWriter.h>

#include <Events/ChannelStatusEvent.h>
#include <Events/MediaDisconnectedEvent.h>
#include <Media/AudioSourceFrame.h>
#include <Media/MediaSourceFrameQueue.h>
#include <Media/VideoSourceFrame.h>
#include <TestSupport.h>

#include <QDir>
#include <QFileInfo>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

using namespace MediaControlTest;
using Corvane::Media::CoreServiceMediaControl;
using Corvane::Media::CorvaneMediaParam;
using Corvane::Media::FrameSourceBase;
using Corvane::Media::LocalRecordingWriter;
using Corvane::Media::MediaControlBase;

namespace {

// Builds a four-byte picture for the control to sort. The tests choose cseq, the stamp of the
// playback command a frame belongs to, and the time in milliseconds. After a seek, the control
// tells a frame of the old command from one of the new by cseq alone, so Video(4, 2000) is dropped
// where Video(5, 500000) is kept.
std::shared_ptr<Media::VideoSourceFrame> Video(std::uint8_t cseq, std::int64_t time)
{
    const std::uint8_t payload[4] = {0, 0, 0, 1};
    auto frame = std::make_shared<Media::VideoSourceFrame>(payload, sizeof payload);
    frame->cseq = cseq;
    frame->timestampMsec = time;
    frame->sourceType = 1;
    return frame;
}

// A recording writer that stores nothing and counts the frames handed to it. The count lives in
// the test, not in the writer, because the control takes ownership of the writer and the test
// still has to read the number.
class CountingWriter : public LocalRecordingWriter
{
public:
    explicit CountingWriter(int* frames)
        : m_frames(frames)
    {
    }
    void write(const std::shared_ptr<Media::MediaSourceFrameBase>&) override { ++*m_frames; }

private:
    // Not owned. The int must outlive the writer, so the recording test declares its counter
    // before the controls that hold the writers.
    int* m_frames;
};

class MediaControlOverCore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_link = std::make_shared<FakeMediaCoreLink>();
        m_link->AddChannel("dev-1");
    }

    // Makes a control that is set up but not opened, so a test can attach its signal spies first.
    // At the default size of 1920x1080, LiveAuto resolves to the high stream; tests of the
    // dual-stream rule shrink the size afterwards.
    std::unique_ptr<CoreServiceMediaControl> MakeControl(int streamType, int width = 1920, int height = 1080)
    {
        auto control = std::make_unique<CoreServiceMediaControl>(nullptr, false, m_link);
        CorvaneMediaParam param;
        param.setDeviceId(QStringLiteral("dev-1"));
        param.setChannelId(QStringLiteral("1"));
        param.setStreamType(static_cast<CorvaneMediaParam::StreamType>(streamType));
        // Tests feed frames later than this, such as 1700000123000, which is 123 seconds on. A
        // reopen at the last frame can then be told from one that starts over.
        param.setStartTime(1700000000000);
        // param ends with this function, so the control may use the pointer only during the call.
        control->setMediaParam(&param);
        control->updateOutputParam(1.0, width, height);
        // Milliseconds. The first value is the reconnect period, which tests read back as
        // reopenIntervalMsec() == 50. Waits elsewhere in these tests are chosen against it, such
        // as the 60 ms after a final close.
        control->setReopenPeriods(50, 20, 80);
        return control;
    }

    // Returns the opens sent over the link so far, by whichever control, in the order sent. The
    // list only grows, so a test with several controls or reopens notes the size first and
    // compares against that.
    std::vector<std::shared_ptr<DeviceMediaOpenRequest>> Opens() const
    {
        return m_link->Sent<DeviceMediaOpenRequest>("DeviceMediaOpen");
    }
    std::vector<std::shared_ptr<DeviceMediaControlRequest>> Controls() const
    {
        return m_link->Sent<DeviceMediaControlRequest>("DeviceMediaControl");
    }
    // Hands a frame over as the device client does: through the handler
    // given with the control's current open.
    void Feed(const CoreServiceMediaControl& control, const std::shared_ptr<Media::MediaSourceFrameBase>& frame) const
    {
        // Closed sessions stay in the list, so a frame can also be fed to a control that is
        // asleep, which then has to ignore it itself.
        for (const auto& open : Opens())
            if (open->mediaID == control.mediaId().toStdString()) {
                open->mediaRequestInfo.mediaStreamHandler(frame);
                return;
            }
        // Without this, a frame that reached no handler would look the same as one the control
        // dropped, and the tests that expect an empty queue would pass for the wrong reason.
        ADD_FAILURE() << "no open of the control's session";
    }

    // Shared with the controls, so requests can still be read after a control has closed or gone.
    std::shared_ptr<FakeMediaCoreLink> m_link;
};

} // namespace

TEST_F(MediaControlOverCore, LiveOpenAsksTheCoreOnceAndReportsSuccess)
{
    auto control = MakeControl(CorvaneMediaParam::LiveAuto);
    QSignalSpy results(control.get(), &MediaControlBase::openResult);
    QSignalSpy ids(control.get(), &MediaControlBase::mediaIdChanged);
    control->open();
    control->open(); // already open: nothing more is sent
    // The answer comes back later than open() returns, so the result is waited for instead of read
    // at once.
    ASSERT_TRUE(WaitFor([&] { return results.count() == 1; }));
    EXPECT_EQ(results.at(0).at(0).value<MediaControlBase::Error>(), MediaControlBase::NoError);
    // One id change for two open() calls shows that the second call did not start a new session
    // behind the first.
    EXPECT_EQ(ids.count(), 1);
    const auto opens = Opens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0]->deviceID, "dev-1");
    EXPECT_EQ(opens[0]->channelID, "1");
    EXPECT_EQ(opens[0]->mediaID, control->mediaId().toStdString());
    EXPECT_EQ(opens[0]->mediaRequestInfo.streamType, 1); // LiveHigh at 1920x1080
    // This handler is the way frames get into the control; Feed calls the very same one.
    EXPECT_TRUE(opens[0]->mediaRequestInfo.mediaStreamHandler);
    EXPECT_EQ(control->frameSource()->videoProfile(), QStringLiteral("Live(H)"));

    // Closing must name the session that was opened, since the core knows it by mediaID.
    control->close();
    const auto closes = m_link->Sent<DeviceMediaCloseRequest>("DeviceMediaClose");
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0]->mediaID, opens[0]->mediaID);
}

TEST_F(MediaControlOverCore, AbnormalChannelOrMissingChannelFailsWithoutARequest)
{
    // The channel exists but has status 3, which the control must refuse. The other case,
    // "unknown", is never added to the link at all.
    m_link->AddChannel("dev-2", 3);
    struct Case {
        const char* device;
    } const cases[] = {{"dev-2"}, {"unknown"}};
    for (const Case& c : cases) {
        auto control = MakeControl(CorvaneMediaParam::LiveHigh);
        CorvaneMediaParam param;
        param.setDeviceId(QString::fromLatin1(c.device));
        param.setChannelId(QStringLiteral("1"));
        param.setStreamType(CorvaneMediaParam::LiveHigh);
        // Replaces the dev-1 parameters from MakeControl before anything is opened, so only the
        // device differs from a normal live open.
        control->setMediaParam(&param);
        QSignalSpy results(control.get(), &MediaControlBase::openResult);
        control->open();
        // Read without waiting: the control refuses inside open() itself, because it has no answer
        // from the core to wait for.
        ASSERT_EQ(results.count(), 1) << c.device;
        EXPECT_EQ(results.at(0).at(0).value<MediaControlBase::Error>(), MediaControlBase::ChannelClosedError);
        EXPECT_EQ(control->frameSource()->status(), FrameSourceBase::Failed_ChannelDisconnected);
        EXPECT_TRUE(control->isClosed());
    }
    // Checked after both cases, so it covers the unknown device as well as the abnormal channel.
    EXPECT_TRUE(Opens().empty());
}

TEST_F(MediaControlOverCore, OpenErrorsMapToStatusAndResultAndUnansweredOpensReopen)
{
    // One open error and what must follow from it. A full session or a refused permission ends the
    // attempt, because asking again soon would get the same answer. The other codes leave a reopen
    // pending, for live and playback alike. Code 28 has a status of its own but shares
    // ResourceError with the network failures.
    struct Case {
        int stream;
        ErrorCode code;
        int status;
        MediaControlBase::Error error;
        bool reopens;
    } const cases[] = {
        {CorvaneMediaParam::LiveHigh, ErrorCode::UserFull, FrameSourceBase::Failed_SessionFull,
         MediaControlBase::SessionFullError, false},
        {CorvaneMediaParam::LiveHigh, ErrorCode::PermissionDenied, FrameSourceBase::Failed_NoPermission,
         MediaControlBase::PermissionError, false},
        {CorvaneMediaParam::LiveHigh, static_cast<ErrorCode>(28), FrameSourceBase::Failed_FirmwareUpdating,
         MediaControlBase::ResourceError, true},
        {CorvaneMediaParam::LiveHigh, ErrorCode::NetworkError, FrameSourceBase::Failed_InvalidMedia,
         MediaControlBase::ResourceError, true},
        {CorvaneMediaParam::LiveHigh, ErrorCode::NoResponse, FrameSourceBase::Failed_InvalidMedia,
         MediaControlBase::ResourceError, true},
        {CorvaneMediaParam::PlaybackHigh, ErrorCode::NetworkError, FrameSourceBase::Failed_InvalidMedia,
         MediaControlBase::ResourceError, true},
        {CorvaneMediaParam::PlaybackHigh, ErrorCode::UserFull, FrameSourceBase::Failed_SessionFull,
         MediaControlBase::SessionFullError, false},
    };
    for (const Case& c : cases) {
        // Holds for opens from here on, until the next case sets another code.
        m_link->core->SetErrorCode("DeviceMediaOpen", c.code);
        auto control = MakeControl(c.stream);
        QSignalSpy results(control.get(), &MediaControlBase::openResult);
        control->open();
        ASSERT_TRUE(WaitFor([&] { return results.count() == 1; })) << static_cast<int>(c.code);
        EXPECT_EQ(results.at(0).at(0).value<MediaControlBase::Error>(), c.error) << static_cast<int>(c.code);
        EXPECT_EQ(control->frameSource()->status(), c.status) << static_cast<int>(c.code);
        EXPECT_TRUE(control->isClosed());
        // Read straight after the result, with no wait in between in which the reopen timer could
        // fire and clear the flag.
        EXPECT_EQ(control->isReopenPending(), c.reopens) << static_cast<int>(c.code);
    }
    // A live drop reopens after the reconnect period.
    m_link->core->SetErrorCode("DeviceMediaOpen", ErrorCode::NetworkError);
    auto control = MakeControl(CorvaneMediaParam::LiveHigh);
    // The list already holds the opens of the table above. If it has 7 entries, the failing open
    // lands at index 7 and the reopen brings the size to 9, which is before + 2.
    const std::size_t before = Opens().size();
    control->open();
    ASSERT_TRUE(WaitFor([&] { return control->isReopenPending(); }));
    EXPECT_EQ(control->reopenIntervalMsec(), 50);
    // Has to be set before the 50 ms run out, so that the reopen succeeds and no further one is
    // scheduled.
    m_link->core->SetErrorCode("DeviceMediaOpen", ErrorCode::Success);
    ASSERT_TRUE(WaitFor([&] { return Opens().size() == before + 2; }));
    // A reopen is a new session with a new id; late frames and answers of the failed one can
    // therefore be recognised.
    EXPECT_NE(Opens().back()->mediaID, Opens()[before]->mediaID);
}

// A tile that settles to a small size switches to the low stream while the
// high stream's open is still on its way; the device answers the cancelled
// open with an error, which must not close the low stream that is now open.
TEST_F(MediaControlOverCore, AnswerToASupersededOpenLeavesTheNewSessionOpen)
{
    // Answers by stream: type 1, the high stream, gets a network error, and anything else
    // succeeds. One fixed error code could not give the two opens different answers.
    m_link->core->SetAnswer("DeviceMediaOpen", [](const std::shared_ptr<RequestBase>& request) {
        auto open = std::dynamic_pointer_cast<DeviceMediaOpenRequest>(request);
        auto response = std::make_shared<ResponseBase>();
        response->errorCode = open && open->mediaRequestInfo.streamType == 1 ? ErrorCode::NetworkError
                                                                             : ErrorCode::Success;
        return response;
    });
    auto control = MakeControl(CorvaneMediaParam::LiveAuto, 1920, 1080);
    QSignalSpy results(control.get(), &MediaControlBase::openResult);
    control->open();
    // Called with no wait after open(), so the result of the high stream has not yet been handled
    // when the switch happens.
    control->updateOutputParam(1.0, 640, 360);
    ASSERT_TRUE(control->checkDualStream());
    ASSERT_TRUE(WaitFor([&] { return m_link->core->CallsOf("DeviceMediaOpen").size() == 2; }));
    m_link->core->Drain();
    // Both answers delivered: only the low stream's counts.
    ASSERT_TRUE(WaitFor([&] { return results.count() == 1; }));
    // WaitFor stops at the first result. Running the pending events once more gives a wrong second
    // result the chance to show up before the count is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(results.count(), 1);
    EXPECT_EQ(results.at(0).at(0).value<MediaControlBase::Error>(), MediaControlBase::NoError);
    EXPECT_FALSE(control->isClosed());
    EXPECT_FALSE(control->isReopenPending());
    // 2 is the low stream. The late error must not have put the control back to the high stream,
    // closed it or scheduled a reopen.
    EXPECT_EQ(control->requestStreamType(), 2);
    EXPECT_NE(control->frameSource()->status(), FrameSourceBase::Failed_InvalidMedia);
    EXPECT_EQ(m_link->Sent<DeviceMediaCloseRequest>("DeviceMediaClose").size(), 1u); // the high stream's
}

TEST_F(MediaControlOverCore, SeekWhilePausedPlaysAtSpeedZeroAndDropsFramesOfTheOldCommand)
{
    auto control = MakeControl(CorvaneMediaParam::PlaybackHigh);
    QSignalSpy results(control.get(), &MediaControlBase::openResult);
    control->open();
    ASSERT_TRUE(WaitFor([&] { return results.count() == 1; }));
    auto queue = control->frameSource()->frameQueue();
    // Let the worker not take frames away while we count them.
    control->frameSource()->sleep(true);

    // Shows the control the stamp of the command now playing. The pause and seek that follow make
    // 4 the old stamp.
    Feed(*control, Video(4, 1000));
    control->pause();
    control->seek(1700000500000);
    const auto controls = Controls();
    // The seek sends a single Play request and no separate pause after it. Speed 0 moves to the
    // new position while the picture stays still.
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0]->controlType, 0); // Pause
    EXPECT_EQ(controls[1]->controlType, 1); // Play ...
    EXPECT_FLOAT_EQ(controls[1]->speed, 0.0f); // ... at speed 0
    EXPECT_EQ(controls[1]->time, 1700000500000);

    // Removes the frame fed before the pause, so the counts below cover only what arrived after
    // the seek.
    queue->clear();
    Feed(*control, Video(4, 2000)); // old command: dropped
    Feed(*control, Video(4, 2033));
    EXPECT_EQ(queue->videoCount(), 0u);
    // Audio fed here has no new stamp to show, yet it must reach the queue: size() becomes 1 while
    // videoCount() stays 0.
    auto audio = std::make_shared<Media::AudioSourceFrame>(nullptr, 0);
    Feed(*control, audio); // audio is never dropped by the rule
    EXPECT_EQ(queue->size(), 1u);
    // The first frame with another stamp ends the dropping. The next one, with the same stamp 5,
    // must pass too, which makes two pictures.
    Feed(*control, Video(5, 500000)); // the new command's first frame
    Feed(*control, Video(5, 500033));
    EXPECT_EQ(queue->videoCount(), 2u);
}

// Uses the same stamp 7 before and after a pause. In playback after a seek, such a frame would
// count as belonging to the old command; for live it must be kept, so the queue holds exactly one
// picture.
TEST_F(MediaControlOverCore, LiveFramesAreNeverDroppedByTheCseqRule)
{
    auto control = MakeControl(CorvaneMediaParam::LiveHigh);
    control->open();
    control->frameSource()->sleep(true);
    auto queue = control->frameSource()->frameQueue();
    Feed(*control, Video(7, 1));
    control->pause();
    queue->clear();
    Feed(*control, Video(7, 2));
    EXPECT_EQ(queue->videoCount(), 1u);
}

// After a stream switch the old session's agent may still deliver frames
// (of the other resolution, with other times and command stamps): none of
// them reaches the new session, neither through the old handler nor while
// a call on it is still under way.
TEST_F(MediaControlOverCore, FramesOfASupersededSessionNeverReachTheNewOne)
{
    auto control = MakeControl(CorvaneMediaParam::PlaybackHigh);
    control->open();
    control->frameSource()->sleep(true);
    auto queue = control->frameSource()->frameQueue();
    // Keeps the old request alive, so its handler can still be called after the switch, as a late
    // agent would do.
    const auto old = Opens().back();
    ASSERT_TRUE(control->changeStreamType(CorvaneMediaParam::PlaybackLow));
    const auto current = Opens().back();
    // An ASSERT, because the rest of the test tells the two sessions apart by these ids and would
    // mean nothing if they were equal.
    ASSERT_NE(current->mediaID, old->mediaID);

    auto audio = std::make_shared<Media::AudioSourceFrame>(nullptr, 0);
    // Audio is sent along with the picture because the stamp rule lets audio through. Only the
    // check of the session can keep it out.
    old->mediaRequestInfo.mediaStreamHandler(Video(3, 1700000999000));
    old->mediaRequestInfo.mediaStreamHandler(audio);
    control->onMediaSourceFrame(old->mediaID, Video(3, 1700000999033)); // a delivery already under way
    control->onMediaSourceFrame(old->mediaID, audio);
    EXPECT_EQ(queue->size(), 0u);

    Feed(*control, Video(0, 1700000123000));
    Feed(*control, audio);
    EXPECT_EQ(queue->videoCount(), 1u);
    EXPECT_EQ(queue->size(), 2u);
    // A reopen resumes at the new session's last frame, not the old one's.
    control->sleep(true);
    control->onMediaSourceFrame(current->mediaID, Video(0, 1700000555000)); // closed: ignored
    control->sleep(false);
    // Three times compete here: 1700000999000 came from the old session, 1700000555000 arrived
    // while the control slept, and 1700000123000 is the last picture the open session accepted.
    // Only the last may become the resume position.
    EXPECT_EQ(Opens().back()->mediaRequestInfo.startTime, 1700000123000);
}

// Starts each case on the high stream and then changes only the size. 640x360 and 480x480 both
// cover 230400 pixels and take the low stream, while 481x480 covers 230880 and stays high, so the
// table holds the limit from both sides.
TEST_F(MediaControlOverCore, DualStreamRuleFollowsTheItemSize)
{
    struct Case {
        int width, height;
        int wanted; // device stream type
    } const cases[] = {{640, 360, 2}, {800, 600, 1}, {480, 480, 2}, {481, 480, 1}};
    for (const Case& c : cases) {
        auto control = MakeControl(CorvaneMediaParam::LiveAuto, 1920, 1080);
        control->open();
        ASSERT_EQ(control->requestStreamType(), 1);
        control->updateOutputParam(1.0, c.width, c.height);
        const bool switched = control->checkDualStream();
        // The return value says whether a switch took place, not which stream is in use: a case
        // that wants stream 1 is already there and gets false.
        EXPECT_EQ(switched, c.wanted != 1) << c.width << "x" << c.height;
        EXPECT_EQ(control->requestStreamType(), c.wanted) << c.width << "x" << c.height;
        EXPECT_EQ(Opens().back()->mediaRequestInfo.streamType, c.wanted);
        // Asking again at the same size changes nothing.
        EXPECT_FALSE(control->checkDualStream());
    }
}

TEST_F(MediaControlOverCore, DroppedConnectionReopensAfterTheReconnectPeriod)
{
    auto control = MakeControl(CorvaneMediaParam::LiveHigh);
    control->open();
    ASSERT_EQ(Opens().size(), 1u);
    auto event = std::make_shared<MediaDisconnectedEvent>();
    event->deviceID = "dev-1";
    event->channelID = "1";
    // Same device and channel, but another session. The control has to compare the mediaID too, or
    // another viewer's loss would close this one.
    event->mediaID = "someone else";
    m_link->Deliver(event);
    EXPECT_FALSE(control->isClosed());
    event->mediaID = control->mediaId().toStdString();
    m_link->Deliver(event);
    // The close is complete when Deliver returns; only the reopen comes later, from the timer.
    EXPECT_TRUE(control->isClosed());
    EXPECT_EQ(control->frameSource()->status(), FrameSourceBase::Failed_MediaDisconnected);
    EXPECT_EQ(control->reopenIntervalMsec(), 50);
    ASSERT_TRUE(WaitFor([&] { return Opens().size() == 2; }));
    EXPECT_FALSE(control->isClosed());
}

// A recorder that goes away and comes back, twice: the playback waits while
// the channel is down (its reconnect period passes without an open), and
// opens again at the position it had once a channel status says the channel
// is back; a seek during the outage moves that position. A playback the
// player closed itself is not opened by a status.
TEST_F(MediaControlOverCore, RecordedStreamReopensAtItsPositionEachTimeItsChannelIsBack)
{
    // Updates the link's own record before sending the event, so the control finds the same status
    // whether it reads the event or asks the link. Here 0 stands for a channel that is away and 2
    // for one that is back.
    auto setStatus = [&](int status) {
        m_link->statuses["dev-1/1"].status = status;
        auto event = std::make_shared<ChannelStatusEvent>();
        event->deviceID = "dev-1";
        event->channelStatus["1"] = m_link->statuses["dev-1/1"];
        m_link->Deliver(event);
    };
    auto control = MakeControl(CorvaneMediaParam::PlaybackHigh);
    QSignalSpy results(control.get(), &MediaControlBase::openResult);
    control->open();
    ASSERT_TRUE(WaitFor([&] { return results.count() == 1; }));
    control->frameSource()->sleep(true); // the worker keeps its hands off the queue
    std::int64_t position = 1700000123000;
    // The second round shows that the first recovery leaves the control able to wait and reopen
    // again. It also adds the seek during the outage.
    for (int outage = 0; outage < 2; ++outage) {
        Feed(*control, Video(1, position));
        auto dropped = std::make_shared<MediaDisconnectedEvent>();
        dropped->deviceID = "dev-1";
        dropped->channelID = "1";
        dropped->mediaID = control->mediaId().toStdString();
        m_link->Deliver(dropped);
        ASSERT_TRUE(control->isClosed()) << outage;
        EXPECT_EQ(control->frameSource()->status(), FrameSourceBase::Failed_MediaDisconnected);
        setStatus(0);
        const std::size_t before = Opens().size();
        // The reconnect period (50 ms) passes while the device is away.
        ASSERT_TRUE(WaitFor([&] { return !control->isReopenPending(); })) << outage;
        // A little longer than the end of the timer, so an open sent just after it would still be
        // caught.
        QTest::qWait(30);
        EXPECT_EQ(Opens().size(), before) << outage;
        if (outage == 1) {
            position = 1700000456000;
            // Moves the stored position without opening anything. The frame of this round was at
            // 1700000183000, so a start time of 1700000456000 can only come from the seek.
            control->seek(position);
            EXPECT_TRUE(control->isClosed());
        }
        setStatus(2);
        ASSERT_TRUE(WaitFor([&] { return Opens().size() == before + 1; })) << outage;
        EXPECT_FALSE(control->isClosed());
        EXPECT_EQ(Opens().back()->mediaRequestInfo.startTime, position) << outage;
        // The first open gave one result and each recovery adds one, so the count is 2 after round
        // 0 and 3 after round 1.
        ASSERT_TRUE(WaitFor([&] { return results.count() == 2 + outage; }));
        position += 60000;
    }
    control->close();
    setStatus(0);
    setStatus(2);
    // Longer than the 50 ms reconnect period, so a reopen wrongly started by the status would have
    // happened by now.
    QTest::qWait(60);
    EXPECT_TRUE(control->isClosed());
    EXPECT_FALSE(control->isReopenPending());
}

TEST_F(MediaControlOverCore, SleepClosesOnceAndWakingResumesPlaybackAtTheLastFrame)
{
    auto control = MakeControl(CorvaneMediaParam::PlaybackHigh);
    QSignalSpy results(control.get(), &MediaControlBase::openResult);
    control->open();
    ASSERT_TRUE(WaitFor([&] { return results.count() == 1; }));
    // Speed 4 is set to show that waking does not carry it over: the reopen asks for speed 1 and
    // is not paused.
    control->setSpeed(4.0f, 0);
    Feed(*control, Video(9, 1700000123000));
    control->sleep(true);
    control->sleep(true);
    // The second sleep(true) finds the session closed and must not send another close for it.
    EXPECT_EQ(m_link->Sent<DeviceMediaCloseRequest>("DeviceMediaClose").size(), 1u);
    Feed(*control, Video(9, 1700000999000)); // ignored while asleep
    control->sleep(false);
    const auto opens = Opens();
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[1]->mediaRequestInfo.startTime, 1700000123000);
    EXPECT_FLOAT_EQ(opens[1]->mediaRequestInfo.speed, 1.0f);
    EXPECT_FALSE(opens[1]->mediaRequestInfo.pausedOpen);
}

TEST_F(MediaControlOverCore, LocalRecordingNamesKindsAndTheLimitOfSixteen)
{
    CorvaneTest::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    m_link->AddChannel("dev-1", 4);
    int written = 0;
    std::vector<QString> names;
    // Stands in for the real writer factory. It notes each file name and returns a writer for kind
    // "mkv" only, otherwise null. The comparison is in lower case, so clip.MKV can record only if
    // the control lowers the extension for the kind while leaving it as given in the name.
    auto factory = [&](const QString& kind, const QString& where, const QString& name, const std::string&) {
        EXPECT_EQ(where, folder);
        names.push_back(name);
        return kind == QLatin1String("mkv") ? std::make_unique<CountingWriter>(&written) : nullptr;
    };

    std::vector<std::unique_ptr<CoreServiceMediaControl>> controls;
    // One control more than the sixteen that may record at once; the last one is there to be
    // refused.
    for (int i = 0; i < 17; ++i) {
        controls.push_back(MakeControl(CorvaneMediaParam::LiveHigh));
        controls.back()->setLocalRecordingWriterFactory(factory);
        controls.back()->open();
    }
    auto& first = *controls[0];
    // Refused for an unsupported kind, for no extension and for an empty extension. None of them
    // may use up one of the sixteen places, as the count further down shows.
    EXPECT_FALSE(first.setLocalRecording(true, folder, QStringLiteral("clip.avi")));
    EXPECT_FALSE(first.setLocalRecording(true, folder, QStringLiteral("clip")));
    EXPECT_FALSE(first.setLocalRecording(true, folder, QStringLiteral("clip.")));
    // Named after the device, the extension as given.
    ASSERT_TRUE(first.setLocalRecording(true, folder, QStringLiteral("clip.MKV")));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), QStringLiteral("clip(Lobby).MKV"));
    // A name the device gives itself cannot leave the folder.
    m_link->devices["dev-1"].deviceName = "../../etc/pass\x01wd/..\n\x7f" "Cam";
    // Starting again on a control that already records renews its file without taking a second
    // place.
    ASSERT_TRUE(first.setLocalRecording(true, folder, QStringLiteral("clip.MKV")));
    const QString name = names.back();
    EXPECT_TRUE(name.startsWith(QStringLiteral("clip("))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral(").MKV"))) << name.toStdString();
    EXPECT_FALSE(name.contains(QLatin1Char('/'))) << name.toStdString();
    EXPECT_FALSE(name.contains(QStringLiteral(".."))) << name.toStdString();
    for (const QChar c : name)
        EXPECT_GE(c.unicode(), 0x20) << name.toStdString();
    const QFileInfo inside(QDir(folder).filePath(name));
    // cleanPath resolves any ".." in the text of the path, so a name that climbs out of the folder
    // would give a different directory here.
    EXPECT_EQ(QDir::cleanPath(inside.absolutePath()), QDir::cleanPath(folder));

    Feed(first, Video(0, 1));
    EXPECT_EQ(written, 1);

    for (int i = 1; i < 16; ++i)
        EXPECT_TRUE(controls[i]->setLocalRecording(true, folder, QStringLiteral("c.mkv"))) << i;
    // The first control plus numbers 1 to 15 make sixteen, even though the first was started
    // twice.
    EXPECT_EQ(Corvane::Media::FileWriteManager::instance().localRecordingCount.load(), 16);
    EXPECT_FALSE(controls[16]->setLocalRecording(true, folder, QStringLiteral("c.mkv")));
    // Ending one frees a place.
    QSignalSpy ended(controls[3].get(), &MediaControlBase::localRecordingTimeout);
    // False is the expected answer to ending a recording. That it did end shows in the signal and
    // in the place that controls[16] can take next.
    EXPECT_FALSE(controls[3]->setLocalRecording(false, folder, QString()));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(controls[16]->setLocalRecording(true, folder, QStringLiteral("c.mkv")));
    controls.clear();
    // Destroying a control must give its place back. The counter belongs to a shared instance, so
    // places left behind would be missing for later recordings in this process.
    EXPECT_EQ(Corvane::Media::FileWriteManager::instance().localRecordingCount.load(), 0);

    // The length limit in minutes comes from the settings; a limit longer
    // than a timer holds records until the timer's longest wait.
    struct Limit {
        // Minutes and the timer wait expected for them. 35791 minutes are 2147460000 ms and still
        // fit an int; 35792 would be 2147520000, above 2147483647, so the wait is held at that
        // maximum. 0 means no limit and reads as -1.
        int minutes;
        int msec;
    } const limits[] = {{0, -1}, {1, 60000}, {35791, 2147460000}, {35792, 2147483647}, {2147483647, 2147483647}};
    for (const Limit& l : limits) {
        auto control = MakeControl(CorvaneMediaParam::LiveHigh);
        control->setLocalRecordingWriterFactory(factory);
        control->open();
        ASSERT_TRUE(control->setLocalRecording(true, folder, QStringLiteral("c.mkv"), l.minutes)) << l.minutes;
        EXPECT_EQ(control->localRecordingLimitMsec(), l.msec) << l.minutes;
        EXPECT_TRUE(control->isLocalRecording()) << l.minutes;
    }

    // Only a live, open session records.
    auto playback = MakeControl(CorvaneMediaParam::PlaybackHigh);
    playback->setLocalRecordingWriterFactory(factory);
    playback->open();
    EXPECT_FALSE(playback->setLocalRecording(true, folder, QStringLiteral("c.mkv")));
}
