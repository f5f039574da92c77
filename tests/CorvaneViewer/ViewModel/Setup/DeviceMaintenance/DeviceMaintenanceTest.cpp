// Backup, restore, password change and the expiry check against the stand-in
// core: what each request carries and what each answer leaves in its row.

#include "MaintenanceFixture.h"

#include <Requests/DeviceConnectRequests.h>
#include <Requests/DeviceMaintenanceRequests.h>
#include <Requests/ServiceDeviceRequests.h>

#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <mutex>
#include <vector>

namespace MaintenanceTest {
namespace {

using VM = DeviceConfigViewModel;

// Gives the recorded requests of one operation as their concrete type, in the order the core lists
// them. The cast yields null when a request is not of type Request, so the operation name and the
// template argument must belong together.
template <class Request>
std::vector<std::shared_ptr<Request>> CallsOf(const BridgeTest::FakeCoreService& core, const std::string& operation)
{
    std::vector<std::shared_ptr<Request>> out;
    for (const auto& call : core.CallsOf(operation))
        out.push_back(std::dynamic_pointer_cast<Request>(call.request));
    return out;
}

TEST_F(MaintenanceFixture, BackupNamesFilesAndSendsTheKeyOnlyWhereItIsUsed)
{
    // A second camera of the same model at the same host, another port.
    auto event = std::make_shared<FullInfoEvent>();
    // The event starts from the devices and statuses already in the database, because the update
    // must keep them beside the twin: three requests are expected further down.
    event->devices = m_bridge->DB()->GetDevices();
    event->devicesStatus = m_bridge->DB()->GetDevicesStatus();
    Core::Device twin = event->devices["cam-a"];
    twin.deviceID = "cam-z";
    // Model and host stay those of cam-a, so both cameras would get the name CAM-A_10.0.0.9.bin.
    // The port is what can tell the two files apart.
    twin.connectionInfo.httpPort = 8081;
    // The twin does not encrypt its backup with a key, so its request must carry an empty password
    // even though the operator typed one.
    twin.capability.configBackupKeyEncrypted = false;
    event->devices["cam-z"] = twin;
    m_bridge->DB()->UpdateByEvent(event);

    m_model->reset(VM::ConfigBackupViewType);
    // The answer depends on the ticked rows: with none ticked no key is needed, and once cam-a is
    // ticked one is.
    EXPECT_FALSE(m_model->isConfigBackupRequirePassword());
    m_model->setAllCheckState(true);
    EXPECT_TRUE(m_model->isConfigBackupRequirePassword());
    m_core->SetErrorCode("DeviceConfigBackup", ErrorCode::Success);
    QTemporaryDir folder;
    const std::string backups = folder.path().toStdString();
    m_model->startConfigBackup(folder.path(), QStringLiteral("key-1234"));
    // The answers arrive later and one by one, so the wait ends only when each row shows its
    // result; by then the requests have been recorded.
    ASSERT_TRUE(BridgeTest::WaitFor([&] {
        for (int r = 0; r < m_model->rowCount(); ++r)
            if (Status(r) != QStringLiteral("Success"))
                return false;
        return true;
    }));
    // Keyed by device id because the order of sending does not matter here. A second request for
    // the same device would overwrite the first, so the size counts devices rather than requests.
    std::map<std::string, std::shared_ptr<Corvane::Device::DeviceConfigBackupRequest>> sent;
    for (const auto& request : CallsOf<Corvane::Device::DeviceConfigBackupRequest>(*m_core, "DeviceConfigBackup"))
        sent[request->deviceID] = request;
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent["cam-a"]->filePath, backups + "/CAM-A_10.0.0.9.bin");
    EXPECT_EQ(sent["cam-a"]->password, "key-1234");
    EXPECT_EQ(sent["cam-z"]->filePath, backups + "/CAM-A_10.0.0.9_8081.bin"); // not the same file
    EXPECT_EQ(sent["cam-z"]->password, "");
    EXPECT_EQ(sent["rec-b"]->filePath, backups + "/NVR-B_9.0.0.1.dat");
}

// Before a backup replaces files of an earlier one the page asks; the names
// are the ones the backup would write. A folder that is not there (a name
// typed in the dialog) is refused, nothing is sent.
TEST_F(MaintenanceFixture, BackupNamesTheFilesItWouldReplaceAndRefusesAFolderThatIsNotThere)
{
    m_model->reset(VM::ConfigBackupViewType);
    m_model->setAllCheckState(true);
    QTemporaryDir folder;
    // The rows are ticked but the folder is still empty, so there is nothing to replace.
    EXPECT_TRUE(m_model->existingBackupFiles(folder.path()).isEmpty());
    // This is the name the recorder's backup would get. An empty file is enough, since only its
    // presence counts.
    QFile earlier(folder.filePath(QStringLiteral("NVR-B_9.0.0.1.dat")));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    EXPECT_EQ(m_model->existingBackupFiles(folder.path()), QStringList{QStringLiteral("NVR-B_9.0.0.1.dat")});
    m_model->setCheckState(ViewRow("rec-b"), true); // untick the recorder
    // The file is still in the folder, but an unticked row writes no backup and so replaces
    // nothing.
    EXPECT_TRUE(m_model->existingBackupFiles(folder.path()).isEmpty());

    QSignalSpy refused(m_model.get(), &VM::backupFolderRefused);
    // Three ways for a folder to be unusable: an absolute path that does not exist, a relative
    // path and an empty one. Each must be refused with the path exactly as it was given.
    for (const QString& path : {folder.filePath(QStringLiteral("typed-name")), QStringLiteral("relative"), QString()}) {
        m_model->startConfigBackup(path, QString());
        // There is no wait, so the signal has to come before startConfigBackup() returns. Taking
        // it out of the spy below lets each pass expect a count of 1 again.
        ASSERT_EQ(refused.count(), 1) << path.toStdString();
        EXPECT_EQ(refused.takeFirst().at(0).toString(), path);
    }
    // The camera is still ticked, so a request would have been possible. Draining the core first
    // makes the empty list mean that none was sent, not that one is still on its way.
    m_core->Drain();
    EXPECT_TRUE(m_core->CallsOf("DeviceConfigBackup").empty());
}

TEST_F(MaintenanceFixture, BackupOfADeviceWithAHostileNameSendsNothing)
{
    auto event = std::make_shared<FullInfoEvent>();
    event->devices = m_bridge->DB()->GetDevices();
    event->devices["cam-a"].connectionInfo.host = "http//evil/../../x"; // a URL-registered device
    m_bridge->DB()->UpdateByEvent(event);
    m_model->reset(VM::ConfigBackupViewType);
    // The box is unticked now, so passing false ticks it; without a ticked row the test would send
    // nothing for the wrong reason.
    m_model->setCheckState(ViewRow("cam-a"), false);
    QTemporaryDir folder;
    m_model->startConfigBackup(folder.path(), QString());
    // The host is part of the backup file's name, and this one has slashes and parent steps in it.
    // The row gets its text during the call, before any request could be made.
    EXPECT_EQ(Status(ViewRow("cam-a")), QStringLiteral("Invalid request"));
    m_core->Drain();
    EXPECT_TRUE(m_core->CallsOf("DeviceConfigBackup").empty());
}

TEST_F(MaintenanceFixture, RestoreSendsEachRowsFileWithNetworkSettingsExcluded)
{
    // The request is made to fail on purpose, so that the test also sees an error code arrive in
    // the row as its text.
    m_core->SetErrorCode("DeviceConfigRestore", ErrorCode::NetworkError);
    m_model->reset(VM::ConfigRestoreViewType);
    // Choosing a file ticks the row as well, so no separate tick is needed. The camera's row stays
    // unticked, which is why a single request is expected.
    m_model->setSameFile(false, ViewRow("rec-b"), QStringLiteral("/backups/NVR-B_9.0.0.1.dat"));
    EXPECT_FALSE(m_model->isConfigRestoreRequirePassword());
    // The first argument becomes excludeNetworkSettings in the request. No ticked row needs a
    // password, so the text given here must not reach the core; the request's password is checked
    // to be empty.
    m_model->startConfigRestore(true, QStringLiteral("unused"));
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return Status(ViewRow("rec-b")) == QStringLiteral("Network error"); }));
    const auto sent = CallsOf<Corvane::Device::DeviceConfigRestoreRequest>(*m_core, "DeviceConfigRestore");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0]->excludeNetworkSettings);
    EXPECT_EQ(sent[0]->filePath, "/backups/NVR-B_9.0.0.1.dat");
    EXPECT_EQ(sent[0]->password, "");
}

TEST_F(MaintenanceFixture, PasswordChangeStoresTheNewCredentialAndReconnects)
{
    m_model->reset(VM::PasswordChangeViewType);
    m_model->setAllCheckState(true);
    // Only the camera's stored password matches.
    m_model->startChangePasswordSetting(QStringLiteral("old-secret"), QStringLiteral("New-secret9!"));
    // The old password is compared with the stored one before anything is sent. The recorder fails
    // that check during the call, so only the camera's change request goes out.
    EXPECT_EQ(Status(ViewRow("rec-b")), QStringLiteral("Please check password."));
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return !m_core->CallsOf("DeviceConnect").empty(); }));
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return Status(ViewRow("cam-a")) == QStringLiteral("Success"); }));
    const std::vector<std::string> order = m_core->Operations();
    // The core records other operations too, such as the expiry check this tab starts when it is
    // filled. Only the four steps of the password change are kept for comparing their order.
    std::vector<std::string> maintenance;
    for (const std::string& op : order)
        if (op == "DeviceChangeUserPassword" || op == "DeviceDisconnect" || op == "SaveDevicesCredential"
            || op == "DeviceConnect")
            maintenance.push_back(op);
    // The device takes the new password first, and only then is it stored, so a device that
    // refuses would not leave a wrong credential behind. The connection is closed before the save
    // and opened again last, with the stored password.
    EXPECT_EQ(maintenance, (std::vector<std::string>{"DeviceChangeUserPassword", "DeviceDisconnect",
                                                     "SaveDevicesCredential", "DeviceConnect"}));
    const auto change = CallsOf<Corvane::Device::DeviceChangeUserPasswordRequest>(*m_core, "DeviceChangeUserPassword");
    ASSERT_EQ(change.size(), 1u);
    EXPECT_EQ(change[0]->deviceID, "cam-a");
    EXPECT_EQ(change[0]->password, "New-secret9!");
    const auto saved = CallsOf<Core::SaveDevicesCredentialRequest>(*m_core, "SaveDevicesCredential");
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0]->devices.size(), 1u);
    EXPECT_EQ(saved[0]->devices[0].connectionInfo.password, "New-secret9!");
    const auto connect = CallsOf<Corvane::Device::DeviceConnectRequest>(*m_core, "DeviceConnect");
    // Indexing is fine without a size check, because the wait above ended only when a
    // DeviceConnect request had been recorded.
    EXPECT_EQ(connect[0]->connectionInfo.password, "New-secret9!");
}

TEST_F(MaintenanceFixture, AFailedCredentialSaveAfterTheDeviceChangedSaysSo)
{
    // The device accepts the new password but storing it fails, so the two no longer agree. The
    // row has to tell the operator both halves of that, not just report an error.
    m_core->SetErrorCode("SaveDevicesCredential", ErrorCode::ManagementDatabaseError);
    m_model->reset(VM::PasswordChangeViewType);
    m_model->setCheckState(ViewRow("cam-a"), false);
    m_model->startChangePasswordSetting(QStringLiteral("old-secret"), QStringLiteral("New-secret9!"));
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return Status(ViewRow("cam-a")).startsWith(QStringLiteral("Password changed")); }));
    EXPECT_TRUE(Status(ViewRow("cam-a")).contains(QStringLiteral("could not be saved")));
    m_core->Drain();
    Pump();
    // A failed save ends the sequence: no reconnect is tried. Draining and pumping first gives a
    // late request the time to show up.
    EXPECT_TRUE(m_core->CallsOf("DeviceConnect").empty());
}

TEST_F(MaintenanceFixture, ExpiryCheckMarksExpiredConnectedDevicesOnly)
{
    m_core->SetAnswer("DeviceGetPasswordExpiry", [](const std::shared_ptr<RequestBase>&) {
        auto response = std::make_shared<Corvane::Device::DeviceGetPasswordExpiryResponse>();
        response->passwordExpired = true;
        return response;
    });
    // Filling the password tab starts the expiry check by itself; the answer must therefore be set
    // up before this call.
    m_model->reset(VM::PasswordChangeViewType);
    ASSERT_TRUE(BridgeTest::WaitFor([&] {
        return Status(ViewRow("cam-a")) == QStringLiteral("Device Password Expiration");
    }));
    // The recorder does not offer the expiry: not asked.
    const auto asked = m_core->CallsOf("DeviceGetPasswordExpiry");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(Status(ViewRow("rec-b")), QStringLiteral(" "));
}


// An answer lands in its device's row however the table was filled since:
// a backup's answer after the same tab was filled again with one more
// device above it goes to the camera, and one that comes while another
// tab's table is shown goes nowhere.
TEST_F(MaintenanceFixture, AnAnswerGoesToItsDevicesRowAfterTheTableWasFilledAgain)
{
    // The handlers are kept here instead of being answered, so the test decides when an answer
    // arrives. The mutex guards this list, which the replier fills while the test reads and
    // empties it.
    std::vector<ResponseHandler> held;
    std::mutex lock;
    m_core->SetReplier("DeviceConfigBackup", [&](const std::shared_ptr<RequestBase>&, const ResponseHandler& handler) {
        std::lock_guard<std::mutex> guard(lock);
        held.push_back(handler);
    });
    const auto answerAll = [&] {
        std::vector<ResponseHandler> now;
        {
            std::lock_guard<std::mutex> guard(lock);
            // The list is emptied under the lock, but the handlers run after it is released. A
            // handler that led to another request would otherwise wait for a mutex its own thread
            // already holds.
            now.swap(held);
        }
        for (const ResponseHandler& handler : now) {
            auto response = std::make_shared<ResponseBase>();
            response->errorCode = ErrorCode::Success;
            handler(response);
        }
        return now.size();
    };
    const auto waitForSent = [&](std::size_t count) {
        return BridgeTest::WaitFor([&] {
            std::lock_guard<std::mutex> guard(lock);
            // answerAll() empties the list, so the count starts from zero for each backup and both
            // waits below ask for 1.
            return held.size() == count;
        });
    };
    QTemporaryDir folder;
    m_model->reset(VM::ConfigBackupViewType);
    m_model->setCheckState(ViewRow("cam-a"), false);
    m_model->startConfigBackup(folder.path(), QStringLiteral("key-1234"));
    ASSERT_TRUE(waitForSent(1));

    // A device that sorts first comes in; the tab is filled again.
    auto event = std::make_shared<FullInfoEvent>();
    event->devices = m_bridge->DB()->GetDevices();
    event->devicesStatus = m_bridge->DB()->GetDevicesStatus();
    Core::Device first = event->devices["cam-a"];
    first.deviceID = "aaa";
    // The model AAA-1 sorts ahead of CAM-A, so the camera moves down while its answer is still
    // open. An answer kept by row number would land in the new device's row.
    first.modelName = "AAA-1";
    event->devices["aaa"] = first;
    m_bridge->DB()->UpdateByEvent(event);
    m_model->reset(VM::ConfigBackupViewType);
    ASSERT_EQ(ViewRow("aaa"), 0);
    EXPECT_EQ(answerAll(), 1u);
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return Status(ViewRow("cam-a")) == QStringLiteral("Success"); }))
        << Status(ViewRow("cam-a")).toStdString();
    EXPECT_EQ(Status(ViewRow("aaa")), QStringLiteral(" "));
    EXPECT_EQ(Status(ViewRow("rec-b")), QStringLiteral(" "));

    // Another tab's table: the answer is not written into it.
    m_model->setCheckState(ViewRow("rec-b"), false);
    // Filling the tab again cleared the camera's tick, so the recorder is the only row sent and
    // one held answer is expected.
    m_model->startConfigBackup(folder.path(), QString());
    ASSERT_TRUE(waitForSent(1));
    m_model->reset(VM::PasswordChangeViewType);
    EXPECT_EQ(answerAll(), 1u);
    // First what the answer has queued is handled, then the core finishes its work, then anything
    // that came out of that. A write into the wrong table would have happened by the time the rows
    // are read.
    Pump();
    m_core->Drain();
    Pump();
    for (int r = 0; r < m_model->rowCount(); ++r)
        EXPECT_NE(Status(r), QStringLiteral("Success")) << r;
}

} // namespace
} // namespace MaintenanceTest
