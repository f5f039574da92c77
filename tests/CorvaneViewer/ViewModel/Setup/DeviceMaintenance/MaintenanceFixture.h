/*
 * Puts the real bridge and view model on top of a scripted core, so a test can drive a maintenance
 * run without devices. A request goes from the model through the bridge to ScriptedCore, which
 * records it and answers from the series set for that operation. The answers come back queued, so
 * a test has to let events run before it reads a row. MaintenanceFixture seeds the database before
 * it builds the model and takes everything down in reverse order. Its helpers find rows by device
 * and channel id, so tests need not rely on row numbers.
 */
#pragma once

// A bridge over a stand-in core with a seeded object cache, a data folder of
// the test's own, and a stand-in core that answers the firmware operations
// several times, as the device layer does:
// - camera "cam-a" (model CAM-A, "Door", 10.0.0.9, connected, backup key
//   encrypted, password expiry offered);
// - recorder "rec-b" (model NVR-B, "Hall", 9.0.0.1, connected) with channel 1
//   and 4 (CAM-C, both named "Ch1", working), channel 2 (no firmware
//   version) and channel 3 (not working).

#include "FakeCoreService.h"

#include <DeviceConfigViewModel.h>
#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Responses/DeviceMaintenanceResponses.h>
#include <Settings/QLocalSettings.h>
#include <Update/QDeviceUpdateManager.h>
#include <Utility/PathUtility.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MaintenanceTest {

using namespace Corvane;
using namespace Corvane::Core;
using Corvane::Viewer::DeviceConfigViewModel;

inline void Pump()
{
    // Several passes, because handling one queued event may post the next.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Requestors whose answer came are deleted later: without an event loop
    // running, only an explicit send deletes them before the program ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Answers a firmware operation with a scripted series of responses.
class ScriptedCore : public BridgeTest::FakeCoreService
{
public:
    using Series = std::function<std::vector<std::shared_ptr<ResponseBase>>(const std::shared_ptr<RequestBase>&)>;

    // Replaces an earlier series of the same operation. Set it before the request is sent, as the
    // series is looked up at that moment.
    void SetSeries(const std::string& operation, Series series) { m_series[operation] = std::move(series); }

    // The fallback names the base class explicitly; a plain virtual call would come back to this
    // override without end. It captures by reference, which holds because Answer calls it before
    // returning.
    void DeviceFirmwareUpdate(const std::shared_ptr<Corvane::Device::DeviceFirmwareUpdateRequest>& request,
                              const ResponseHandler& handler) override
    {
        Answer("DeviceFirmwareUpdate", request, handler, [&] {
            BridgeTest::FakeCoreService::DeviceFirmwareUpdate(request, handler);
        });
    }
    void DeviceChannelFirmwareUpdate(const std::shared_ptr<Corvane::Device::DeviceChannelFirmwareUpdateRequest>& request,
                                     const ResponseHandler& handler) override
    {
        Answer("DeviceChannelFirmwareUpdate", request, handler, [&] {
            BridgeTest::FakeCoreService::DeviceChannelFirmwareUpdate(request, handler);
        });
    }

private:
    // With a series, the request is recorded first and the answers follow in the order of the
    // vector. The series runs anew for each request and may look at it. Without one, the base
    // class handles the call and nothing is added to m_recorded here.
    void Answer(const std::string& operation, const std::shared_ptr<RequestBase>& request,
                const ResponseHandler& handler, const std::function<void()>& plain)
    {
        const auto found = m_series.find(operation);
        if (found == m_series.end()) {
            plain();
            return;
        }
        // The series' answers follow at once, on the caller's thread; the
        // bridge delivers them queued, as it does any core thread's.
        m_recorded.push_back({operation, request});
        for (const auto& response : found->second(request))
            handler(response);
    }

public:
    // Holds the request by its base type and shares ownership, so a test can still cast and read
    // it after the run has ended.
    struct Recorded
    {
        std::string operation;
        std::shared_ptr<RequestBase> request;
    };
    // In order of sending and not cleared between runs, so counts in a test cover everything since
    // SetUp.
    std::vector<Recorded> m_recorded;

private:
    std::map<std::string, Series> m_series;
};

// more says whether further answers follow for the same request: Progress(55, true) leaves the
// update open, Progress(100, false) closes it.
inline std::shared_ptr<ResponseBase> Progress(int percent, bool more, ErrorCode code = ErrorCode::Success)
{
    auto response = std::make_shared<Corvane::Device::DeviceFirmwareUpdateResponse>();
    response->percent = percent;
    response->isContinue = more;
    response->errorCode = code;
    return response;
}

// The list pairs a channel id with its state. Whether more answers follow is derived from the
// recorder's state: "UPGRADING" keeps the request open, "DONE" closes it, even when a channel in
// the list has failed.
inline std::shared_ptr<ResponseBase> ChannelStatus(std::vector<std::pair<std::string, std::string>> list,
                                                   const std::string& recorder, ErrorCode code = ErrorCode::Success)
{
    auto response = std::make_shared<Corvane::Device::DeviceUpgradeStatusResponse>();
    response->channelStatusList = std::move(list);
    response->recorderUpgradeStatus = recorder;
    response->errorCode = code;
    response->isContinue = recorder != "DONE";
    return response;
}

class MaintenanceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // An unset variable gives a null array, an empty one does not; TearDown uses this to
        // choose between unsetting and restoring.
        m_oldPublic = qgetenv("public");
        // Must come before the documents path is asked for and before the bridge is built, so that
        // both work in the temporary folder.
        qputenv("public", m_home.path().toUtf8());
        QDir().mkpath(GetAppDocumentsPath());
        m_core = std::make_shared<ScriptedCore>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        auto event = std::make_shared<FullInfoEvent>();
        Core::Device camera;
        camera.deviceID = "cam-a";
        camera.modelName = "CAM-A";
        camera.name = "Door";
        camera.deviceType = 1;
        camera.firmwareVersion = "2.10.01_20210310";
        camera.connectionInfo.host = "10.0.0.9";
        camera.connectionInfo.user = "admin";
        camera.connectionInfo.password = "old-secret";
        camera.capability.configBackupKeyEncrypted = true;
        camera.capability.supportPasswordExpiry = true;
        event->devices["cam-a"] = camera;
        Core::Device recorder;
        recorder.deviceID = "rec-b";
        recorder.modelName = "NVR-B";
        recorder.name = "Hall";
        recorder.deviceType = 2;
        recorder.firmwareVersion = "3.00.00_20230101";
        recorder.connectionInfo.host = "9.0.0.1";
        recorder.connectionInfo.user = "admin";
        recorder.connectionInfo.password = "rec-secret";
        DeviceStatus recorderStatus;
        recorderStatus.deviceID = "rec-b";
        recorderStatus.status = 4;
        // Channel ids become names and addresses, for example "2" gives "Ch2" and 192.168.1.2. The
        // exceptions are the name of channel 4, the version of channel 2 and the status of channel
        // 3.
        for (const char* id : {"1", "2", "3", "4"}) {
            DeviceChannel channel;
            channel.deviceID = "rec-b";
            channel.channelID = id;
            // Channels 1 and 4 carry the same camera under the same name.
            channel.name = std::string(id) == "4" ? "Ch1" : std::string("Ch") + id;
            channel.channelModelName = "CAM-C";
            channel.channelIPAddress = std::string("192.168.1.") + id;
            channel.channelFirmwareVersion = std::string(id) == "2" ? "-" : "1.00.00_20200101";
            recorder.channels[id] = channel;
            Core::ChannelStatus status;
            status.deviceID = "rec-b";
            status.channelID = id;
            status.status = std::string(id) == "3" ? 3 : 4;
            recorderStatus.channelStatuses[id] = status;
        }
        event->devices["rec-b"] = recorder;
        event->devicesStatus["rec-b"] = recorderStatus;
        DeviceStatus cameraStatus;
        cameraStatus.deviceID = "cam-a";
        cameraStatus.status = 4;
        event->devicesStatus["cam-a"] = cameraStatus;
        // Devices and statuses arrive in one event, before the model exists, so a table filled
        // later finds both.
        m_bridge->DB()->UpdateByEvent(event);
        // No update server unless a test names one: a port that refuses at once.
        UseServer("https://127.0.0.1:1/", "");
        m_model = std::make_unique<DeviceConfigViewModel>(m_bridge.get());
        // Watches the model through the whole test. In Fatal mode a broken rule, such as rows
        // changing without the proper signals, ends the program at once.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // The order matters: the tester watches the model, and the model holds a plain pointer to the
    // bridge. The first Pump clears queued events and deferred deletes while the bridge still
    // lives, the second those left by the bridge and the core.
    void TearDown() override
    {
        m_tester.reset();
        m_model.reset();
        Pump();
        m_bridge.reset();
        m_core.reset();
        Pump();
        if (m_oldPublic.isNull())
            qunsetenv("public");
        else
            qputenv("public", m_oldPublic);
    }

    // The view row whose Device Id and Channel Id cells are these.
    int ViewRow(const QString& deviceId, const QString& channelId = QStringLiteral("-")) const
    {
        // Channel ids are compared only in the 12-column firmware table; in a narrower one the
        // first row of the device wins. The default "-" picks the device's own row and not one of
        // its channels. Without a match the result is -1.
        for (int r = 0; r < m_model->rowCount(); ++r)
            if (Cell(r, 0) == deviceId
                && (m_model->columnCount() < 12 || Cell(r, DeviceConfigViewModel::DeviceConfigChannelId) == channelId))
                return r;
        return -1;
    }
    QString Cell(int viewRow, int column) const
    {
        return m_model->data(m_model->index(viewRow, column), Qt::DisplayRole).toString();
    }
    // The status is the last column of whichever table is shown, for example column 11 of the
    // firmware tab's 12.
    QString Status(int viewRow) const { return Cell(viewRow, m_model->columnCount() - 1); }
    // Translates a view row into a position in dataRows(), which need not have the same order.
    // Rows are matched by device id and, in the 12-column table, by the channel id in column 4; -1
    // means no match.
    int DataRow(int viewRow) const
    {
        const QString id = Cell(viewRow, 0);
        const auto& rows = m_model->dataRows();
        for (std::size_t d = 0; d < rows.size(); ++d)
            if (rows[d][0].toString() == id
                && (rows[d].size() < 12 || rows[d][4].toString() == Cell(viewRow, 4)))
                return static_cast<int>(d);
        return -1;
    }

    // Points the bridge's settings at an update server.
    void UseServer(const std::string& base, const std::string& caFile)
    {
        {
            // The inner block destroys the QSettings object, which writes its values to the file,
            // before loadSetting reads that file again.
            QSettings ini(m_bridge->Settings()->filePath(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Update/DeviceUpdateServerURL"), QString::fromStdString(base) + "FW/");
            ini.setValue(QStringLiteral("Main/ExtraTrustedCaFile"), QString::fromStdString(caFile));
        }
        m_bridge->Settings()->loadSetting();
    }

    // Declared first and so destroyed last: the folder outlives the objects below that may keep
    // files in it.
    QTemporaryDir m_home;
    QByteArray m_oldPublic;
    std::shared_ptr<ScriptedCore> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    std::unique_ptr<DeviceConfigViewModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace MaintenanceTest
