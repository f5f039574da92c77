// The firmware tab's run with local files: the requests it sends, the
// statuses the answers leave, cancelling, and a failing recorder.

#include "MaintenanceFixture.h"

#include <Requests/DeviceMaintenanceRequests.h>

#include <mutex>

namespace MaintenanceTest {
namespace {

using VM = DeviceConfigViewModel;

// Each test scripts the core's answers, fills the firmware table with reset, gives rows a file and
// calls startUpdate. It then reads the outcome from the status cells and from the requests the
// core recorded.
class FirmwareRunTest : public MaintenanceFixture
{
protected:
    // Filters the core's record by operation name and keeps the order of sending. Request must be
    // the type that belongs to the operation: the cast gives a null entry for any other.
    template <class Request>
    std::vector<std::shared_ptr<Request>> Sent(const std::string& operation) const
    {
        std::vector<std::shared_ptr<Request>> out;
        for (const auto& r : m_core->m_recorded)
            if (r.operation == operation)
                out.push_back(std::dynamic_pointer_cast<Request>(r.request));
        return out;
    }
    // False means the run was still going after five seconds, so callers assert it before they
    // read final statuses.
    bool WaitIdle()
    {
        return BridgeTest::WaitFor([&] { return !m_model->isFirmwareUpdating(); }, std::chrono::seconds(5));
    }
};

TEST_F(FirmwareRunTest, LocalFileOfAConnectedCameraShowsPercentsThenSuccess)
{
    std::vector<QString> seen;
    // The first two answers announce more to come; the third, Progress(100, false), is the one
    // that ends the update.
    m_core->SetSeries("DeviceFirmwareUpdate", [](const std::shared_ptr<RequestBase>&) {
        return std::vector<std::shared_ptr<ResponseBase>>{Progress(10, true), Progress(55, true), Progress(100, false)};
    });
    m_model->reset(VM::FirmwareUpdateViewType);
    const int cam = ViewRow("cam-a");
    m_model->setServerUpdateMode(cam, false);
    m_model->setSameFile(false, cam, QStringLiteral("/fw/cam.img"));
    // Passing statuses are overwritten by the time the run is idle, so they are collected as they
    // appear. Only a change whose top left cell is the camera's status cell is taken.
    QObject::connect(m_model.get(), &VM::dataChanged, [&](const QModelIndex& from, const QModelIndex&) {
        if (from.row() == cam && from.column() == VM::DeviceConfigStatus)
            seen.push_back(Status(cam));
    });
    m_model->startUpdate(0);
    ASSERT_TRUE(WaitIdle());
    const auto sent = Sent<Corvane::Device::DeviceFirmwareUpdateRequest>("DeviceFirmwareUpdate");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->firmwarePath, "/fw/cam.img");
    EXPECT_FALSE(sent[0]->firmwareStop);
    EXPECT_EQ(Status(cam), QStringLiteral("Success"));
    // Searched for anywhere in the list, so the test does not depend on how many status changes
    // the model signals or on repeated values.
    EXPECT_NE(std::find(seen.begin(), seen.end(), QStringLiteral("Uploading")), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), QStringLiteral("55")), seen.end());
    EXPECT_EQ(Status(ViewRow("rec-b")), QStringLiteral("0")); // not ticked
}

TEST_F(FirmwareRunTest, DisconnectedDeviceAndNotWorkingChannelGetNoRequest)
{
    // The camera drops: its status becomes 1.
    DeviceStatus down;
    down.deviceID = "cam-a";
    down.status = 1;
    auto event = std::make_shared<FullInfoEvent>();
    // The event repeats the present devices and statuses and replaces the entry of cam-a alone, so
    // rec-b stays as the fixture seeded it.
    event->devices = m_bridge->DB()->GetDevices();
    event->devicesStatus = m_bridge->DB()->GetDevicesStatus();
    event->devicesStatus["cam-a"] = down;
    // The table is filled while the camera still counts as connected; the drop comes after it and
    // before the start.
    m_model->reset(VM::FirmwareUpdateViewType);
    m_bridge->DB()->UpdateByEvent(event);
    const int cam = ViewRow("cam-a");
    m_model->setSameFile(false, cam, QStringLiteral("/fw/cam.img"));
    m_model->startUpdate(0);
    // Read straight after startUpdate with no wait, so the refusal has to be written during that
    // call.
    EXPECT_EQ(Status(cam), QStringLiteral("Recorder disconnected"));
    EXPECT_FALSE(m_model->isFirmwareUpdating());
    EXPECT_TRUE(Sent<Corvane::Device::DeviceFirmwareUpdateRequest>("DeviceFirmwareUpdate").empty());
}

TEST_F(FirmwareRunTest, TwoChannelsOfOneRecorderGoInOneRequestAndDoneSendsTheDeviceAgain)
{
    // The first answer keeps the request open because the recorder's state is not "DONE". The
    // second closes it, with a different result for each channel.
    m_core->SetSeries("DeviceChannelFirmwareUpdate", [](const std::shared_ptr<RequestBase>&) {
        return std::vector<std::shared_ptr<ResponseBase>>{
            ChannelStatus({{"1", "UPGRADING"}, {"4", "NONE"}}, "UPGRADING"),
            ChannelStatus({{"1", "SUCCESS"}, {"4", "FAIL"}}, "DONE")};
    });
    // This series has no closing answer, so the recorder's own update stays open until the test
    // cancels it.
    m_core->SetSeries("DeviceFirmwareUpdate", [](const std::shared_ptr<RequestBase>&) {
        return std::vector<std::shared_ptr<ResponseBase>>{Progress(40, true)}; // still running
    });
    m_model->reset(VM::FirmwareUpdateViewType);
    const int ch1 = ViewRow("rec-b", "rec-b_1");
    // With true the file goes to the other channel of the same model as well: channel 4 is also a
    // CAM-C, which is why the request below lists 1 and 4 with one path.
    m_model->setSameFile(true, ch1, QStringLiteral("/fw/camc.img"));
    m_model->setSameFile(false, ViewRow("rec-b"), QStringLiteral("/fw/nvr.img"));
    m_model->startUpdate(0);
    // WaitIdle would not do here, as the recorder's own update does not end by itself. The result
    // is left unchecked because the status is compared again below, where a failure prints the
    // actual text.
    BridgeTest::WaitFor([&] { return Status(ch1) == QStringLiteral("Success"); }, std::chrono::seconds(5));
    const auto channels = Sent<Corvane::Device::DeviceChannelFirmwareUpdateRequest>("DeviceChannelFirmwareUpdate");
    ASSERT_EQ(channels.size(), 1u);
    ASSERT_EQ(channels[0]->firmwareUpdatingList.size(), 2u);
    EXPECT_EQ(channels[0]->firmwareUpdatingList[0].channelID, "1");
    EXPECT_EQ(channels[0]->firmwareUpdatingList[1].channelID, "4");
    EXPECT_EQ(channels[0]->firmwareUpdatingList[1].fwPath, "/fw/camc.img");
    EXPECT_EQ(Status(ch1), QStringLiteral("Success"));
    EXPECT_EQ(Status(ViewRow("rec-b", "rec-b_4")), QStringLiteral("Failed"));
    // "DONE" while the recorder's own update is still queued: sent again.
    const auto devices = Sent<Corvane::Device::DeviceFirmwareUpdateRequest>("DeviceFirmwareUpdate");
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[1]->firmwarePath, "/fw/nvr.img");
    // "DONE" clears the channel side only; rec-b remains in the device map because its own update
    // has just been sent again.
    EXPECT_TRUE(m_model->channelUpdatingMap().empty());
    EXPECT_EQ(m_model->deviceUpdatingMap().count("rec-b"), 1u);
    m_model->cancelFirmwareUpdate();
    const auto stops = Sent<Corvane::Device::DeviceFirmwareUpdateRequest>("DeviceFirmwareUpdate");
    // The three requests in order are the first send, the repeat after "DONE" and the stop that
    // the cancel adds. Nothing is waited for after the cancel, so both the stop and the idle state
    // must be there when it returns.
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_TRUE(stops[2]->firmwareStop);
    EXPECT_FALSE(m_model->isFirmwareUpdating());
}

TEST_F(FirmwareRunTest, NetworkErrorOfOneRecorderLeavesTheOtherDevicesRunning)
{
    // The whole request fails with an error code and no channel list, so the model has to find the
    // rows concerned by the request and not by the answer.
    m_core->SetSeries("DeviceChannelFirmwareUpdate", [](const std::shared_ptr<RequestBase>&) {
        auto failed = std::make_shared<Corvane::Device::DeviceChannelFirmwareUpdateResponse>();
        failed->errorCode = ErrorCode::NetworkError;
        return std::vector<std::shared_ptr<ResponseBase>>{failed};
    });
    m_core->SetSeries("DeviceFirmwareUpdate", [](const std::shared_ptr<RequestBase>&) {
        return std::vector<std::shared_ptr<ResponseBase>>{Progress(40, true)};
    });
    m_model->reset(VM::FirmwareUpdateViewType);
    m_model->setSameFile(false, ViewRow("cam-a"), QStringLiteral("/fw/cam.img"));
    m_model->setSameFile(false, ViewRow("rec-b", "rec-b_1"), QStringLiteral("/fw/camc.img"));
    m_model->startUpdate(0);
    // Waits for the failed row alone: the camera's series stops at 40 with more announced, so the
    // run as a whole does not become idle.
    BridgeTest::WaitFor([&] { return Status(ViewRow("rec-b", "rec-b_1")) == QStringLiteral("Network error"); });
    EXPECT_EQ(Status(ViewRow("rec-b", "rec-b_1")), QStringLiteral("Network error"));
    // The camera's own update still runs, with its guard and statuses.
    EXPECT_EQ(Status(ViewRow("cam-a")), QStringLiteral("40"));
    EXPECT_EQ(m_model->deviceUpdatingMap().count("cam-a"), 1u);
    EXPECT_TRUE(m_model->isFirmwareUpdating());
}

// Same shape of answer as a network error but with another code, which must show as "Failed". No
// other device is updating, so this one end also makes the run idle.
TEST_F(FirmwareRunTest, AFailingRecorderEndsItsChannelUpdate)
{
    m_core->SetSeries("DeviceChannelFirmwareUpdate", [](const std::shared_ptr<RequestBase>&) {
        auto failed = std::make_shared<Corvane::Device::DeviceChannelFirmwareUpdateResponse>();
        failed->errorCode = ErrorCode::FwupdateMediaError;
        return std::vector<std::shared_ptr<ResponseBase>>{failed};
    });
    m_model->reset(VM::FirmwareUpdateViewType);
    m_model->setSameFile(false, ViewRow("rec-b", "rec-b_1"), QStringLiteral("/fw/camc.img"));
    m_model->startUpdate(0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Status(ViewRow("rec-b", "rec-b_1")), QStringLiteral("Failed"));
}

TEST_F(FirmwareRunTest, ServerRowWithoutAFileFailsAndTheWalkGoesOn)
{
    m_core->SetSeries("DeviceFirmwareUpdate", [](const std::shared_ptr<RequestBase>&) {
        return std::vector<std::shared_ptr<ResponseBase>>{Progress(100, false)};
    });
    m_model->reset(VM::FirmwareUpdateViewType);
    // Waits out the firmware lookup and delivers what it left queued, so that its late results
    // cannot mix with the statuses of the run.
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return !m_model->isFirmwareInfoRunning(); }));
    Pump();
    const int rec = ViewRow("rec-b");
    m_model->setCheckState(rec, false); // server mode, but the server lists nothing
    m_model->setSameFile(false, ViewRow("cam-a"), QStringLiteral("/fw/cam.img"));
    m_model->startUpdate(0);
    ASSERT_TRUE(WaitIdle());
    // The row without a file gets its own failure text, and the camera's local file is still sent
    // and succeeds, so one bad row does not stop the rest.
    EXPECT_EQ(Status(rec), QStringLiteral("Download failed"));
    EXPECT_EQ(Status(ViewRow("cam-a")), QStringLiteral("Success"));
}


// A run keeps its rows while it goes on: the firmware tab filled again when
// it is shown (or another tab's table asked for) changes nothing of the run,
// and the device's answers still land in its own row.
TEST_F(FirmwareRunTest, FillingTheTableAgainWhileARunGoesOnKeepsItsRows)
{
    // Keeps the answer handler beyond the call, so the test decides when the update ends. The
    // mutex guards it between the replier and the test body, whichever thread the core is called
    // on.
    ResponseHandler held;
    std::mutex lock;
    // A series would hand over its answers in one go. This replier gives 10 percent and leaves the
    // request open, so the run stands still while the table is filled again.
    m_core->SetReplier("DeviceFirmwareUpdate",
                       [&](const std::shared_ptr<RequestBase>&, const ResponseHandler& handler) {
                           handler(Progress(10, true));
                           std::lock_guard<std::mutex> guard(lock);
                           held = handler;
                       });
    m_model->reset(VM::FirmwareUpdateViewType);
    const int rows = m_model->rowCount();
    const int cam = ViewRow("cam-a");
    m_model->setServerUpdateMode(cam, false);
    m_model->setSameFile(false, cam, QStringLiteral("/fw/cam.img"));
    m_model->startUpdate(0);
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return Status(cam) == QStringLiteral("10"); })) << Status(cam).toStdString();
    ASSERT_TRUE(m_model->isFirmwareUpdating());

    // Asks for the running tab, another tab and the first one again. In each round the table must
    // keep the 12 columns of the firmware tab, where the backup tab would have 7.
    for (const VM::DeviceConfigViewType type : {VM::FirmwareUpdateViewType, VM::ConfigBackupViewType,
                                                VM::FirmwareUpdateViewType}) {
        SCOPED_TRACE(static_cast<int>(type));
        m_model->reset(type);
        EXPECT_EQ(m_model->rowCount(), rows);
        EXPECT_EQ(m_model->columnCount(), 12);
        EXPECT_EQ(ViewRow("cam-a"), cam);
        EXPECT_EQ(Status(cam), QStringLiteral("10"));
        EXPECT_EQ(Cell(cam, VM::DeviceConfigPath), QStringLiteral("/fw/cam.img"));
        EXPECT_TRUE(m_model->isFirmwareUpdating());
    }

    ResponseHandler finish;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Copied under the lock but called outside it: if the answer led to another request on
        // this thread, the replier would lock the same mutex again and hang.
        finish = held;
    }
    ASSERT_TRUE(finish);
    finish(Progress(100, false));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Status(cam), QStringLiteral("Success"));
    // Ended: the tab fills anew.
    m_model->reset(VM::ConfigBackupViewType);
    EXPECT_EQ(m_model->columnCount(), 7);
}

} // namespace
} // namespace MaintenanceTest
