// The Maintenance table: rows per tab, cells, sorting, ticks, paths and the
// apply-to-same-model rule, all under the fatal model tester.

#include "MaintenanceFixture.h"

#include <QSignalSpy>

namespace MaintenanceTest {
namespace {

using VM = DeviceConfigViewModel;

// A camera and a recorder give one row each, and a channel gets a row of its own only when it is
// working and has a version. The row count is asserted first because the cells checked below mean
// nothing in a table of another size.
TEST_F(MaintenanceFixture, FirmwareTabListsDevicesAndWorkingChannelsWithVersions)
{
    m_model->reset(VM::FirmwareUpdateViewType);
    // camera, recorder, channels 1 and 4 (2 has no version, 3 is not working)
    ASSERT_EQ(m_model->rowCount(), 4);
    EXPECT_EQ(m_model->columnCount(), 12);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("cam-a")); // model CAM-A sorts first
    EXPECT_EQ(Cell(0, VM::DeviceConfigDeviceName), QStringLiteral("CAM-A (Door)"));
    // Rows are looked up by device and channel id, since sorting can move them. The lookup gives
    // -1 when the table has no such row, which is how the two left-out channels are checked below.
    const int ch1 = ViewRow("rec-b", "rec-b_1");
    ASSERT_GE(ch1, 0);
    // A channel row shows the channel's model and name in its Channel column and the recorder's
    // text in its Device column. Channels 1 and 4 show the same text, so only the channel id tells
    // them apart.
    EXPECT_EQ(Cell(ch1, VM::DeviceConfigChannelName), QStringLiteral("CAM-C (Ch1)"));
    EXPECT_EQ(Cell(ViewRow("rec-b", "rec-b_4"), VM::DeviceConfigChannelName), QStringLiteral("CAM-C (Ch1)"));
    EXPECT_EQ(Cell(ch1, VM::DeviceConfigDeviceName), QStringLiteral("NVR-B (Hall)"));
    EXPECT_EQ(ViewRow("rec-b", "rec-b_2"), -1);
    EXPECT_EQ(ViewRow("rec-b", "rec-b_3"), -1);
    for (int r = 0; r < m_model->rowCount(); ++r) {
        EXPECT_FALSE(m_model->data(m_model->index(r, VM::DeviceConfigCheck)).toBool());
        // A row without news holds a single space as its status, not an empty text; other tests
        // compare with the same value.
        EXPECT_EQ(Status(r), QStringLiteral(" "));
    }
    // rowCount() is one past the last row, so data() has to answer with an invalid QVariant there.
    EXPECT_FALSE(m_model->data(m_model->index(m_model->rowCount(), 0)).isValid());
    EXPECT_EQ(m_model->roleNames().size(), 5);
}

TEST_F(MaintenanceFixture, OtherTabsHaveTheirOwnLayouts)
{
    struct Case { VM::DeviceConfigViewType type; int columns; int rows; };
    const std::vector<Case> cases = {{VM::ConfigRestoreViewType, 12, 2},
                                     {VM::ConfigBackupViewType, 7, 2},
                                     {VM::PasswordChangeViewType, 6, 2}};
    // One model goes through the layouts in turn, so columns or rows left over from the tab before
    // would show as a wrong count.
    for (const Case& c : cases) {
        m_model->reset(c.type);
        EXPECT_EQ(m_model->columnCount(), c.columns);
        EXPECT_EQ(m_model->rowCount(), c.rows);
        // The status column is the last one of every layout.
        EXPECT_TRUE(m_model->setCellValue(0, VM::DeviceConfigStatus, QStringLiteral("Success")));
        // DeviceConfigStatus names a column, not a position: it is stored at index 11, 6 and 5 in
        // these three layouts. Reading the stored row directly checks that the name was mapped to
        // the right place.
        EXPECT_EQ(m_model->dataRows()[0][static_cast<std::size_t>(c.columns - 1)].toString(),
                  QStringLiteral("Success"));
        // Each of these tabs has two rows, so row 5 is out of range and the write must be refused.
        EXPECT_FALSE(m_model->setCellValue(5, VM::DeviceConfigStatus, QStringLiteral("x")));
    }
    m_model->reset(VM::ConfigRestoreViewType);
    // The restore tab shows the plain device name, where the firmware tab puts the model in front:
    // "NVR-B (Hall)".
    EXPECT_EQ(Cell(ViewRow("rec-b"), VM::DeviceConfigDeviceName), QStringLiteral("Hall"));
}

TEST_F(MaintenanceFixture, SortsAddressesAsNumbersAndTextsAsText)
{
    m_model->reset(VM::FirmwareUpdateViewType);
    m_model->sort(VM::DeviceConfigIp, Qt::AscendingOrder);
    EXPECT_EQ(Cell(0, VM::DeviceConfigIp), QStringLiteral("9.0.0.1"));
    EXPECT_EQ(Cell(1, VM::DeviceConfigIp), QStringLiteral("10.0.0.9"));
    m_model->sort(VM::DeviceConfigModel, Qt::DescendingOrder);
    EXPECT_EQ(Cell(0, VM::DeviceConfigModel), QStringLiteral("NVR-B"));
    EXPECT_EQ(Cell(m_model->rowCount() - 1, VM::DeviceConfigModel), QStringLiteral("CAM-A"));
}

// A recorder's channel rows carry its name and model: opened (sorted by
// model) or sorted by the Device column, either way, the recorder's own row
// stays at the head of its channels and they stay in their order (a sort that keeps equal rows as
// they were; a recorder of many channels shows whether it does).
TEST_F(MaintenanceFixture, SortedByDeviceARecorderRowLeadsItsChannels)
{
    auto event = std::make_shared<FullInfoEvent>();
    Core::Device recorder;
    recorder.deviceID = "rec-big";
    recorder.modelName = "NVR-X";
    recorder.name = "Yard";
    recorder.deviceType = 2;
    recorder.firmwareVersion = "3.00.00_20230101";
    recorder.connectionInfo.host = "9.0.0.2";
    DeviceStatus status;
    status.deviceID = "rec-big";
    status.status = 4;
    for (int i = 1; i <= 40; ++i) {
        const std::string id = std::to_string(i);
        // A channel needs both a firmware version and a working status to be listed on this tab.
        // If either were left out here, its row would be missing and the count below would fall
        // short.
        DeviceChannel channel;
        channel.deviceID = "rec-big";
        channel.channelID = id;
        channel.name = "Cam " + id;
        channel.channelModelName = "CAM-Z";
        channel.channelIPAddress = "192.168.2." + id;
        channel.channelFirmwareVersion = "1.00.00_20200101";
        recorder.channels[id] = channel;
        Core::ChannelStatus channelStatus;
        channelStatus.deviceID = "rec-big";
        channelStatus.channelID = id;
        channelStatus.status = 4;
        status.channelStatuses[id] = channelStatus;
    }
    event->devices["rec-big"] = recorder;
    event->devicesStatus["rec-big"] = status;
    m_bridge->DB()->UpdateByEvent(event);
    m_model->reset(VM::FirmwareUpdateViewType);
    // One recorder row plus 40 channel rows. The count also shows that the event replaced the
    // fixture's devices, as their rows would otherwise be added to the 41.
    ASSERT_EQ(m_model->rowCount(), 41);
    ASSERT_EQ(ViewRow("rec-big"), 0);
    // Starts at row 1 because row 0 is the recorder's own row. It reads the table anew on each
    // call, so it gives the order after the latest sort.
    const auto channels = [&] {
        std::vector<QString> names;
        for (int r = 1; r < m_model->rowCount(); ++r)
            names.push_back(Cell(r, VM::DeviceConfigChannelName));
        return names;
    };
    // As the recorder lists them (the opening sorts by model, which all the
    // rows share).
    std::vector<QString> listed;
    // The expected order comes from the recorder's channel container, not from the numbers 1 to
    // 40: the keys are strings, and as strings "10" comes before "2".
    for (const auto& channel : recorder.channels)
        listed.push_back(QString::fromStdString("CAM-Z (" + channel.second.name + ")"));
    EXPECT_EQ(channels(), listed);
    // The Device text is the same in all 41 rows, so neither direction may move any of them. A
    // descending sort made by reversing the ascending result would turn the channels round and put
    // the recorder last.
    for (const auto order : {Qt::AscendingOrder, Qt::DescendingOrder, Qt::AscendingOrder}) {
        m_model->sort(VM::DeviceConfigDeviceName, order);
        EXPECT_EQ(ViewRow("rec-big"), 0) << order;
        EXPECT_EQ(channels(), listed) << order;
    }
}

TEST_F(MaintenanceFixture, TicksAndHighlights)
{
    m_model->reset(VM::FirmwareUpdateViewType);
    QSignalSpy selected(m_model.get(), &VM::selectedRowCountChanged);
    QSignalSpy changed(m_model.get(), &VM::dataChanged);
    // The second argument is the state the box has now, not the one wanted: false ticks the row
    // and true unticks it. setAllCheckState() takes the wanted state instead, so false there
    // clears the ticks.
    EXPECT_TRUE(m_model->setCheckState(0, false));
    EXPECT_TRUE(m_model->data(m_model->index(0, VM::DeviceConfigCheck)).toBool());
    // Ticking a single row sends one dataChanged and no selectedRowCountChanged, although
    // selectedRowCount() has already gone up.
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m_model->selectedRowCount(), 1);
    EXPECT_TRUE(m_model->hasCheckedRow());
    m_model->setAllCheckState(false);
    EXPECT_EQ(m_model->selectedRowCount(), 0);
    EXPECT_FALSE(m_model->hasCheckedRow());
    EXPECT_FALSE(m_model->setCheckState(99, false));

    m_model->setHighlightRow(1, 0);
    // Row 1 was marked without a modifier and becomes the start of the range; the shift click on
    // row 3 extends it over the row between, giving 1, 2 and 3.
    m_model->setHighlightRow(3, Qt::ShiftModifier);
    EXPECT_EQ(m_model->getHighlightRows(), (QVector<int>{1, 2, 3}));
    EXPECT_TRUE(m_model->data(m_model->index(2, 0), VM::HighlightRole).toBool());
    m_model->setHoveredRow(2, true);
    EXPECT_TRUE(m_model->data(m_model->index(2, 0), VM::HoveredRole).toBool());
}

TEST_F(MaintenanceFixture, SameFileOnAChannelRowReachesChannelsOfThatModelOnly)
{
    m_model->reset(VM::FirmwareUpdateViewType);
    const int ch1 = ViewRow("rec-b", "rec-b_1");
    // The flag true spreads the file from the given row to the other rows of its model. Channels 1
    // and 4 are both CAM-C, so one call fills both.
    m_model->setSameFile(true, ch1, QStringLiteral("/fw/cam.img"));
    for (const char* channel : {"rec-b_1", "rec-b_4"}) {
        const int r = ViewRow("rec-b", channel);
        EXPECT_EQ(Cell(r, VM::DeviceConfigPath), QStringLiteral("/fw/cam.img")) << channel;
        EXPECT_TRUE(m_model->data(m_model->index(r, VM::DeviceConfigCheck)).toBool());
        // Choosing a file does more than set the path: it ticks the row, puts "0" in its status
        // and takes it out of server update.
        EXPECT_EQ(Status(r), QStringLiteral("0"));
        EXPECT_FALSE(m_model->data(m_model->index(r, 0), VM::ServerUpdateRole).toBool());
    }
    for (const char* device : {"cam-a", "rec-b"}) {
        EXPECT_EQ(Cell(ViewRow(device), VM::DeviceConfigPath), QStringLiteral("-"));
        EXPECT_FALSE(m_model->data(m_model->index(ViewRow(device), VM::DeviceConfigCheck)).toBool());
    }
    // Only ticked rows count here. The camera and the recorder have no file but are not ticked, so
    // the answer is true until the camera is ticked below.
    EXPECT_TRUE(m_model->isSetFilePath());
    m_model->setCheckState(ViewRow("cam-a"), false); // ticked without a file
    EXPECT_FALSE(m_model->isSetFilePath());
}

TEST_F(MaintenanceFixture, DeletePathThenRecentVersionFromTheServerTable)
{
    m_model->reset(VM::FirmwareUpdateViewType);
    // The tab's own lookup finds no server; the table is then read from a file.
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return !m_model->isFirmwareInfoRunning(); }));
    // Whatever the finished lookup still has queued is handled now, so that it cannot mix with the
    // table written and parsed by hand below.
    Pump();
    QFile table(GetAppDocumentsPath() + QStringLiteral("/Update_FW_Info.txt"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("CAM-A,,,CAMCODE,cam_fw.zip,2.10.02_20220101,\n");
    table.close();
    m_bridge->DeviceUpdateManager()->parseUpdateFwInfoFile();
    const int cam = ViewRow("cam-a");
    m_model->setSameFile(false, cam, QStringLiteral("/fw/local.img"));
    // Deleting the path also unticks the row, but does not put it back on the server's file. That
    // takes the fillRecentFwVersion() call below, which shows "cam_fw.zip" without its ending.
    m_model->deletePath(cam);
    EXPECT_EQ(Cell(cam, VM::DeviceConfigPath), QStringLiteral("-"));
    EXPECT_FALSE(m_model->data(m_model->index(cam, VM::DeviceConfigCheck)).toBool());
    EXPECT_FALSE(m_model->isServerUpdateMode(cam));
    m_model->fillRecentFwVersion(cam);
    EXPECT_EQ(Cell(cam, VM::DeviceConfigPath), QStringLiteral("cam_fw"));
    EXPECT_TRUE(m_model->isServerUpdateMode(cam));
    // An unknown model has no server file.
    const int rec = ViewRow("rec-b");
    m_model->fillRecentFwVersion(rec);
    EXPECT_EQ(Cell(rec, VM::DeviceConfigPath), QStringLiteral("-"));
}

TEST_F(MaintenanceFixture, TextsAndNumbersOfTheStatusCell)
{
    EXPECT_EQ(m_model->convertType(QStringLiteral("37")), 37.0);
    // Text that is not a number converts to 0, so the blank status and the result texts can go
    // through the same conversion as a progress value.
    EXPECT_EQ(m_model->convertType(QStringLiteral(" ")), 0.0);
    EXPECT_EQ(m_model->convertType(QStringLiteral("Success")), 0.0);
    EXPECT_EQ(m_model->translate(QStringLiteral("Success")), QStringLiteral("Success"));
}

TEST_F(MaintenanceFixture, BackupFileNames)
{
    struct Case { const char* model; const char* host; int type; const char* expected; };
    // The name is the model, an underscore and the host; type 1 ends in .bin and type 2 in .dat.
    // The slash and the colons are dropped, not replaced, so "AB-12/X" gives "AB-12X" and
    // "fe80::1" gives "fe801", while dots and hyphens stay.
    const std::vector<Case> cases = {{"AB-12/X", "fe80::1", 1, "AB-12X_fe801.bin"},
                                     {"RS-8", "10.0.0.7", 2, "RS-8_10.0.0.7.dat"}};
    for (const Case& c : cases) {
        Core::Device device;
        device.modelName = c.model;
        device.connectionInfo.host = c.host;
        device.deviceType = c.type;
        EXPECT_EQ(VM::backupFileName(device), QString::fromLatin1(c.expected));
    }
}

} // namespace
} // namespace MaintenanceTest
