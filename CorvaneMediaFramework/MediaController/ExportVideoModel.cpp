/*
 * Turns the export dialog's settings and channel list into ExportParam jobs for a sink. A
 * single-channel export goes straight to startChannelExport with the ids it is given. A
 * multi-channel export first makes a sub-folder, groups the checked channels by device and asks
 * each device for its overlapped ids; onOverlappedIdReply then calls startChannelExport per
 * channel. Channel entries are copied into the request's callback, but range, path, password and
 * the other settings are read from the members when a job is built, so for a multi-channel export
 * that is when the answer arrives.
 */
#include "ExportVideoModel.h"

#include "CorvaneMediaParam.h"
#include "Export/ExportFileName.h"
#include "Export/ExportFolder.h"
#include "Export/FileWriteManager.h"
#include "Player/CorvaneMediaPlayer.h"
#include "SendToDevice.h"

#include <Log.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>
#include <StorageInfo/StorageInfo.h>
#include <Utility/AvailableFileName.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <map>
#include <utility>

namespace Corvane::Media {

namespace {

// Compared with a device's deviceType in startChannelExport to decide whether a tile has to leave
// playback.
constexpr int kNetworkCameraDeviceType = 1;

// Live and backup streams give false, so a tile showing one of those is left as it is.
bool IsPlaybackStream(CorvaneMediaParam::StreamType type)
{
    return type == CorvaneMediaParam::PlaybackAuto || type == CorvaneMediaParam::PlaybackLow ||
           type == CorvaneMediaParam::PlaybackHigh;
}

// Accepts a variant holding the player type itself or a plain QObject pointer. A null typed
// pointer falls through to the second try, and an object of another class ends as null, which
// callers have to check.
CorvaneMediaPlayer* PlayerOf(const QVariant& value)
{
    if (value.canConvert<CorvaneMediaPlayer*>())
        if (CorvaneMediaPlayer* player = value.value<CorvaneMediaPlayer*>())
            return player;
    return qobject_cast<CorvaneMediaPlayer*>(value.value<QObject*>());
}

} // namespace

// The core link is fetched once, here, and kept for the model's life. The sink and the free-space
// query are callables, so both can be replaced after construction.
ExportVideoModel::ExportVideoModel(QObject* parent)
    : QObject(parent)
    , m_link(CorvaneMediaPlayer::coreLink())
    , m_sink([](const ExportParam& param) { FileWriteManager::instance().startExport(param); })
    , m_freeSpace([](const QString& path) { return static_cast<qint64>(StorageInfo::GetMbytesAvailable(path)); })
{
}

ExportVideoModel::~ExportVideoModel() = default;

// --- properties: stored and announced on every write ------------------------------------

void ExportVideoModel::setFilePath(const QString& value)
{
    m_filePath = value;
    emit filePathChanged();
}

void ExportVideoModel::setFileName(const QString& value)
{
    m_fileName = value;
    emit fileNameChanged();
}

void ExportVideoModel::setFolderName(const QString& value)
{
    m_folderName = value;
    emit folderNameChanged();
}

void ExportVideoModel::setPassword(const QString& value)
{
    m_password = value;
    emit passwordChanged();
}

void ExportVideoModel::setFromDateTime(const QDateTime& value)
{
    m_fromDateTime = value;
    emit fromDateTimeChanged();
}

void ExportVideoModel::setToDateTime(const QDateTime& value)
{
    m_toDateTime = value;
    emit toDateTimeChanged();
}

void ExportVideoModel::setEnableHighResolution(bool value)
{
    m_enableHighResolution = value;
    emit enableHighResolutionChanged();
}

void ExportVideoModel::setUsePassword(bool value)
{
    m_usePassword = value;
    emit usePasswordChanged();
}

void ExportVideoModel::setEnableDigitalSignature(bool value)
{
    m_enableDigitalSignature = value;
    emit enableDigitalSignatureChanged();
}

// --- the channel list -------------------------------------------------------------------

void ExportVideoModel::addChannel(ExportChannelInfo entry)
{
    // The first channel taken names the file if no name is set. This happens before sorting, so it
    // follows the order of the incoming list, not the alphabet.
    if (m_fileName.isEmpty()) {
        m_fileName = entry.channelName;
        emit fileNameChanged();
    }
    m_channels.push_back(std::move(entry));
}

// Both list setters end with this, because getChannelName and the check list of
// startMultichannelExport address channels by their sorted position. The stable sort keeps
// channels of equal name in their incoming order.
void ExportVideoModel::sortChannels()
{
    std::stable_sort(m_channels.begin(), m_channels.end(),
                     [](const ExportChannelInfo& a, const ExportChannelInfo& b) { return a.channelName < b.channelName; });
}

// Replaces the list with the cameras shown by the given players. Elements that are no player, have
// no media parameters or show another source are passed over, and a channel open in several tiles
// is taken once, with the first tile's player.
void ExportVideoModel::setMultiChannelPlayerList(const QVariantList& playerList)
{
    m_channels.clear();
    QSet<QString> seen;
    for (const QVariant& element : playerList) {
        CorvaneMediaPlayer* player = PlayerOf(element);
        if (!player || !player->mediaParam() || player->mediaParam()->sourceType() != CorvaneMediaParam::Camera)
            continue;
        const CorvaneMediaParam& param = *player->mediaParam();
        const QString key = param.deviceId() + QLatin1Char('_') + param.channelId();
        if (seen.contains(key))
            continue;
        // Marked before the lookup, so a channel the link does not know is not looked up again for
        // a second tile.
        seen.insert(key);
        ExportChannelInfo entry;
        entry.deviceId = param.deviceId();
        entry.channelId = param.channelId();
        entry.trackId = param.trackId();
        entry.player = player;
        if (m_link) {
            Core::DeviceChannel channel;
            // With a link, a channel it cannot find is left out of the list; without one, the
            // entry stays with an empty name.
            if (!m_link->FindChannel(entry.deviceId.toStdString(), entry.channelId.toStdString(), channel))
                continue;
            entry.channelName = QString::fromStdString(channel.name);
        }
        addChannel(std::move(entry));
    }
    sortChannels();
}

// Replaces the list from strings of the form device_channel_track, such as "dev1_ch2_0". The
// entries get no player, so an export from them switches no tile to live. Unlike the player list,
// repeated strings are kept as separate entries.
void ExportVideoModel::setMultiChannelList(const QVariantList& channelList)
{
    m_channels.clear();
    for (const QVariant& element : channelList) {
        if (!element.canConvert<QString>())
            continue;
        // Empty parts are kept so that they count: "dev1__0" still has three parts, with an empty
        // channel id. An id that itself contains an underscore gives more than three and is
        // skipped.
        const QStringList parts = element.toString().split(QLatin1Char('_'), Qt::KeepEmptyParts);
        if (parts.size() != 3)
            continue;
        ExportChannelInfo entry;
        entry.deviceId = parts.at(0);
        entry.channelId = parts.at(1);
        // toInt gives 0 for text that is not a number, so such an entry is kept with track 0.
        entry.trackId = parts.at(2).toInt();
        if (m_link) {
            Core::DeviceChannel channel;
            if (!m_link->FindChannel(entry.deviceId.toStdString(), entry.channelId.toStdString(), channel))
                continue;
            entry.channelName = QString::fromStdString(channel.name);
        }
        addChannel(std::move(entry));
    }
    sortChannels();
}

QString ExportVideoModel::getChannelName(int index) const
{
    if (index < 0 || index >= getMultiChannelCount())
        return QString();
    return m_channels.at(static_cast<size_t>(index)).channelName;
}

// --- exports ----------------------------------------------------------------------------

QString ExportVideoModel::getAvailableFileName(const QString& fileName) const
{
    return Corvane::AvailableFileName(fileName);
}

QUrl ExportVideoModel::getExportPathUrl(const QString& path) const
{
    return QUrl::fromLocalFile(path);
}

qlonglong ExportVideoModel::getMbytesAvailable() const
{
    // -1 means that no query is set, which keeps it apart from a full volume's 0.
    return m_freeSpace ? m_freeSpace(m_filePath) : -1;
}

QString ExportVideoModel::prepareExportFolder() const
{
    QString reason;
    if (ExportFolder::Prepare(m_filePath, &reason))
        return {};
    CLOG_ERROR(LogTag::None, "ExportVideoModel::prepareExportFolder() {}: {}", QFile::encodeName(m_filePath).toStdString(),
               reason.toStdString());
    // With an empty path the prefix is dropped, or the message would begin with a bare colon.
    return (m_filePath.isEmpty() ? QString() : m_filePath + QStringLiteral(": ")) + reason;
}

// Called from startChannelExport for a network camera tile in playback; being virtual, it can be
// replaced by a subclass.
void ExportVideoModel::switchToLive(CorvaneMediaPlayer& player)
{
    player.changeCameraStream(CorvaneMediaParam::LiveAuto, QString(), 0, 0, -1, 1.0f, false);
}

void ExportVideoModel::startSingleChannelExport(CorvaneMediaPlayer* mediaPlayer, const QList<int>& overlappedIdList)
{
    if (!mediaPlayer || !mediaPlayer->mediaParam() ||
        mediaPlayer->mediaParam()->sourceType() != CorvaneMediaParam::Camera)
        return;
    CLOG_DEBUG(LogTag::None, "ExportVideoModel::startSingleChannelExport() overlappedIdCount:{}",
               overlappedIdList.size());
    ExportChannelInfo entry;
    entry.deviceId = mediaPlayer->mediaParam()->deviceId();
    entry.channelId = mediaPlayer->mediaParam()->channelId();
    entry.player = mediaPlayer;
    // An empty id list becomes the single id -1, because startChannelExport makes one job per id
    // and would otherwise make none. The name comes from fileName, so the entry's channelName can
    // stay empty.
    startChannelExport(entry, overlappedIdList.isEmpty() ? QList<int>{-1} : overlappedIdList, false);
}

// The check list runs parallel to the sorted channel list, one element per channel. A list of
// another length is refused before anything is changed, which also keeps the index lookups below
// in range.
void ExportVideoModel::startMultichannelExport(const QVariantList& multichannelCheckList)
{
    if (multichannelCheckList.size() != getMultiChannelCount())
        return;
    // The folder name comes from the user: cleaned like a file name, so
    // that the sub-folder lies directly inside the export folder.
    m_folderName = getAvailableFileName(m_folderName) + QLatin1Char('_') +
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString folder = m_filePath + QLatin1Char('/') + m_folderName;
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        CLOG_ERROR(LogTag::None, "ExportVideoModel::startMultiChannelExport() Failed to create a directory. path={}",
                   QFile::encodeName(folder).toStdString());
        return;
    }
    // From here filePath means the sub-folder, until setFilePath is called again.
    // startChannelExport reads it when the devices answer, so the jobs land there. It is set after
    // the folder exists, so a failed mkpath leaves the old path in place.
    m_filePath = folder;
    if (!m_link)
        return; // the player asks no device and queues no job

    // Counting stops at two, since all that matters is whether more than one channel is checked.
    // One checked channel keeps the chosen file name; two or more are named after their channels,
    // or their files would share one name.
    int checked = 0;
    for (const QVariant& element : multichannelCheckList) {
        if (element.canConvert<bool>() && element.toBool() && ++checked == 2)
            break;
    }
    const bool multiChannelNaming = checked == 2;

    // One group per device, so that a device with several checked channels gets one request
    // listing all of them.
    std::map<QByteArray, std::vector<ExportChannelInfo>> groups;
    for (int i = 0; i < multichannelCheckList.size(); ++i) {
        const QVariant& element = multichannelCheckList.at(i);
        if (element.canConvert<bool>() && element.toBool())
            groups[m_channels.at(static_cast<size_t>(i)).deviceId.toUtf8()].push_back(m_channels.at(static_cast<size_t>(i)));
    }
    for (const auto& [deviceId, group] : groups) {
        auto request = std::make_shared<Device::DeviceGetOverlappedIdRequest>();
        request->deviceID = deviceId.toStdString();
        for (const ExportChannelInfo& entry : group)
            request->channelIDList.push_back(entry.channelId.toStdString());
        request->fromDate = m_fromDateTime.toMSecsSinceEpoch();
        request->toDate = m_toDateTime.toMSecsSinceEpoch();
        // The dialog empties its channel list when it hides, before the
        // answers come: each request keeps copies of its entries.
        const std::vector<ExportChannelInfo> entries = group;
        // The naming choice travels with the entries by value, as this function has returned by
        // the time an answer is handled.
        SendToDevice(*m_link, &Device::IDeviceClient::DeviceGetOverlappedId, this, request,
                     [this, entries, multiChannelNaming](const std::shared_ptr<ResponseBase>& response) {
                         onOverlappedIdReply(entries, multiChannelNaming, response);
                     });
    }
}

// The ids of the answer apply to the whole group: two channels and three ids give six jobs.
void ExportVideoModel::onOverlappedIdReply(const std::vector<ExportChannelInfo>& group, bool multiChannelNaming,
                                           const std::shared_ptr<ResponseBase>& response)
{
    QList<int> ids;
    const auto reply = std::dynamic_pointer_cast<Device::DeviceGetOverlappedIdResponse>(response);
    // A failed answer, or one of another type, still exports each channel once with id -1. A good
    // answer with an empty list makes no job, unlike the empty list in startSingleChannelExport.
    if (!reply || reply->isFailed()) {
        ids = {-1};
    } else {
        for (int id : reply->overlappedIdInfo.overlappedIdList)
            ids.append(id);
    }
    for (const ExportChannelInfo& entry : group)
        startChannelExport(entry, ids, multiChannelNaming);
}

// Builds one job per id for one channel, all with the same range, folder and file name. Both
// export paths end here.
void ExportVideoModel::startChannelExport(const ExportChannelInfo& entry, const QList<int>& overlappedIdList,
                                          bool multiChannelNaming)
{
    // A network camera serves one stream of recordings at a time: a tile
    // that plays back from it goes live so that the export can be served.
    // A tile closed meanwhile has no player left to switch.
    CorvaneMediaPlayer* player = entry.player.data();
    // player is null for entries built from strings and for tiles closed meanwhile; the switch is
    // then skipped and the export goes on.
    if (m_link && player && player->mediaParam()) {
        const CorvaneMediaParam& param = *player->mediaParam();
        Core::Device device;
        if (m_link->FindDevice(param.deviceId().toStdString(), device) &&
            device.deviceType == kNetworkCameraDeviceType && IsPlaybackStream(param.streamType()))
            switchToLive(*player);
    }

    QString fileName = getAvailableFileName(m_fileName);
    if (multiChannelNaming) {
        // Takes the extension from the chosen name: "Export.avi" gives "avi", and a name without a
        // dot is used whole. The channel's name, once cleaned, goes in front, so a channel "Gate"
        // is written as "Gate.avi".
        const int dot = m_fileName.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? m_fileName : m_fileName.mid(dot + 1);
        fileName = getAvailableFileName(entry.channelName) + QLatin1Char('.') + extension;
    }
    // Checked on the final name, after cleaning and joining. A refusal drops all jobs of this
    // channel, while the other channels of the group go on.
    if (!ExportFileName::StaysInside(m_filePath, fileName)) {
        CLOG_ERROR(LogTag::None, "ExportVideoModel::startChannelExport() file name refused. deviceId={}, channelId={}",
                   entry.deviceId.toStdString(), entry.channelId.toStdString());
        return;
    }
    const int count = overlappedIdList.size();
    for (int i = 0; i < count; ++i) {
        ExportParam param;
        param.deviceId = entry.deviceId;
        param.channelId = entry.channelId;
        param.trackId = overlappedIdList.at(i);
        // The jobs of one channel share a file name, so with three ids the index runs 0, 1, 2 to
        // tell them apart; a lone job gets -1.
        param.overlappedIndex = count == 1 ? -1 : i;
        param.startTime = m_fromDateTime.toMSecsSinceEpoch();
        param.endTime = m_toDateTime.toMSecsSinceEpoch();
        param.fileDir = m_filePath;
        param.fileName = fileName;
        param.streamType = m_enableHighResolution ? CorvaneMediaParam::BackupHigh : CorvaneMediaParam::BackupLow;
        param.usePassword = m_usePassword;
        param.password = m_password;
        param.useDigitalSignature = m_enableDigitalSignature;
        // setExportSink may have stored an empty function, and calling one would throw; the job is
        // then dropped.
        if (m_sink)
            m_sink(param);
    }
}

} // namespace Corvane::Media
