// The firmware tab's run: the walk that downloads the server files one after
// another, the update requests that follow, their answers and cancelling.

#include "DeviceConfigViewModel.h"

#include <ErrorCodeText.h>
#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/Device.h>
#include <Records/DeviceStatus.h>
#include <Requests/DeviceMaintenanceRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>
#include <Settings/QLocalSettings.h>
#include <Update/UpdateServerRequest.h>
#include <Utility/PathUtility.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <optional>

namespace Corvane::Viewer {

namespace {

constexpr const char* Tag = "";
// Stands for "no value" in a cell: in the Channel Id column it marks a device row, in the Path
// column a row without a firmware file.
const QString Dash = QStringLiteral("-");

bool IsConnected(std::int32_t status)
{
    return status == 4 || status == 5;
}

// The channel codes are not the device codes: 2 passes here but not in IsConnected, and 5 passes
// there but not here, so the two checks cannot stand in for each other.
bool IsWorkingChannel(std::int32_t status)
{
    return status == 2 || status == 4;
}

// The channel id of a Channel Id cell ("<device>_<channel>"); empty unless it
// splits into exactly two parts.
QString ChannelIdOf(const QString& channelText)
{
    // "12_3" splits into "12" and "3" and gives "3". A device row's "-" gives one part and "a_b_3"
    // gives three, so both end as an empty id.
    const QStringList parts = channelText.split(QLatin1Char('_'));
    return parts.size() == 2 ? parts[1] : QString();
}

} // namespace

// Not a plain getter: a read that finds the run idle also deletes the downloaded images while the
// firmware tab is shown. Every emit of isFirmwareUpdatingChanged can lead to such a read, so the
// flag and the two queues must be up to date before the signal goes out.
bool DeviceConfigViewModel::isFirmwareUpdating()
{
    CLOG_DEBUG(Tag, "DeviceConfigViewModel::isFirmwareUpdating: m_firmwareDownloading({}) device({}), channel({})",
               m_firmwareDownloading, m_deviceFirmwareUpdatingMap.size(), m_channelFirmwareUpdatingMap.size());
    // A run counts as active while the download walk is going or while any recorder or channel is
    // still queued. The queues keep the downloaded files in place until the update requests that
    // use them have been answered.
    if (m_firmwareDownloading || !m_deviceFirmwareUpdatingMap.empty() || !m_channelFirmwareUpdatingMap.empty())
        return true;
    if (m_viewType == FirmwareUpdateViewType)
        removeDownloadedFiles();
    return false;
}

// Works from the table instead of a list of written files: only ticked rows in server mode are
// considered, so a local file picked by the user is left alone.
void DeviceConfigViewModel::removeDownloadedFiles()
{
    const QString folder = GetAppDocumentsPath();
    for (int x = 0; x < static_cast<int>(m_data.size()); ++x) {
        if (!m_data[static_cast<std::size_t>(x)][DeviceConfigCheck].toBool() || !internalServerUpdateMode(x))
            continue;
        // A server row's Path cell is read as a bare name, and the extension must match the one
        // startDownload appends, or the file would not be found again.
        const QString name = cellText(x, DeviceConfigPath) + QStringLiteral(".img");
        // Only a name the download could have written is removed.
        if (!UpdateServerRequest::IsPlainFileName(name))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        if (QFile::exists(path))
            QFile::remove(path);
    }
}

// Takes out the recorder's own entry and its whole channel list, so channels of the same device
// queued by earlier rows go as well. Erasing an id that is not queued does nothing.
void DeviceConfigViewModel::dropDevice(const std::string& deviceId)
{
    m_deviceFirmwareUpdatingMap.erase(deviceId);
    m_channelFirmwareUpdatingMap.erase(deviceId);
}

// Entry point of the walk and also its way back: a run begins with row 0, and httpFinished calls
// again with the next row after each download. Rows are positions in m_data, not view rows.
void DeviceConfigViewModel::startUpdate(int row)
{
    // When a cancel ends a running download, httpFinished still asks for the next row. The flag
    // stops the walk at this point, before another download starts or startFirmwareUpdate sends
    // requests. No signal is needed, as cancelFirmwareUpdate emits it at its end.
    if (m_cancelRequested) {
        m_cancelRequested = false;
        m_firmwareDownloading = false;
        return;
    }
    m_row = row;
    if (!m_firmwareDownloading) {
        m_firmwareDownloading = true;
        emit isFirmwareUpdatingChanged();
    }
    // Only a new run clears the queues. A return from httpFinished passes row + 1, which is at
    // least 1, so files already downloaded stay queued. The texts are set for all rows at once
    // because downloads run one by one and later rows would otherwise show nothing while they
    // wait.
    if (row == 0) {
        m_deviceFirmwareUpdatingMap.clear();
        m_channelFirmwareUpdatingMap.clear();
        for (int x = 0; x < static_cast<int>(m_data.size()); ++x) {
            if (!m_data[static_cast<std::size_t>(x)][DeviceConfigCheck].toBool())
                setStatus(x, QStringLiteral("0"));
            else if (internalServerUpdateMode(x))
                setStatus(x, translate(QStringLiteral("Downloading")));
            else
                setStatus(x, translate(QStringLiteral("Uploading")));
        }
    }
    continueWalk(row);
}

// Ends in one of two ways: it returns with a download running, or it passes the last row and sends
// the update requests. With three rows, the end of row 2's download leads here with row 3; the
// loop body is skipped and the closing part runs.
void DeviceConfigViewModel::continueWalk(int row)
{
    // Rows that need no download pass in this loop; a download continues the
    // walk from httpFinished with the next row.
    for (; row >= 0 && row < static_cast<int>(m_data.size()); ++row) {
        // httpFinished has no row argument and reads m_row to learn whose download ended, so it
        // has to be set before startDownload.
        m_row = row;
        const bool checked = m_data[static_cast<std::size_t>(row)][DeviceConfigCheck].toBool();
        if (!checked) {
            CLOG_DEBUG(Tag, "DeviceConfigViewModel::startUpdate() - checked={}", checked);
            setStatus(row, QStringLiteral("0"));
            continue;
        }
        if (cellText(row, DeviceConfigPath) == Dash) {
            dropDevice(cellText(row, DeviceConfigDeviceId).toStdString());
            setStatus(row, translate(QStringLiteral("Download failed")));
            emit isFirmwareUpdatingChanged();
            continue;
        }
        // A false from startDownload means the row has already been marked as failed, so the loop
        // just goes on. Local rows pass through untouched; startFirmwareUpdate queues them later.
        if (internalServerUpdateMode(row) && startDownload(row))
            return;
    }
    m_row = 0;
    m_cancelRequested = false;
    CLOG_DEBUG(Tag, "DeviceConfigViewModel::startUpdate() is done - m_row={}", m_row);
    CLOG_DEBUG(Tag, "DeviceConfigViewModel::startUpdate() - m_deviceFirmwareUpdatingMap.size={}, "
                    "m_channelFirmwareUpdatingMap.size={}",
               m_deviceFirmwareUpdatingMap.size(), m_channelFirmwareUpdatingMap.size());
    // The flag drops before the requests are sent, since from here on the two queues alone tell
    // whether a run is active.
    if (m_firmwareDownloading) {
        m_firmwareDownloading = false;
        emit isFirmwareUpdatingChanged();
    }
    startFirmwareUpdate();
}

// Returns true only when a transfer is running, and the caller must then leave the walk to
// httpFinished. On false no transfer is pending, and the row's status and the queues have been
// dealt with.
bool DeviceConfigViewModel::startDownload(int dataRow)
{
    QString serverUrl;
    QString caFile;
    // m_bridge is a QPointer and turns null when the manager is destroyed, so it is tested before
    // use. Without it the address stays empty and the URL has no scheme or host.
    if (m_bridge && m_bridge->Settings()) {
        serverUrl = m_bridge->Settings()->deviceUpdateServerURL();
        caFile = m_bridge->Settings()->extraTrustedCaFile();
    }
    qDebug() << "DeviceConfigViewModel::updateServerUrl:" << serverUrl;
    const auto [modelCode, fileName] = checkUpdate(modelNameOf(dataRow));
    const QString updateFileName = fileName + QStringLiteral(".img");
    // For a device row with model code "X1" and file "fw2" this gives the server URL followed by
    // "NVR/X1/fw2.img". No slash is put after the server URL, so the setting has to end with one.
    const QString url = serverUrl + (isDeviceRow(dataRow) ? QStringLiteral("NVR/") : QStringLiteral("NW_Camera/"))
                        + modelCode + QLatin1Char('/') + updateFileName;
    qDebug() << "DeviceConfigViewModel::updateFilename:" << updateFileName;
    qDebug() << "DeviceConfigViewModel::strUrl:" << url;

    // Shared exit for refusals and for a file that cannot be opened. m_firmwareDownloading is
    // still true at this point, so a listener that reads isFirmwareUpdating on this signal does
    // not trigger the file clean-up in the middle of the walk.
    auto fail = [&] {
        dropDevice(cellText(dataRow, DeviceConfigDeviceId).toStdString());
        setStatus(dataRow, translate(QStringLiteral("Download failed")));
        emit isFirmwareUpdatingChanged();
        return false;
    };
    // Names from the server's table become a file here and a path there:
    // only plain names, and only over https.
    if (!UpdateServerRequest::IsPlainFileName(updateFileName) || !UpdateServerRequest::IsPlainFileName(modelCode)
        || !UpdateServerRequest::IsAllowed(QUrl(url))) {
        CLOG_WARN(Tag, "DeviceConfigViewModel::startDownload - refused file {} of model code {}",
                  updateFileName.toStdString(), modelCode.toStdString());
        return fail();
    }
    const QString folder = GetAppDocumentsPath();
    QDir().mkpath(folder);
    const QString finalPath = folder + QLatin1Char('/') + updateFileName;
    // Everything httpFinished judges by is reset here, so that nothing from the previous row can
    // make this one look complete. An announced length of -1 can never equal a file size, and an
    // invalid progress value reads as 0, not 100.
    m_downloadFilePath = finalPath;
    m_downloadPartPath = finalPath + QStringLiteral(".part");
    m_downloadProgress = QVariant();
    m_downloadOutcome.reset();
    m_announcedBytes = -1;
    m_writtenBytes = 0;
    if (!m_fetch.start(QUrl(url), caFile, m_downloadPartPath, std::chrono::milliseconds(m_downloadTimeoutMs))) {
        qDebug() << "DeviceConfigViewModel::openFileForWrite() failed";
        // An empty part path means "no download", so a later httpFinished returns at once instead
        // of handling a transfer that never began.
        m_downloadPartPath.clear();
        return fail();
    }
    qDebug() << "DeviceConfigViewModel::fileName():" << m_downloadPartPath;
    return true;
}

void DeviceConfigViewModel::fetchProgress(qint64 received, qint64 total)
{
    // Without a known total there is nothing to divide by. The progress then stays unset, and
    // httpFinished does not accept the download as complete.
    if (total <= 0)
        return;
    // Integer division rounds down: 4999999 of 5000000 bytes gives 99, so 100 is reached only when
    // the full total has arrived.
    setDownloadProgress(received * 100 / total);
}

// The results are stored before httpFinished runs because that method takes no arguments. A cancel
// calls it directly, without an outcome, and that is how the two cases are told apart.
void DeviceConfigViewModel::fetchFinished(FirmwareFetch::Outcome outcome, qint64 announced, qint64 written)
{
    m_downloadOutcome = outcome;
    m_announcedBytes = announced;
    m_writtenBytes = written;
    httpFinished();
}

// Closes the current download, whether it completed, failed or was cancelled, and moves the walk
// on to the next row. A complete file is queued under its device id; in the other cases the part
// file is deleted.
void DeviceConfigViewModel::httpFinished()
{
    qDebug() << "DeviceConfigViewModel::httpFinished()";
    if (m_downloadPartPath.isEmpty()) {
        qDebug() << "DeviceConfigViewModel::httpFinished() - file is null";
        return;
    }
    // The path is copied and the member emptied first, so that a second call for the same download
    // stops at the check above.
    const QString partPath = m_downloadPartPath;
    m_downloadPartPath.clear();
    // A cancel ends a running transfer here; it reports nothing afterwards.
    m_fetch.cancel();
    // The outcome is taken out so it cannot be used twice. It is empty after a cancel, which is
    // neither Failed nor Complete: such a row skips the next block and ends in the last branch as
    // an incomplete download.
    const std::optional<FirmwareFetch::Outcome> outcome = m_downloadOutcome;
    m_downloadOutcome.reset();
    const bool failed = outcome == FirmwareFetch::Outcome::Failed;
    const int row = m_row;
    const std::string deviceId = cellText(row, DeviceConfigDeviceId).toStdString();
    // A failed transfer takes the whole device out of both queues, while an incomplete one further
    // down only leaves its own row unqueued.
    if (failed) {
        qDebug() << "DeviceConfigViewModel::reply->error()";
        QFile::remove(partPath);
        setDownloadProgress(0);
        dropDevice(deviceId);
        setStatus(row, translate(QStringLiteral("Download failed")));
        emit isFirmwareUpdatingChanged();
        startUpdate(row + 1);
        return;
    }
    // QFileInfo gives 0 for a file that does not exist, which the minimum size then rejects. The
    // size limit is exclusive: a file of exactly 1048576 bytes does not pass.
    const qint64 size = QFileInfo(partPath).size();
    bool complete = outcome == FirmwareFetch::Outcome::Complete && m_downloadProgress.toLongLong() == 100
                    && size > MinimumFirmwareBytes && size == m_announcedBytes;
    if (complete) {
        // QFile::rename does not overwrite, so an image left from an earlier run has to go first.
        // If the rename fails, complete turns false and the branch below removes the part file.
        QFile::remove(m_downloadFilePath);
        complete = QFile::rename(partPath, m_downloadFilePath);
    }
    if (complete) {
        CLOG_DEBUG(Tag, "DeviceConfigViewModel::httpFinished() row{} - getDownloadProgress=100% fi.size>1MB", row);
        const std::string path = m_downloadFilePath.toStdString();
        // A recorder has one image, so its entry is replaced; its channels each bring their own,
        // so they are appended to a list under the same device id.
        if (isDeviceRow(row)) {
            auto device = std::make_shared<Device::UpdatingDevice>();
            device->firmwarePath = path;
            m_deviceFirmwareUpdatingMap[deviceId] = device;
            CLOG_DEBUG(Tag, "DeviceConfigViewModel::httpFinished() - m_deviceFirmwareUpdatingMap row{} path={}", row,
                       path);
        } else {
            auto channel = std::make_shared<Device::UpdatingChannel>();
            channel->channelID = ChannelIdOf(cellText(row, DeviceConfigChannelId)).toStdString();
            channel->fwPath = path;
            auto& list = m_channelFirmwareUpdatingMap[deviceId];
            list.push_back(channel);
            for (const auto& queued : list)
                CLOG_DEBUG(Tag, "DeviceConfigViewModel::httpFinished() - m_channelFirmwareUpdatingMap row{} path={}",
                           row, queued->fwPath);
        }
    } else {
        QFile::remove(partPath);
        setDownloadProgress(0);
        CLOG_DEBUG(Tag, "DeviceConfigViewModel::httpFinished()1 - m_deviceFirmwareUpdatingMap.size={}, "
                        "m_channelFirmwareUpdatingMap.size={}",
                   m_deviceFirmwareUpdatingMap.size(), m_channelFirmwareUpdatingMap.size());
        setStatus(row, translate(QStringLiteral("The download could not be completed. Please try again later.")));
    }
    startUpdate(row + 1);
}

// Adds the rows with local files to what the downloads have queued, then sends the requests.
// Channels are gathered in the first pass, recorders are queued and asked in the second, and the
// channel requests follow last.
void DeviceConfigViewModel::startFirmwareUpdate()
{
    CLOG_DEBUG(Tag, "DeviceConfigViewModel::startFirmwareUpdate()");
    std::map<std::string, Core::Device> devices;
    std::map<std::string, Core::DeviceStatus> statuses;
    // Both maps are snapshots taken once for the two passes. Without a database they stay empty,
    // and every ticked row is then passed over because its device is not found.
    if (m_bridge && m_bridge->DB()) {
        devices = m_bridge->DB()->GetDevices();
        statuses = m_bridge->DB()->GetDevicesStatus();
    }
    const int rows = static_cast<int>(m_data.size());
    // Channel pass.
    for (int x = 0; x < rows; ++x) {
        if (!m_data[static_cast<std::size_t>(x)][DeviceConfigCheck].toBool()) {
            setStatus(x, QStringLiteral("0"));
            continue;
        }
        const std::string deviceId = cellText(x, DeviceConfigDeviceId).toStdString();
        const QString channelText = cellText(x, DeviceConfigChannelId);
        const QString channelId = ChannelIdOf(channelText);
        // The Dash test leaves device rows to the second pass.
        const auto status = statuses.find(deviceId);
        if (!devices.count(deviceId) || status == statuses.end() || channelText == Dash)
            continue;
        const auto queued = m_channelFirmwareUpdatingMap.find(deviceId);
        if (m_deviceServerUpdateModeMap.contains(channelText)) {
            CLOG_DEBUG(Tag, "channel fw update on server - updatingMapSize={} m_deviceServerUpdateModeMap[channelId]={}",
                       queued == m_channelFirmwareUpdatingMap.end() ? 0 : queued->second.size(),
                       m_deviceServerUpdateModeMap.value(channelText));
            // These entries come from httpFinished. A server row whose download did not complete
            // has none, and it is skipped below like the others, so it is not queued with a local
            // path by mistake.
            if (queued != m_channelFirmwareUpdatingMap.end())
                for (const auto& channel : queued->second)
                    CLOG_DEBUG(Tag, "DeviceConfigViewModel::startFirmwareUpdate() channel - row{} path={}", x,
                               channel->fwPath);
            // The row's own cell decides as well: a row given a local file
            // through "apply to same model" keeps its map entry and was not
            // downloaded.
            if (m_deviceServerUpdateModeMap.value(channelText) && internalServerUpdateMode(x))
                continue;
        }
        CLOG_DEBUG(Tag, "channel fw update on local");
        const auto channelStatus = status->second.channelStatuses.find(channelId.toStdString());
        if (channelStatus == status->second.channelStatuses.end())
            continue;
        if (!IsWorkingChannel(channelStatus->second.status)) {
            setStatus(x, QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Camera disconnected")));
            continue;
        }
        // Channels of one recorder collect under one key, so that channelFirmwareUpdate can send
        // them in a single request.
        auto channel = std::make_shared<Device::UpdatingChannel>();
        channel->channelID = channelId.toStdString();
        channel->fwPath = cellText(x, DeviceConfigPath).toStdString();
        m_channelFirmwareUpdatingMap[deviceId].push_back(channel);
    }
    // Device pass.
    for (int x = 0; x < rows; ++x) {
        if (!m_data[static_cast<std::size_t>(x)][DeviceConfigCheck].toBool()) {
            setStatus(x, QStringLiteral("0"));
            continue;
        }
        const std::string deviceId = cellText(x, DeviceConfigDeviceId).toStdString();
        const auto status = statuses.find(deviceId);
        if (!devices.count(deviceId) || status == statuses.end() || !isDeviceRow(x))
            continue;
        CLOG_DEBUG(Tag, "device fw update");
        if (!IsConnected(status->second.status)) {
            setStatus(x, QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Recorder disconnected")));
            continue;
        }
        // A server row was queued by httpFinished if its download completed; a local row is queued
        // here. The lookup that follows is therefore what keeps a server row without a finished
        // download from being sent.
        if (internalServerUpdateMode(x)) {
            CLOG_DEBUG(Tag, "device fw update on server");
        } else {
            CLOG_DEBUG(Tag, "device fw update on local");
            auto device = std::make_shared<Device::UpdatingDevice>();
            device->firmwarePath = cellText(x, DeviceConfigPath).toStdString();
            m_deviceFirmwareUpdatingMap[deviceId] = device;
        }
        const auto queued = m_deviceFirmwareUpdatingMap.find(deviceId);
        if (queued != m_deviceFirmwareUpdatingMap.end()) {
            CLOG_DEBUG(Tag, "DeviceConfigViewModel::startFirmwareUpdate() - nvrIter->second.deviceID:{} firmwarePath:{}",
                       deviceId, queued->second->firmwarePath);
            deviceFirmwareUpdate(deviceId, queued->second->firmwarePath, x, false);
        }
    }
    // Sent after both passes, when each recorder's channel list is complete.
    if (!m_channelFirmwareUpdatingMap.empty()) {
        CLOG_DEBUG(Tag, "channel fw update begin");
        channelFirmwareUpdate(false);
    }
    emit isFirmwareUpdatingChanged();
}

// Sends one start or stop request for a recorder. A stop carries an empty path, and the row is
// kept for the answers, which may come several times as progress.
void DeviceConfigViewModel::deviceFirmwareUpdate(const std::string& deviceId, const std::string& firmwarePath,
                                                 int dataRow, bool stop)
{
    CLOG_DEBUG(Tag, "DeviceConfigViewModel::deviceFirmwareUpdate deviceId={} path={}", deviceId, firmwarePath);
    if (m_bridge) {
        auto request = std::make_shared<Device::DeviceFirmwareUpdateRequest>();
        request->deviceID = deviceId;
        request->firmwarePath = firmwarePath;
        request->firmwareStop = stop;
        m_bridge->RequestToCoreService(&Core::ICoreService::DeviceFirmwareUpdate, this, request,
                                       [this, deviceId, dataRow](const QCoreServiceReplyPtr& reply) {
                                           onDeviceFirmwareUpdateReply(deviceId, dataRow, reply);
                                       });
    }
    if (!stop)
        return;
    CLOG_DEBUG(Tag, " DeviceConfigViewModel::deviceFirmwareUpdate - Stop Updating about {}", deviceId);
    if (m_deviceServerUpdateModeMap.contains(QString::fromStdString(deviceId))
        && m_deviceFirmwareUpdatingMap.erase(deviceId) > 0)
        emit isFirmwareUpdatingChanged();
}

// Handles each answer to a recorder's request: an error, a progress step marked as continuing, or
// the final 100 percent. A missing reply is treated as the error NoResponse.
void DeviceConfigViewModel::onDeviceFirmwareUpdateReply(const std::string& deviceId, int dataRow,
                                                        const QCoreServiceReplyPtr& reply)
{
    const auto response = reply ? reply->As<Device::DeviceFirmwareUpdateResponse>() : nullptr;
    const int code = reply ? static_cast<int>(reply->errorCode()) : static_cast<int>(ErrorCode::NoResponse);
    const int percent = response ? response->percent : 0;
    const bool more = reply && reply->response && reply->response->isContinue;
    CLOG_DEBUG(Tag, "DeviceConfigViewModel::deviceFirmwareUpdate id:{} -- success:{} -- errorCode:{} -- percent:{}",
               deviceId, code == 0, code, percent);
    // Another tab fills the same rows with its own content, so the text is written only while the
    // firmware tab is shown. The queues are updated either way, because the run goes on in the
    // background.
    const bool shown = m_viewType == FirmwareUpdateViewType;
    if (code != 0) {
        if (shown)
            setStatus(dataRow, translate(QString::fromStdString(ErrorCodeToString(code))));
        if (m_deviceServerUpdateModeMap.contains(QString::fromStdString(deviceId))
            && m_deviceFirmwareUpdatingMap.erase(deviceId) > 0)
            emit isFirmwareUpdatingChanged();
    } else if (more) {
        if (shown)
            setStatus(dataRow, QString::number(percent));
    } else if (percent == 100) {
        if (shown)
            setStatus(dataRow, translate(QStringLiteral("Success")));
        m_deviceFirmwareUpdatingMap.erase(deviceId);
        emit isFirmwareUpdatingChanged();
    }
}

// Finds the data row whose Channel Id cell is exactly "<device>_<channel>", for example "12_3" for
// device 12 and channel 3. Device rows hold "-" and never match; -1 means that the channel is not
// in the table.
int DeviceConfigViewModel::channelDataRow(const std::string& deviceId, const std::string& channelId) const
{
    const QString wanted = QString::fromStdString(deviceId);
    const QString channel = QString::fromStdString(channelId);
    for (int x = 0; x < static_cast<int>(m_data.size()); ++x) {
        const QStringList parts = cellText(x, DeviceConfigChannelId).split(QLatin1Char('_'));
        if (parts.size() == 2 && parts[0] == wanted && parts[1] == channel)
            return x;
    }
    return -1;
}

// Sends one request per recorder with all its queued channels, either to start or to stop them. On
// a stop the row texts are left as they are.
void DeviceConfigViewModel::channelFirmwareUpdate(bool stop)
{
    CLOG_DEBUG(Tag, " DeviceConfigViewModel::channelFirmwareUpdate");
    // The loop runs over a copy, since a listener to the signal emitted inside it, or an answer,
    // may change the member map and would invalidate the iterator. The copy shares the channel
    // objects; only the map and lists are duplicated.
    const auto copy = m_channelFirmwareUpdatingMap;
    for (const auto& [deviceId, channels] : copy) {
        CLOG_DEBUG(Tag, " DeviceConfigViewModel::channelFirmwareUpdate - mapItr.first:{} mapItr.first.size:{} "
                        "mapItr.second.size:{}",
                   deviceId, deviceId.size(), channels.size());
        auto request = std::make_shared<Device::DeviceChannelFirmwareUpdateRequest>();
        request->deviceID = deviceId;
        request->firmwareStop = stop;
        for (const auto& channel : channels) {
            request->firmwareUpdatingList.push_back({channel->channelID, channel->fwPath});
            CLOG_DEBUG(Tag, " DeviceConfigViewModel::channelFirmwareUpdate - "
                            "chUpgradeRequest->firmwareUpdatingList.push_back : channelID={} fwPath={}",
                       channel->channelID, channel->fwPath);
        }
        if (!stop && m_viewType == FirmwareUpdateViewType) {
            for (const auto& channel : channels) {
                const int row = channelDataRow(deviceId, channel->channelID);
                if (row >= 0)
                    setStatus(row, translate(QStringLiteral("Uploading")));
            }
            emit isFirmwareUpdatingChanged();
        }
        // The id is copied into the lambda by an init-capture: the loop variable is gone when a
        // later answer comes, and C++17 does not allow a structured binding to be captured by name
        // alone.
        if (m_bridge)
            m_bridge->RequestToCoreService(&Core::ICoreService::DeviceChannelFirmwareUpdate, this, request,
                                           [this, deviceId = deviceId](const QCoreServiceReplyPtr& reply) {
                                               onChannelFirmwareUpdateReply(deviceId, reply);
                                           });
    }
}

// Takes the status of a recorder's channels from each answer and ends the channel part on an error
// or on "DONE". Rows are looked up again by id each time, not remembered from the request.
void DeviceConfigViewModel::onChannelFirmwareUpdateReply(const std::string& deviceId, const QCoreServiceReplyPtr& reply)
{
    const int code = reply ? static_cast<int>(reply->errorCode()) : static_cast<int>(ErrorCode::NoResponse);
    const auto status = reply ? reply->As<Device::DeviceUpgradeStatusResponse>() : nullptr;
    const std::string recorderStatus = status ? status->recorderUpgradeStatus : std::string();
    const bool shown = m_viewType == FirmwareUpdateViewType;
    CLOG_DEBUG(Tag, " DeviceConfigViewModel::channelFirmwareUpdate id:{} -- success:{} -- errorCode:{}", deviceId,
               code == 0, code);
    CLOG_DEBUG(Tag, "DeviceConfigViewModel::channelFirmwareUpdate - recorderUpgradeStatus={}", recorderStatus);
    if (code != 0) {
        CLOG_DEBUG(Tag, "DeviceConfigViewModel::channelFirmwareUpdate failed - response->error:{}", code);
        // A failed channel update ends that recorder's update only; the
        // others keep running.
        if (shown) {
            const QString text = code == static_cast<int>(ErrorCode::NetworkError) ? QStringLiteral("Network error")
                                                                                    : QStringLiteral("Failed");
            const QString id = QString::fromStdString(deviceId);
            // A network error concerns the recorder too, so its own row is marked along with its
            // ticked channels. With other errors only the channel rows show "Failed", and the
            // recorder's row keeps its text.
            for (int x = 0; x < static_cast<int>(m_data.size()); ++x)
                if (cellText(x, DeviceConfigDeviceId) == id && m_data[static_cast<std::size_t>(x)][DeviceConfigCheck].toBool()
                    && (code == static_cast<int>(ErrorCode::NetworkError) || !isDeviceRow(x)))
                    setStatus(x, translate(text));
        }
        // The network error also drops the recorder's own queued update. Another error removes
        // just the channel list, and only if the answer is not marked as continuing, because more
        // answers would still need it.
        if (code == static_cast<int>(ErrorCode::NetworkError))
            dropDevice(deviceId);
        else if (!(reply && reply->response && reply->response->isContinue))
            m_channelFirmwareUpdatingMap.erase(deviceId); // a final answer: nothing more follows
        emit isFirmwareUpdatingChanged();
        return;
    }
    if (shown && status) {
        for (const auto& [channelId, text] : status->channelStatusList) {
            const int row = channelDataRow(deviceId, channelId);
            if (row < 0)
                continue;
            // The four known words are turned into display texts, with "NONE" shown as
            // "Uploading"; any other text goes to translate as it came.
            QString shownText = QString::fromStdString(text);
            if (text == "NONE")
                shownText = QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Uploading"));
            else if (text == "UPGRADING")
                shownText = QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Upgrading"));
            else if (text == "SUCCESS")
                shownText = QStringLiteral("Success");
            else if (text == "FAIL")
                shownText = QStringLiteral("Failed");
            setStatus(row, translate(shownText));
        }
    }
    // The recorder reports its channels finished. If its own image is still queued, its update is
    // requested now, with progress going to the first row that carries its id; then the channel
    // list is released.
    if (recorderStatus == "DONE") {
        const auto queued = m_deviceFirmwareUpdatingMap.find(deviceId);
        if (queued != m_deviceFirmwareUpdatingMap.end()) {
            const QString id = QString::fromStdString(deviceId);
            int row = -1;
            for (int x = 0; x < static_cast<int>(m_data.size()) && row < 0; ++x)
                if (cellText(x, DeviceConfigDeviceId) == id)
                    row = x;
            deviceFirmwareUpdate(deviceId, queued->second->firmwarePath, row, false);
        }
        m_channelFirmwareUpdatingMap.erase(deviceId);
    }
    emit isFirmwareUpdatingChanged();
}

// Ends the run in order: the download first, then the recorders, then the channels. The flag has
// to be set before httpFinished, which would otherwise start the next row's download.
void DeviceConfigViewModel::cancelFirmwareUpdate()
{
    m_cancelRequested = true;
    httpFinished();
    for (int x = 0; x < static_cast<int>(m_data.size()); ++x) {
        CLOG_DEBUG(Tag, "cancelFirmwareUpdate - dataIndex={}", x);
        const std::string deviceId = cellText(x, DeviceConfigDeviceId).toStdString();
        // A recorder and its channels share one device id, so several rows can match. As the entry
        // is erased after the first, each recorder gets a single stop request.
        if (!m_deviceFirmwareUpdatingMap.count(deviceId))
            continue;
        CLOG_DEBUG(Tag, " deviceConfigViewModel::cancelFirmwareUpdate id:{}", deviceId);
        deviceFirmwareUpdate(deviceId, std::string(), x, true);
        // Stopped even when the device's key is missing from the mode map.
        m_deviceFirmwareUpdatingMap.erase(deviceId);
    }
    // The stop requests are built from the queue, so it may be cleared only afterwards.
    channelFirmwareUpdate(true);
    m_channelFirmwareUpdatingMap.clear();
    emit isFirmwareUpdatingChanged();
}

} // namespace Corvane::Viewer
