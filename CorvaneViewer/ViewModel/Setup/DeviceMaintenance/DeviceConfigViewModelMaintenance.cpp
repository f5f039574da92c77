// The restore, backup and password-change tabs: one request per ticked,
// still registered device, its answer written into its own row.

#include "DeviceConfigViewModel.h"

#include <ErrorCodeText.h>
#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/Device.h>
#include <Records/DeviceStatus.h>
#include <Requests/DeviceConnectRequests.h>
#include <Requests/DeviceMaintenanceRequests.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>
#include <Update/UpdateServerRequest.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <vector>

namespace Corvane::Viewer {

namespace {

constexpr const char* Tag = "";

// The map is returned by value, so a caller keeps one steady set of devices for its whole loop.
// Without a bridge or database it is empty, and the callers then find no device for any row and
// skip them all.
std::map<std::string, Core::Device> DevicesOf(QCoreServiceManager* bridge)
{
    if (!bridge || !bridge->DB())
        return {};
    return bridge->DB()->GetDevices();
}

// The port of the scheme in use; plannedBackups puts it in a file name to tell two devices with
// the same model and host apart.
std::uint16_t PortOf(const Core::Device& device)
{
    return device.connectionInfo.isSSL ? device.connectionInfo.httpsPort : device.connectionInfo.httpPort;
}

} // namespace

// Joins model and host with "_" after removing each "/" from the model and each ":" from the host.
// Model "AB/12" at host "fe80::1" with deviceType 2 gives "AB12_fe801.dat"; another deviceType
// gives "AB12_fe801.bin". The name always ends in an extension, and plannedBackups relies on that
// dot when it inserts a port.
QString DeviceConfigViewModel::backupFileName(const Core::Device& device)
{
    QString model = QString::fromStdString(device.modelName);
    model.remove(QLatin1Char('/'));
    QString host = QString::fromStdString(device.connectionInfo.host);
    host.remove(QLatin1Char(':'));
    return model + QLatin1Char('_') + host + (device.deviceType == 2 ? QStringLiteral(".dat") : QStringLiteral(".bin"));
}

// One ticked row is enough, if its device is still registered and has configBackupKeyEncrypted
// set. The same flag decides in startConfigBackup which requests carry the password, so the two
// must stay in step.
bool DeviceConfigViewModel::isConfigBackupRequirePassword()
{
    const auto devices = DevicesOf(m_bridge);
    for (const Row& row : m_data) {
        if (!row[DeviceConfigCheck].toBool())
            continue;
        const auto found = devices.find(row[DeviceConfigDeviceId].toString().toStdString());
        if (found != devices.end() && found->second.capability.configBackupKeyEncrypted)
            return true;
    }
    return false;
}

// The same scan with the restore flag, which is separate from the backup one: a device may need a
// password for one and not for the other. startConfigRestore tests this flag again for each
// request.
bool DeviceConfigViewModel::isConfigRestoreRequirePassword()
{
    const auto devices = DevicesOf(m_bridge);
    for (const Row& row : m_data) {
        if (!row[DeviceConfigCheck].toBool())
            continue;
        const auto found = devices.find(row[DeviceConfigDeviceId].toString().toStdString());
        if (found != devices.end() && found->second.capability.configRestoreKeyEncrypted)
            return true;
    }
    return false;
}

// Works out row, device id, password need and file name for each ticked row. Both
// existingBackupFiles and startConfigBackup take their names from here, so the files looked for
// beforehand are the files written, as long as ticks and devices do not change in between.
std::vector<DeviceConfigViewModel::PlannedBackup> DeviceConfigViewModel::plannedBackups() const
{
    const auto devices = DevicesOf(m_bridge);
    // Two devices of one model at one host would share a name; the later
    // ones get "_" and their port, so no backup of this run replaces another.
    QSet<QString> usedNames;
    std::vector<PlannedBackup> planned;
    for (int x = 0; x < static_cast<int>(m_data.size()); ++x) {
        if (!m_data[static_cast<std::size_t>(x)][DeviceConfigCheck].toBool())
            continue;
        const auto found = devices.find(cellText(x, DeviceConfigDeviceId).toStdString());
        // A row whose device is no longer registered is left out without a status text.
        if (found == devices.end())
            continue;
        const Core::Device& device = found->second;
        QString name = backupFileName(device);
        if (usedNames.contains(name)) {
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            name.insert(dot, QLatin1Char('_') + QString::number(PortOf(device)));
        }
        usedNames.insert(name);
        // The row number holds only while m_data keeps its order, so it is for immediate use;
        // answers that come later find their row by device id.
        planned.push_back({x, device.deviceID, device.capability.configBackupKeyEncrypted, name});
    }
    return planned;
}

// Gives the planned names already present in the folder. Names that IsPlainFileName rejects are
// left out, since startConfigBackup refuses them as well and would not write them.
QStringList DeviceConfigViewModel::existingBackupFiles(QString path) const
{
    QStringList existing;
    const QDir folder(path);
    for (const PlannedBackup& backup : plannedBackups())
        if (UpdateServerRequest::IsPlainFileName(backup.fileName) && QFileInfo::exists(folder.filePath(backup.fileName)))
            existing.append(backup.fileName);
    return existing;
}

// Sends one backup request for each planned file. A refused folder ends the whole run before any
// row is touched, while a refused file name costs only its own row.
void DeviceConfigViewModel::startConfigBackup(QString path, QString password)
{
    // Only a folder that is there: a name typed in the dialog that is not a
    // folder must not send the files elsewhere.
    const QFileInfo folder(path);
    // A relative path would be resolved against the process's working directory, so it is turned
    // down even if such a folder exists.
    if (!folder.isAbsolute() || !folder.isDir()) {
        CLOG_WARN(Tag, "DeviceConfigViewModel::startConfigBackup - no such folder {}", path.toStdString());
        emit backupFolderRefused(path);
        return;
    }
    for (const PlannedBackup& backup : plannedBackups()) {
        const int x = backup.dataRow;
        // The name comes from what the device reported: it must stay in the folder.
        if (!UpdateServerRequest::IsPlainFileName(backup.fileName)) {
            CLOG_WARN(Tag, "DeviceConfigViewModel::startConfigBackup - unusable file name for device {}",
                      backup.deviceId);
            setStatus(x, QString::fromStdString(ErrorCodeToString(ErrorCode::InvalidRequest)));
            continue;
        }
        auto request = std::make_shared<Device::DeviceConfigBackupRequest>();
        request->deviceID = backup.deviceId;
        request->filePath = QDir(folder.absoluteFilePath()).filePath(backup.fileName).toStdString();
        // The password goes only to devices that need it; for the others the field stays empty.
        // The log line below records whether there is a password, not its text.
        if (backup.encrypted)
            request->password = password.toStdString();
        CLOG_INFO(Tag, "DeviceConfigViewModel::startConfigBackup device:{} file:{} encrypted:{}", backup.deviceId,
                  request->filePath, !request->password.empty());
        if (!m_bridge)
            continue;
        // The view type is captured at sending time because the answer may come after the operator
        // has changed tabs; setDeviceStatus compares it with the current type and drops a late
        // answer. The id is captured instead of the row number because rows may have changed by
        // then.
        const DeviceConfigViewType type = m_viewType;
        const std::string deviceId = backup.deviceId;
        m_bridge->RequestToCoreService(&Core::ICoreService::DeviceConfigBackup, this, request,
                                       [this, type, deviceId](const QCoreServiceReplyPtr& reply) {
                                           // A null reply counts as NoResponse, so the row still
                                           // gets an error text. Code 0 is the success case.
                                           const int code = reply ? static_cast<int>(reply->errorCode())
                                                                  : static_cast<int>(ErrorCode::NoResponse);
                                           setDeviceStatus(type, deviceId,
                                                           code == 0 ? QStringLiteral("Success")
                                                                     : QString::fromStdString(ErrorCodeToString(code)));
                                       });
    }
}

// Sends one restore request for each ticked, registered device. The network settings choice and
// the password are common to the run, while the file comes from each row's own path cell.
void DeviceConfigViewModel::startConfigRestore(bool excludeNetworkSettings, QString password)
{
    const auto devices = DevicesOf(m_bridge);
    for (int x = 0; x < static_cast<int>(m_data.size()); ++x) {
        if (!m_data[static_cast<std::size_t>(x)][DeviceConfigCheck].toBool())
            continue;
        const auto found = devices.find(cellText(x, DeviceConfigDeviceId).toStdString());
        if (found == devices.end() || !m_bridge)
            continue;
        auto request = std::make_shared<Device::DeviceConfigRestoreRequest>();
        request->deviceID = found->second.deviceID;
        request->excludeNetworkSettings = excludeNetworkSettings;
        request->filePath = cellText(x, DeviceConfigPath).toStdString();
        // Mirrors the test in isConfigRestoreRequirePassword: devices without the flag get a
        // request with an empty password even if one was typed.
        if (found->second.capability.configRestoreKeyEncrypted)
            request->password = password.toStdString();
        CLOG_INFO(Tag, "DeviceConfigViewModel::startConfigRestore device:{} file:{} encrypted:{}",
                  request->deviceID, request->filePath, !request->password.empty());
        // Captured for the same reason as in startConfigBackup: an answer for a tab that is no
        // longer shown must not write into the rows of another.
        const DeviceConfigViewType type = m_viewType;
        const std::string deviceId = request->deviceID;
        m_bridge->RequestToCoreService(&Core::ICoreService::DeviceConfigRestore, this, request,
                                       [this, type, deviceId](const QCoreServiceReplyPtr& reply) {
                                           const int code = reply ? static_cast<int>(reply->errorCode())
                                                                  : static_cast<int>(ErrorCode::NoResponse);
                                           setDeviceStatus(type, deviceId,
                                                           code == 0 ? QStringLiteral("Success")
                                                                     : QString::fromStdString(ErrorCodeToString(code)));
                                       });
    }
}

// Compares the typed current password with the one stored for each device and sends the change
// only where they match. Devices are handled one by one, so a mismatch marks its own row and the
// loop goes on with the next.
void DeviceConfigViewModel::startChangePasswordSetting(QString currentPassword, QString newPassword)
{
    const auto devices = DevicesOf(m_bridge);
    // Converted once to UTF-8 bytes, since the stored password is a byte string and the comparison
    // below is byte for byte.
    const QByteArray current = currentPassword.toUtf8();
    for (int x = 0; x < static_cast<int>(m_data.size()); ++x) {
        if (!m_data[static_cast<std::size_t>(x)][DeviceConfigCheck].toBool())
            continue;
        const auto found = devices.find(cellText(x, DeviceConfigDeviceId).toStdString());
        if (found == devices.end())
            continue;
        const Core::Device& device = found->second;
        if (current != QByteArray::fromStdString(device.connectionInfo.password)) {
            setStatus(x, QStringLiteral("Please check password."));
            continue;
        }
        if (!m_bridge)
            continue;
        auto request = std::make_shared<Device::DeviceChangeUserPasswordRequest>();
        request->deviceID = device.deviceID;
        request->password = newPassword.toStdString();
        CLOG_INFO(Tag, "DeviceConfigViewModel::startChangePasswordSetting device:{}", device.deviceID);
        // The device is captured by copy because the reference points into the local map, which is
        // gone once this method returns. The new password goes along because onPasswordChanged has
        // to store it and connect with it.
        m_bridge->RequestToCoreService(&Core::ICoreService::DeviceChangeUserPassword, this, request,
                                       [this, device, newPassword](const QCoreServiceReplyPtr& reply) {
                                           onPasswordChanged(device, newPassword, reply);
                                       });
    }
}

// Carries on after the device has answered the password change. On success it sends a disconnect,
// then saves the new credentials, and connects again only once the save has succeeded. The device
// is taken by value so its password can be replaced here without touching any other copy.
void DeviceConfigViewModel::onPasswordChanged(Core::Device device, const QString& newPassword,
                                              const QCoreServiceReplyPtr& reply)
{
    const std::string id = device.deviceID;
    // Hides the member setStatus, which takes a row number, with one bound to this device's id and
    // the password tab.
    const auto setStatus = [this, id](const QString& text) { setDeviceStatus(PasswordChangeViewType, id, text); };
    const int code = reply ? static_cast<int>(reply->errorCode()) : static_cast<int>(ErrorCode::NoResponse);
    if (code != 0) {
        setStatus(QString::fromStdString(ErrorCodeToString(code)));
        return;
    }
    // Shown before the save and the reconnect are known; if either fails, its callback overwrites
    // this text in the same row.
    setStatus(QStringLiteral("Success"));
    if (!m_bridge)
        return;
    auto disconnect = std::make_shared<Device::DeviceDisconnectRequest>();
    disconnect->deviceID = device.deviceID;
    // The answer is only logged. The save below is sent without waiting for it, and a failed
    // disconnect does not stop the sequence.
    m_bridge->RequestToCoreService(&Core::ICoreService::DeviceDisconnect, this, disconnect,
                                   [](const QCoreServiceReplyPtr& answer) {
                                       if (answer && answer->isSuccess())
                                           CLOG_INFO(Tag, "DeviceMaintenanceViewModel::DisconnectDevice success");
                                       else
                                           CLOG_INFO(Tag, "DeviceMaintenanceViewModel::DisconnectDevice fail");
                                   });
    // Must come before the device is added to the save request and before its connection info is
    // copied, or both would carry the old password.
    device.connectionInfo.password = newPassword.toStdString();
    auto save = std::make_shared<Core::SaveDevicesCredentialRequest>();
    save->devices.push_back(device);
    const std::string deviceId = device.deviceID;
    const Core::DeviceConnectionInfo connection = device.connectionInfo;
    // The reconnect is sent from inside this callback, so it cannot start before the save has been
    // answered.
    m_bridge->RequestToCoreService(
        &Core::ICoreService::SaveDevicesCredential, this, save,
        [this, deviceId, connection](const QCoreServiceReplyPtr& saved) {
            const int saveCode = saved ? static_cast<int>(saved->errorCode()) : static_cast<int>(ErrorCode::NoResponse);
            if (saveCode != 0) {
                // The device already took the new password: say so, or the
                // operator would believe nothing changed.
                setDeviceStatus(PasswordChangeViewType, deviceId,
                                translate(QStringLiteral("Password changed on the device, but it could not be saved: "))
                                    + translate(QString::fromStdString(ErrorCodeToString(saveCode))));
                // Without saved credentials no reconnect is tried, so the message above stays in
                // the row.
                return;
            }
            auto connect = std::make_shared<Device::DeviceConnectRequest>();
            connect->deviceID = deviceId;
            connect->connectionInfo = connection;
            m_bridge->RequestToCoreService(&Core::ICoreService::DeviceConnect, this, connect,
                                           [this, deviceId](const QCoreServiceReplyPtr& connected) {
                                               const int connectCode =
                                                   connected ? static_cast<int>(connected->errorCode())
                                                             : static_cast<int>(ErrorCode::NoResponse);
                                               // Writes the final state: "Success" again if the
                                               // device connected, otherwise the connection error
                                               // in place of the earlier "Success".
                                               setDeviceStatus(
                                                   PasswordChangeViewType, deviceId,
                                                   connectCode == 0
                                                       ? QStringLiteral("Success")
                                                       : QString::fromStdString(ErrorCodeToString(connectCode)));
                                           });
        });
}

// Goes through all rows, ticked or not, and asks the devices that support password expiry whether
// theirs has run out. Only a positive answer changes a row.
void DeviceConfigViewModel::checkAllDevicePasswordExpiry()
{
    if (!m_bridge || !m_bridge->DB())
        return;
    const auto devices = m_bridge->DB()->GetDevices();
    const auto statuses = m_bridge->DB()->GetDevicesStatus();
    for (int x = 0; x < static_cast<int>(m_data.size()); ++x) {
        const std::string deviceId = cellText(x, DeviceConfigDeviceId).toStdString();
        const auto device = devices.find(deviceId);
        const auto status = statuses.find(deviceId);
        // The order of the tests matters: each lookup is compared with end() before its entry is
        // read. Devices with a status other than 4 or 5 are not asked.
        if (device == devices.end() || !device->second.capability.supportPasswordExpiry || status == statuses.end()
            || (status->second.status != 4 && status->second.status != 5))
            continue;
        auto request = std::make_shared<Device::DeviceRequestBase>();
        request->deviceID = deviceId;
        m_bridge->RequestToCoreService(&Core::ICoreService::DeviceGetPasswordExpiry, this, request,
                                       [this, deviceId](const QCoreServiceReplyPtr& reply) {
                                           const auto answer =
                                               reply ? reply->As<Device::DeviceGetPasswordExpiryResponse>() : nullptr;
                                           // A missing or failed answer, or a password that has
                                           // not expired, leaves the row's present status text
                                           // alone.
                                           if (answer && answer->isSuccess() && answer->passwordExpired)
                                               setDeviceStatus(PasswordChangeViewType, deviceId,
                                                               translate(QStringLiteral("Device Password Expiration")));
                                       });
    }
}

// Writes an answer into the first matching row, provided the table still shows the view the
// request was sent from. For example, a backup answer arriving while the restore view is shown is
// dropped. If the device has no row any more, nothing happens.
void DeviceConfigViewModel::setDeviceStatus(DeviceConfigViewType type, const std::string& deviceId,
                                            const QString& text)
{
    if (type != m_viewType)
        return;
    const QString id = QString::fromStdString(deviceId);
    for (int x = 0; x < static_cast<int>(m_data.size()); ++x) {
        // The device's own row, not one of its channels'.
        if (cellText(x, DeviceConfigDeviceId) != id)
            continue;
        // Only the firmware view needs this test: there the device's own row has "-" in the
        // channel column. In the other views the first row with the id is taken.
        if (type == FirmwareUpdateViewType && cellText(x, DeviceConfigChannelId) != QStringLiteral("-"))
            continue;
        setStatus(x, text);
        return;
    }
}

} // namespace Corvane::Viewer
