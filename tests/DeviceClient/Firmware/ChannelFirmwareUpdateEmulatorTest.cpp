// Recorder channel firmware update against the emulator, with the renewal
// and poll waits in simulated time: token, one upload per channel, renewal
// while uploading, polls until "DONE", and the ways an update ends.

#include "../Impl/ImplRig.h"

#include "DeviceChannelFirmwareUpdate.h"
#include "HttpSession.h"
#include "Responses/DeviceMaintenanceResponses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace CorvaneTest;
using namespace CorvaneTest::Impl;
using namespace Corvane;
using namespace Corvane::Device;

namespace ChannelFirmwareUpdateEmulatorTest {

// The update's one wait, fired by the test.
class SimTimer
{
public:
    void arm(std::chrono::milliseconds wait, std::function<void()> expired)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_arms.push_back(wait.count());
        m_pending = std::move(expired);
        m_cv.notify_all();
    }
    void cancel()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending = nullptr;
    }
    // Waits for the arm number `count` (from 1) and lets it expire.
    bool fire(std::size_t count)
    {
        std::function<void()> expired;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_arms.size() >= count && m_pending; }))
                return false;
            expired = std::move(m_pending);
            m_pending = nullptr;
        }
        expired();
        return true;
    }
    // Waits until the newest wait is one of `ms` and lets it expire.
    bool fireLast(long long ms)
    {
        std::function<void()> expired;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_cv.wait_for(lock, std::chrono::seconds(20),
                               [&] { return !m_arms.empty() && m_arms.back() == ms && m_pending; }))
                return false;
            expired = std::move(m_pending);
            m_pending = nullptr;
        }
        expired();
        return true;
    }
    std::vector<long long> arms()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arms;
    }
    bool pending()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<bool>(m_pending);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<long long> m_arms;
    std::function<void()> m_pending;
};

class Replies
{
public:
    ResponseHandler handler()
    {
        return [this](const std::shared_ptr<ResponseBase>& response) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_all.push_back(response);
            m_cv.notify_all();
        };
    }
    bool waitCount(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_all.size() >= count; });
    }
    std::vector<std::shared_ptr<ResponseBase>> all()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_all;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::shared_ptr<ResponseBase>> m_all;
};

struct ChannelRig {
    explicit ChannelRig(std::vector<std::string> extra = {})
        : emulator([&] {
            extra.insert(extra.end(), {"--event-end", "keep"});
            return extra;
        }())
    {
        rig.connectTo(emulator);
        rig.onStrand([&] {
            auto& impl = *rig.impl;
            impl.setHttpConnection(impl.httpUploadSession(), impl.connectionInfo(), 5);
            impl.setHttpConnection(impl.httpUpgradeSession(), impl.connectionInfo(), 5);
            impl.startEventSession();
            impl.channelFirmwareUpdater().setTimerForTest(
                [this](std::chrono::milliseconds wait, std::function<void()> expired) {
                    timer.arm(wait, std::move(expired));
                },
                [this] { timer.cancel(); });
        });
        images = {dir.file("cam-a.img"), dir.file("cam b+1.img")};
        for (const auto& image : images)
            WriteFile(image, std::string(2000, 'C'));
    }
    void start(std::vector<FirmwareUpdatingItem> items, bool stop = false)
    {
        auto request = std::make_shared<DeviceChannelFirmwareUpdateRequest>();
        request->deviceID = "rec";
        request->firmwareUpdatingList = std::move(items);
        request->firmwareStop = stop;
        rig.impl->DeviceChannelFirmwareUpdate(request, stop ? ResponseHandler() : replies.handler());
    }
    // Answered camera-upgrade requests of one kind (token, renew, upload, status).
    std::vector<QJsonObject> requests(const char* kind) const
    {
        std::vector<QJsonObject> out;
        for (const auto& entry : emulator.requestsTo("/vlk-cgi/media.cgi?msubmenu=cameraupgrade"))
            if (entry["authOk"].toBool() && entry["cameraUpgrade"].toString() == kind)
                out.push_back(entry);
        return out;
    }
    bool state(std::function<bool(DeviceChannelFirmwareUpdater&, MorvaxDeviceClientImpl&)> check)
    {
        return rig.onStrand([&] { return check(rig.impl->channelFirmwareUpdater(), *rig.impl); });
    }

    TempDir dir;
    std::vector<std::string> images;
    ImplEmulator emulator;
    SimTimer timer;
    Replies replies;
    ClientRig rig;
};

} // namespace ChannelFirmwareUpdateEmulatorTest

using namespace ChannelFirmwareUpdateEmulatorTest;

TEST(ChannelFirmwareUpdateEmulator, TokenUploadsRenewalsAndPollsUntilDone)
{
    // The first upload is answered only after two renewals: the test lets
    // two 30 s waits pass meanwhile.
    ChannelRig f({"--fw-renewals-before-upload-reply", "2", "--fw-polls-before-done", "1"});
    ASSERT_TRUE(f.rig.waitUntil([](auto& impl) { return impl.eventSessionRunning(); }));
    f.start({{"1", f.images[0]}, {"3", f.images[1]}});
    ASSERT_TRUE(f.timer.fire(1));
    ASSERT_TRUE(f.timer.fire(2));
    // Uploads done: one poll at once (UPGRADING), one after a 5 s wait (DONE).
    ASSERT_TRUE(f.replies.waitCount(1));
    // The client goes on once a file is sent, and the device lists a channel
    // once its upload has arrived: on a busy machine the first poll can be
    // answered before the second upload is, so the 5 s wait ends only then.
    for (int i = 0; i < 2000 && f.requests("upload").size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(f.requests("upload").size(), 2u);
    ASSERT_TRUE(f.timer.fireLast(5000));
    ASSERT_TRUE(f.replies.waitCount(2));
    const auto arms = f.timer.arms();

    const auto all = f.replies.all();
    ASSERT_EQ(all.size(), 2u);
    const auto first = std::dynamic_pointer_cast<DeviceUpgradeStatusResponse>(all[0]);
    const auto done = std::dynamic_pointer_cast<DeviceUpgradeStatusResponse>(all[1]);
    ASSERT_TRUE(first && done);
    EXPECT_EQ(first->recorderUpgradeStatus, "UPGRADING");
    EXPECT_EQ(done->recorderUpgradeStatus, "DONE");
    EXPECT_EQ(done->errorCode, ErrorCode::Success);
    const std::vector<std::pair<std::string, std::string>> channels = {{"1", "SUCCESS"}, {"3", "SUCCESS"}};
    EXPECT_EQ(done->channelStatusList, channels);

    // Renewal every 30 s while uploading, then polls every 5 s.
    ASSERT_GE(arms.size(), 3u);
    EXPECT_EQ(arms.back(), 5000);
    for (std::size_t i = 0; i + 1 < arms.size(); ++i)
        EXPECT_EQ(arms[i], 30000) << i;
    EXPECT_EQ(f.requests("renew").size(), 2u);
    EXPECT_EQ(f.requests("token").size(), 1u);
    EXPECT_EQ(f.requests("status").size(), 2u);

    // Each channel once, in order, with Extra and the encoded token and name.
    const auto uploads = f.requests("upload");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0]["target"].toString().toStdString(),
              "/vlk-cgi/media.cgi?msubmenu=cameraupgrade&action=set&Mode=Start&Channel=0&downloadFromServer=False"
              "&UpgradeToken=EMU%20tok%2F1%2B%3D%26&Extra=True&IgnoreMultipartResponse=True&FileName=cam-a.img");
    EXPECT_EQ(uploads[1]["target"].toString().toStdString(),
              "/vlk-cgi/media.cgi?msubmenu=cameraupgrade&action=set&Mode=Start&Channel=2&downloadFromServer=False"
              "&UpgradeToken=EMU%20tok%2F1%2B%3D%26&Extra=False&IgnoreMultipartResponse=True&FileName=cam%20b%2B1.img");
    EXPECT_EQ(uploads[1]["upload"].toObject()["fileLength"].toInt(), 2000);
    for (const char* kind : {"renew", "status"})
        for (const auto& entry : f.requests(kind))
            EXPECT_EQ(entry["query"].toObject()["UpgradeToken"].toString(), "EMU tok/1+=&");

    // "DONE" ends the update: flag cleared, event session back, no wait armed.
    EXPECT_TRUE(f.state([](auto& updater, auto& impl) {
        return !updater.isUpdating() && !updater.isTokenRenewal() && impl.eventSessionRunning();
    }));
    EXPECT_FALSE(f.timer.pending());
}

TEST(ChannelFirmwareUpdateEmulator, FailedTokenRequestAnswersWithItsError)
{
    ChannelRig f;
    f.emulator.setFaults(R"({"views": {"media.cameraupgrade": {"body": "NG\r\nError Code : 702\r\nError Details\r\nbusy\r\n"}}})");
    f.start({{"1", f.images[0]}});
    ASSERT_TRUE(f.replies.waitCount(1));
    EXPECT_EQ(f.replies.all()[0]->errorCode, ErrorCode::SystemMenuUsed);
    EXPECT_TRUE(f.timer.arms().empty());
    EXPECT_TRUE(f.requests("upload").empty());
    EXPECT_TRUE(f.state([](auto& updater, auto& impl) { return !updater.isUpdating() && impl.eventSessionRunning(); }));
}

TEST(ChannelFirmwareUpdateEmulator, StopDuringAnUploadCancelsOnce)
{
    // The upload is held until a renewal that never comes.
    ChannelRig f({"--fw-renewals-before-upload-reply", "5"});
    f.start({{"1", f.images[0]}, {"2", f.images[1]}});
    ASSERT_TRUE(f.rig.waitUntil([&](auto&) { return !f.requests("upload-held").empty(); }));
    f.start({}, true);
    ASSERT_TRUE(f.replies.waitCount(1));
    const auto all = f.replies.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->errorCode, ErrorCode::FwupdateCanceled);
    EXPECT_FALSE(f.timer.pending());
    EXPECT_TRUE(f.rig.waitUntil([](auto& impl) { return impl.eventSessionRunning(); }));
    EXPECT_TRUE(f.state([](auto& updater, auto&) { return !updater.isUpdating(); }));
    // The second channel's upload never reached the recorder (the held
    // first one is journalled once more when it ends).
    EXPECT_EQ(f.requests("upload-held").size(), 1u);
    EXPECT_LE(f.requests("upload").size(), 1u);
}

TEST(ChannelFirmwareUpdateEmulator, FailedPollEndsTheUpdate)
{
    ChannelRig f({"--fw-polls-before-done", "5"});
    f.start({{"1", f.images[0]}});
    // The first poll follows the upload at once (once the whole image is
    // sent) and says UPGRADING.
    ASSERT_TRUE(f.replies.waitCount(1));
    EXPECT_EQ(f.replies.all()[0]->errorCode, ErrorCode::Success);
    // The device answers the upload itself only after it has read it, which
    // may be after that first poll. The fault below would fail that answer
    // too, and a failed upload ends the update (as a NetworkError of the
    // upload, not of the poll): wait until the upload was answered.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (f.requests("upload").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(f.requests("upload").size(), 1u);
    EXPECT_EQ(f.requests("upload")[0]["status"].toInt(), 200);
    f.emulator.setFaults(R"({"views": {"media.cameraupgrade": {"status": 500}}})");
    ASSERT_TRUE(f.timer.fireLast(5000));
    ASSERT_TRUE(f.replies.waitCount(2));
    const auto failed = f.replies.all()[1];
    EXPECT_EQ(failed->errorCode, ErrorCode::NetworkError);
    EXPECT_NE(std::dynamic_pointer_cast<DeviceUpgradeStatusResponse>(failed), nullptr);
    EXPECT_TRUE(f.rig.waitUntil([](auto& impl) { return impl.eventSessionRunning(); }));
    EXPECT_TRUE(f.state([](auto& updater, auto&) { return !updater.isUpdating(); }));
    EXPECT_FALSE(f.timer.pending());
}

TEST(ChannelFirmwareUpdateEmulator, UnusableFileNameIsRefusedWithoutTraffic)
{
    ChannelRig f;
    f.start({{"1", f.images[0]}, {"2", f.dir.file("..")}});
    ASSERT_TRUE(f.replies.waitCount(1));
    EXPECT_EQ(f.replies.all()[0]->errorCode, ErrorCode::InvalidRequest);
    EXPECT_TRUE(f.emulator.requestsTo("/vlk-cgi/media.cgi").empty());
}

TEST(ChannelFirmwareUpdateEmulator, EmptyListPollsRightAfterTheToken)
{
    ChannelRig f;
    f.start({});
    ASSERT_TRUE(f.replies.waitCount(1));
    const auto first = std::dynamic_pointer_cast<DeviceUpgradeStatusResponse>(f.replies.all()[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->recorderUpgradeStatus, "UPGRADING");
    EXPECT_TRUE(f.requests("upload").empty());
    EXPECT_EQ(f.requests("token").size(), 1u);
    ASSERT_TRUE(f.timer.fireLast(5000));
    ASSERT_TRUE(f.replies.waitCount(2));
    const auto done = std::dynamic_pointer_cast<DeviceUpgradeStatusResponse>(f.replies.all()[1]);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->recorderUpgradeStatus, "DONE");
    EXPECT_TRUE(done->channelStatusList.empty());
    EXPECT_TRUE(f.requests("renew").empty());
}

TEST(ChannelFirmwareUpdateEmulator, FailedUploadIsANetworkErrorAndEndsTheSequence)
{
    // The first image cannot be read: its upload fails, whatever the
    // session's own code, as a network error; the second is never sent.
    ChannelRig f;
    ASSERT_TRUE(f.rig.waitUntil([](auto& impl) { return impl.eventSessionRunning(); }));
    f.start({{"1", f.dir.file("missing.img")}, {"2", f.images[1]}});
    ASSERT_TRUE(f.replies.waitCount(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto all = f.replies.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->errorCode, ErrorCode::NetworkError);
    EXPECT_NE(std::dynamic_pointer_cast<DeviceChannelFirmwareUpdateResponse>(all[0]), nullptr);
    EXPECT_TRUE(f.requests("upload").empty());
    EXPECT_TRUE(f.requests("status").empty());
    EXPECT_FALSE(f.timer.pending());
    EXPECT_TRUE(f.rig.waitUntil([](auto& impl) { return impl.eventSessionRunning(); }));
    EXPECT_TRUE(f.state([](auto& updater, auto&) { return !updater.isUpdating(); }));
}
