// Device firmware update against the emulator: the progress parts of the
// multipart stream, a failing update, a stop, and media refused meanwhile.

#include "../Impl/ImplRig.h"

#include "DeviceFirmwareUpgradeEvent.h"
#include "HttpSession.h"
#include "Requests/DeviceMaintenanceRequests.h"
#include "Requests/DeviceMediaRequests.h"
#include "Responses/DeviceMaintenanceResponses.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

using namespace CorvaneTest;
using namespace CorvaneTest::Impl;
using namespace Corvane;
using namespace Corvane::Device;

namespace FirmwareUpdateEmulatorTest {

// Every response of one update, in order.
class Progress
{
public:
    // The returned lambda keeps a plain pointer to this object, so the Progress must outlive
    // whatever may still call the handler.
    ResponseHandler handler()
    {
        return [this](const std::shared_ptr<ResponseBase>& response) {
            auto typed = std::dynamic_pointer_cast<DeviceFirmwareUpdateResponse>(response);
            std::lock_guard<std::mutex> lock(m_mutex);
            // A response of another type still gets an entry, with default fields, so that count
            // and order stay those of the calls. The error code is then copied from the base
            // response in either case, so an error sent as a plain response is not lost.
            m_all.push_back(typed ? *typed : DeviceFirmwareUpdateResponse{});
            m_all.back().errorCode = response->errorCode;
            m_cv.notify_all();
        };
    }
    // Runs the predicate on the live list while holding m_mutex. The predicate must therefore not
    // call all(), which would lock the same non-recursive mutex again. After 20 seconds without
    // success the result is false.
    bool waitFor(std::function<bool(const std::vector<DeviceFirmwareUpdateResponse>&)> done)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return done(m_all); });
    }
    // Hands out a copy, so a test can walk it without the lock while later responses are still
    // being added.
    std::vector<DeviceFirmwareUpdateResponse> all()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_all;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<DeviceFirmwareUpdateResponse> m_all;
};

// Brings up a client connected to the emulator, with its upload session configured and its event
// session started. Tests first wait for that session to run, so that a later change in its state
// can be put down to the update.
struct FirmwareRig {
    explicit FirmwareRig(const std::string& imageName)
    {
        image = dir.file(imageName);
        // The 3000 bytes are what the emulator should report back as fileLength.
        WriteFile(image, std::string(3000, 'F'));
        rig.connectTo(emulator);
        rig.impl->SetDeviceEventHandler(events.handler());
        rig.onStrand([&] {
            auto& impl = *rig.impl;
            impl.setHttpConnection(impl.httpUploadSession(), impl.connectionInfo(), 5);
            impl.startEventSession();
        });
    }
    // Reads image at the time of the call, so a test may change it after construction. A stop
    // request gets an empty handler: its effect is seen through the handler given to the earlier
    // start.
    void start(bool stop = false)
    {
        auto request = std::make_shared<DeviceFirmwareUpdateRequest>();
        request->deviceID = "dev";
        request->firmwarePath = image;
        request->firmwareStop = stop;
        rig.impl->DeviceFirmwareUpdate(request, stop ? ResponseHandler() : progress.handler());
    }
    // Tests note this count before an update and compare it afterwards: a higher count means that
    // the event stream was opened again.
    std::size_t eventStreams() const { return emulator.answeredTo("/vlk-cgi/eventstatus.cgi"); }

    // Members are destroyed in reverse order, so the client in rig goes first, while progress,
    // events, the emulator and the directory it may use still exist. Keep rig last.
    TempDir dir;
    std::string image;
    ImplEmulator emulator{{"--event-end", "keep", "--fw-part-interval-ms", "20"}};
    EventLog events;
    Progress progress;
    ClientRig rig;
};

std::vector<int> Percents(const std::vector<DeviceFirmwareUpdateResponse>& all)
{
    std::vector<int> out;
    for (const auto& r : all)
        out.push_back(r.percent);
    return out;
}

// An update ends with a response that announces no further one, or with a failure, whatever its
// isContinue says. The empty check comes first because back() needs an element.
bool Ended(const std::vector<DeviceFirmwareUpdateResponse>& all)
{
    return !all.empty() && (!all.back().isContinue || all.back().isFailed());
}

} // namespace FirmwareUpdateEmulatorTest

using namespace FirmwareUpdateEmulatorTest;

TEST(FirmwareUpdateEmulator, ProgressFromTheMultipartStream)
{
    FirmwareRig f("fw.img");
    ASSERT_TRUE(f.rig.waitUntil([](auto& impl) { return impl.eventSessionRunning(); }));
    f.start();
    ASSERT_TRUE(f.progress.waitFor(Ended));
    const auto all = f.progress.all();
    // Our own upload reports 25 % once the image is sent; then the device's
    // parts: Uploading 50 -> 12, DownloadAck 100 -> 50, Alive (not passed
    // on), OK/Kernel -> 60, End -> 100, and the closing response.
    const std::vector<int> expected = {25, 12, 50, 60, 100, 100};
    EXPECT_EQ(Percents(all), expected);
    // With six responses, entries 0 to 4 must announce a successor and entry 5 must not.
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].errorCode, ErrorCode::Success);
        EXPECT_EQ(all[i].isContinue, i + 1 < all.size());
    }
    EXPECT_EQ(all[0].progressStatus, 0);
    EXPECT_EQ(all[2].progressStatus, 1);
    EXPECT_EQ(all.back().progressStatus, 2);

    // The last matching request is examined below, and the check for an empty list has to come
    // before back() is used.
    const auto uploads = f.emulator.requestsTo("/vlk-cgi/system.cgi?msubmenu=firmwareupdate");
    ASSERT_FALSE(uploads.empty());
    EXPECT_EQ(uploads.back()["upload"].toObject()["fileName"].toString(), "fw.img");
    EXPECT_EQ(uploads.back()["upload"].toObject()["fileLength"].toInt(), 3000);

    // The device restarts with its new firmware: until the next connect the
    // event session stays closed and media stays refused.
    EXPECT_TRUE(f.rig.onStrand([&] { return f.rig.impl->isFirmwareUpdating(); }));
    EXPECT_FALSE(f.rig.onStrand([&] { return f.rig.impl->eventSessionRunning(); }));
    ASSERT_TRUE(f.events.waitFor(4, 1));
    auto alarm = std::static_pointer_cast<DeviceAlarmEvent>(f.events.all().front());
    // Other events can share the log, so the type id is checked before the cast, and the last
    // event with id 4 wins.
    for (const auto& event : f.events.all())
        if (event->EventTypeId() == 4)
            alarm = std::static_pointer_cast<DeviceAlarmEvent>(event);
    EXPECT_EQ(alarm->type, FirmwareUpgradeEventType);
    EXPECT_TRUE(alarm->data);
}

// Unlike a successful update, a failed one must clear the updating flag and bring the event
// session back without a new connect.
TEST(FirmwareUpdateEmulator, FailureIsReportedOnceAndRestartsTheEventSession)
{
    FirmwareRig f("fail.img");
    ASSERT_TRUE(f.rig.waitUntil([](auto& impl) { return impl.eventSessionRunning(); }));
    const std::size_t streamsBefore = f.eventStreams();
    f.start();
    ASSERT_TRUE(f.progress.waitFor(Ended));
    // The rest of the stream (another Fail, End, the closing response) comes
    // after the update has ended and is dropped: give it time to arrive.
    ASSERT_TRUE(f.rig.waitUntil([&](auto&) { return f.emulator.answeredTo("/vlk-cgi/eventstatus.cgi") > streamsBefore; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto all = f.progress.all();
    // The list is copied only after the pause, so a second failure passed on from the rest of the
    // stream would make this count 2.
    int failures = 0;
    for (const auto& r : all)
        failures += r.isFailed() ? 1 : 0;
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(all.back().errorCode, ErrorCode::UpdateFail);
    EXPECT_FALSE(f.rig.onStrand([&] { return f.rig.impl->isFirmwareUpdating(); }));
    EXPECT_TRUE(f.rig.onStrand([&] { return f.rig.impl->eventSessionRunning(); }));
}

TEST(FirmwareUpdateEmulator, UnusableFileNameIsRefusedWithoutTraffic)
{
    FirmwareRig f("fw.img");
    ASSERT_TRUE(f.rig.waitUntil([](auto& impl) { return impl.eventSessionRunning(); }));
    // The constructor has already written fw.img, so only the path in the request changes. Its
    // last component is "..", which cannot serve as a file name.
    f.image = f.dir.file("..");
    f.start();
    ASSERT_TRUE(f.progress.waitFor([](const auto& all) { return !all.empty(); }));
    EXPECT_EQ(f.progress.all()[0].errorCode, ErrorCode::InvalidRequest);
    // Checked after the refusal has arrived, so an empty list shows that the answer came without
    // any request to this address.
    EXPECT_TRUE(f.emulator.requestsTo("/vlk-cgi/system.cgi").empty());
    EXPECT_FALSE(f.rig.onStrand([&] { return f.rig.impl->isFirmwareUpdating(); }));
    EXPECT_TRUE(f.rig.onStrand([&] { return f.rig.impl->eventSessionRunning(); }));
}

TEST(FirmwareUpdateEmulator, StopCancelsAndMediaIsRefusedMeanwhile)
{
    FirmwareRig f("hold.img");
    ASSERT_TRUE(f.rig.waitUntil([](auto& impl) { return impl.eventSessionRunning(); }));
    const std::size_t streamsBefore = f.eventStreams();
    f.start();
    // Wait until the device's own parts flow.
    ASSERT_TRUE(f.progress.waitFor([](const auto& all) { return all.size() >= 2; }));

    auto open = std::make_shared<DeviceMediaOpenRequest>();
    open->deviceID = "dev";
    open->channelID = "1";
    open->mediaID = "m1";
    open->mediaRequestInfo.streamType = 1;
    Answers media;
    f.rig.impl->DeviceMediaOpen(open, media.response());
    ASSERT_TRUE(media.waitCount(1));
    // The comparison covers the whole list: one answer, through the response handler, with code
    // 28.
    EXPECT_EQ(media.all(), std::vector<std::string>{"response:28"});

    f.start(true);
    ASSERT_TRUE(f.progress.waitFor(Ended));
    const auto all = f.progress.all();
    EXPECT_EQ(all.back().errorCode, ErrorCode::FwupdateCanceled);
    // The last entry is left out because it carries the cancellation. All before it must be
    // successes, so the stop produced no other error on the way.
    for (std::size_t i = 0; i + 1 < all.size(); ++i)
        EXPECT_EQ(all[i].errorCode, ErrorCode::Success);
    EXPECT_FALSE(f.rig.onStrand([&] { return f.rig.impl->isFirmwareUpdating(); }));
    EXPECT_TRUE(f.rig.onStrand([&] { return f.rig.impl->eventSessionRunning(); }));
    // The session can already count as running before the emulator has answered its new stream, so
    // this has to be waited for.
    EXPECT_TRUE(f.rig.waitUntil([&](auto&) { return f.eventStreams() > streamsBefore; }));
}

TEST(FirmwareUpdateEmulator, BackupOnTheUploadSessionEndsTheUpdateWithAFailure)
{
    FirmwareRig f("hold.img");
    ASSERT_TRUE(f.rig.waitUntil([](auto& impl) { return impl.eventSessionRunning(); }));
    f.start();
    // The first response is the client's own 25 % after sending the image. The second comes from a
    // part sent by the device, so by then the update is under way and its stream is being read.
    ASSERT_TRUE(f.progress.waitFor([](const auto& all) { return all.size() >= 2; }));

    auto backup = std::make_shared<DeviceConfigBackupRequest>();
    backup->deviceID = "dev";
    backup->filePath = f.dir.file("config.bin");
    // A promise takes one value only, so a second answer to the backup would throw in set_value.
    std::promise<ErrorCode> backedUp;
    f.rig.impl->DeviceConfigBackup(backup, [&](const std::shared_ptr<ResponseBase>& r) { backedUp.set_value(r->errorCode); });
    auto answer = backedUp.get_future();
    // get() would block without limit, so the bounded wait has to succeed first.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(answer.get(), ErrorCode::Success);
    EXPECT_FALSE(ReadFile(backup->filePath).empty());

    // The broken upload is a failure of the update, not a cancellation.
    ASSERT_TRUE(f.progress.waitFor(Ended));
    const auto all = f.progress.all();
    EXPECT_TRUE(all.back().isFailed());
    EXPECT_NE(all.back().errorCode, ErrorCode::FwupdateCanceled);
    EXPECT_FALSE(f.rig.onStrand([&] { return f.rig.impl->isFirmwareUpdating(); }));
    EXPECT_TRUE(f.rig.onStrand([&] { return f.rig.impl->eventSessionRunning(); }));
}
