/*
 * Keeps the editable state of the selected channels and turns it into save requests, with the
 * stream profiles of one channel as the model's rows. selectChannels filters the given guids
 * against the cached database and, for a single channel, copies its record into the properties and
 * calls requestProfiles, whose reply rebuilds the rows through setRows. Saves go the other way:
 * changeChannelInfo and saveFisheyeSetting read each record afresh, change some fields and pass it
 * to save, which reports through applyResult. A core event of one type repeats the profile request
 * for the current device. The selection must come first, since both saves work on the guid list it
 * leaves.
 */
#include "ChannelListViewModel.h"

#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Responses/ServiceDeviceResponses.h>

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Corvane::Viewer {

using Corvane::Core::DeviceChannel;
using Corvane::Core::ICoreService;

namespace {

// The event type id onCoreEvent reacts to; events with other ids are ignored.
constexpr int kDeviceProfileInfoEvent = 6;

// Fisheye camera models. The page offers eight of them and one model that
// is matched by name only when the operator picks it.
const QStringList& FisheyeModels()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // later callers.
    static const QStringList models = [] {
        QStringList list = {QStringLiteral("FV-1280R"), QStringLiteral("FV-1280"),  QStringLiteral("FV-3160R"),
                            QStringLiteral("FV-3160"),  QStringLiteral("FV-5120"),  QStringLiteral("FV-9080R"),
                            QStringLiteral("FV-9080"),  QStringLiteral("FV-9120"),  QStringLiteral("FV-9360")};
        // The order decides which model IsFisheyeModel reports: a shorter name sorts before the
        // same name with an R suffix, so a camera name with the suffix yields the shorter model.
        std::sort(list.begin(), list.end());
        return list;
    }();
    return models;
}

// Splits "device_channel"; false unless there are exactly two parts.
bool SplitGuid(const QString& guid, QString& device, QString& channel)
{
    // Empty parts are kept: "dev_" passes with an empty channel, while "dev" (one part) and
    // "a_b_c" (three) fail. The outputs are written only on success.
    const QStringList parts = guid.split(QLatin1Char('_'));
    if (parts.size() != 2)
        return false;
    device = parts.at(0);
    channel = parts.at(1);
    return true;
}

// Maps a mount number from the page to the enum. Anything outside 0 to 2 becomes the ceiling
// mount, so 1 gives L_Wall and 5 gives L_Ceiling.
ChannelListViewModel::FisheyeLensLocation MountOf(int mount)
{
    return (mount >= 0 && mount <= 2) ? static_cast<ChannelListViewModel::FisheyeLensLocation>(mount)
                                      : ChannelListViewModel::L_Ceiling;
}

} // namespace

ChannelListViewModel::ChannelListViewModel(QObject* parent)
    : ChannelListViewModel(QCoreServiceManager::Instance(), parent)
{
}

// The role table filled here also sets the column count and the keys of get(), so a new role needs
// an entry here and a case in data(). A null bridge is accepted: no events are connected, and
// lookups and requests then do nothing.
ChannelListViewModel::ChannelListViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QAbstractListModel(parent)
    , m_bridge(bridge)
{
    m_roleNames = {{ProfileNumberRole, "profileNumber"}, {ProfileNameRole, "profileName"}, {CodecRole, "codec"},
                   {ResolutionRole, "resolution"},       {FrameRateRole, "framerate"},     {BitrateRole, "bitrate"}};
    if (bridge)
        connect(bridge, &QCoreServiceManager::coreServiceEventTriggered, this, &ChannelListViewModel::onCoreEvent);
}

// The list is flat, so a valid parent, meaning a row of this model, has no children.
int ChannelListViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ChannelListViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_roleNames.size();
}

// The value depends on the row and role alone; the column is not looked at. The profile number is
// returned as an int, the other roles as text.
QVariant ChannelListViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(m_rows.size()))
        return {};
    const ProfileRow& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case ProfileNumberRole: return row.profileNumber;
    case ProfileNameRole: return row.profileName;
    case CodecRole: return row.codec;
    case ResolutionRole: return row.resolution;
    case FrameRateRole: return row.framerate;
    case BitrateRole: return row.bitrate;
    default: return {};
    }
}

QVariantMap ChannelListViewModel::get(int row) const
{
    QVariantMap map;
    // A row out of range gives an invalid index, for which data() returns an empty variant, so the
    // map still holds every role name but without values.
    const QModelIndex at = index(row, 0);
    for (auto it = m_roleNames.cbegin(); it != m_roleNames.cend(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(at, it.key()));
    return map;
}

// Rows are in ascending number order, so when several profiles share a name the lowest number is
// returned. An unknown name gives an empty string.
QString ChannelListViewModel::getProfileId(const QString& profileName) const
{
    for (const ProfileRow& row : m_rows)
        if (row.profileName == profileName)
            return QString::number(row.profileNumber);
    return {};
}

QString ChannelListViewModel::CodecText(int codec)
{
    static const char* const names[] = {"H265", "H264", "MJPEG", "MPEG4", "VP8", "VP9", "AV1"};
    // Codec values count from 1 and the array from 0: 1 gives names[0], "H265", and 7 gives
    // names[6], "AV1", while 0 and 8 give "UNKNOWN".
    return (codec >= 1 && codec <= 7) ? QString::fromLatin1(names[codec - 1]) : QStringLiteral("UNKNOWN");
}

bool ChannelListViewModel::IsFisheyeModel(const QString& modelName, QString& matched)
{
    for (const QString& model : FisheyeModels()) {
        // The model may stand anywhere in the name, but the case must match. When nothing matches,
        // the caller's string is left untouched, which selectChannels relies on.
        if (modelName.contains(model)) {
            matched = model;
            return true;
        }
    }
    return false;
}

QStringList ChannelListViewModel::fisheyeLensTypes() const
{
    return {QStringLiteral("FV-9360"), QStringLiteral("FV-9120"), QStringLiteral("FV-9080"),
            QStringLiteral("FV-5120"), QStringLiteral("FV-3160"), QStringLiteral("FV-1280"),
            QStringLiteral("FV-9080R"), QStringLiteral("FV-3160R"), QStringLiteral("FV-7200")};
}

// Common setter for the text properties: it stores first and then emits the signal passed as a
// member pointer, so a listener reads the new value. An equal value emits nothing, which also
// keeps two-way bindings from looping.
void ChannelListViewModel::setText(QString& field, const QString& value, void (ChannelListViewModel::*signal)())
{
    if (field == value)
        return;
    field = value;
    emit(this->*signal)();
}

void ChannelListViewModel::setUseChannel(bool value)
{
    if (m_useChannel != value) {
        m_useChannel = value;
        emit useChannelChanged();
    }
}

void ChannelListViewModel::setUsePtz(bool value)
{
    if (m_usePtz != value) {
        m_usePtz = value;
        emit usePtzChanged();
    }
}

void ChannelListViewModel::setUseDewarping(bool value)
{
    if (m_useDewarping != value) {
        m_useDewarping = value;
        emit useDewarpingChanged();
    }
}

void ChannelListViewModel::setFisheyeMount(FisheyeLensLocation value)
{
    if (m_fisheyeMount != value) {
        m_fisheyeMount = value;
        emit fisheyeMountChanged();
    }
}

void ChannelListViewModel::setFisheyeLensType(const QString& value)
{
    setText(m_fisheyeLensType, value, &ChannelListViewModel::fisheyeLensTypeChanged);
}

// NaN is not equal even to itself, so two NaNs are compared separately; without that, setting NaN
// again would emit the signal each time.
void ChannelListViewModel::setFisheyeRollAngle(float value)
{
    // Any difference is a change, a value that is not a number included.
    const bool same = (std::isnan(value) && std::isnan(m_fisheyeRollAngle)) || value == m_fisheyeRollAngle;
    if (same)
        return;
    m_fisheyeRollAngle = value;
    emit fisheyeRollAngleChanged();
}

void ChannelListViewModel::setHighProfile(const QString& value)
{
    if (m_highProfile == value)
        return;
    m_highProfile = value;
    emit highProfileChanged(m_highProfile);
}

void ChannelListViewModel::setLowProfile(const QString& value)
{
    if (m_lowProfile == value)
        return;
    m_lowProfile = value;
    emit lowProfileChanged(m_lowProfile);
}

// Empties the selection without a signal; the rows and the other properties stay. Until the next
// selectChannels both save methods find no channel and send nothing.
void ChannelListViewModel::reset()
{
    m_channelGuidList.clear();
}

bool ChannelListViewModel::findChannel(const QString& guid, DeviceChannel& out) const
{
    QString device;
    QString channel;
    // The order of the tests matters: the bridge and its database are checked before use, and the
    // guid is split before its parts are looked up. Any failing step returns false.
    return m_bridge && m_bridge->DB() && SplitGuid(guid, device, channel)
           && m_bridge->DB()->FindChannel(device, channel, out);
}

void ChannelListViewModel::selectChannels(const QStringList& guidList)
{
    m_channelGuidList.clear();
    for (const QString& guid : guidList) {
        DeviceChannel found;
        // Duplicates and guids the cache does not know are dropped, and the caller's order is
        // kept. For example "d_0", "d_0" and "bad" leave one entry, which is then handled as a
        // single selection.
        if (!m_channelGuidList.contains(guid) && findChannel(guid, found))
            m_channelGuidList.append(guid);
    }
    if (!m_channelGuidList.isEmpty()) {
        // Only a single channel fills the settings. With several, just the name changes, for
        // example to "3 channels", and the other properties keep their earlier values.
        if (m_channelGuidList.size() == 1) {
            DeviceChannel channel;
            if (findChannel(m_channelGuidList.first(), channel)) {
                QString device;
                QString channelId;
                // The result needs no check, since findChannel has just split the same guid
                // successfully.
                SplitGuid(m_channelGuidList.first(), device, channelId);
                setText(m_deviceId, device, &ChannelListViewModel::deviceIdChanged);
                setText(m_channelId, channelId, &ChannelListViewModel::channelIdChanged);
                setUseChannel(channel.use);
                setUsePtz(channel.ptzEnable);
                setUseDewarping(channel.fisheyeEnable);
                // The range test lets only named enum values through the cast; with any other
                // number the property is not changed.
                if (channel.fisheyeMount >= 0 && channel.fisheyeMount <= 2)
                    setFisheyeMount(static_cast<FisheyeLensLocation>(channel.fisheyeMount));
                QString lensType = QString::fromStdString(channel.fisheyeLensType);
                // A lens type stored in the record wins. Only when it is empty is the type derived
                // from the camera's model name, and it stays empty if no model matches.
                if (lensType.isEmpty())
                    IsFisheyeModel(QString::fromStdString(channel.channelModelName), lensType);
                setFisheyeLensType(lensType);
                setFisheyeRollAngle(channel.fisheyeRollAngle);
                setText(m_channelName, QString::fromStdString(channel.name), &ChannelListViewModel::channelNameChanged);
                setHighProfile(QString::fromStdString(channel.highProfileID));
                setLowProfile(QString::fromStdString(channel.lowProfileID));
                // Must come after the device and channel ids are set, because the request and its
                // reply handler read them from the members.
                requestProfiles();
            }
        } else {
            setText(m_channelName, QString::number(m_channelGuidList.size()) + QStringLiteral(" channels"),
                    &ChannelListViewModel::channelNameChanged);
        }
        emit channelGuidListChanged();
    }
    // Sent on every call, even when the count is the same or nothing was selected.
    emit channelCountChanged();
}

void ChannelListViewModel::requestProfiles()
{
    if (!m_bridge)
        return;
    auto request = std::make_shared<Core::GetDeviceProfileRequest>();
    request->deviceID = m_deviceId.toStdString();
    m_bridge->RequestToCoreService(&ICoreService::GetDeviceProfile, this, request, [this](const QCoreServiceReplyPtr& reply) {
        // Keyed by the numeric id, so the rows come out in number order whatever the order of the
        // device's table: ids "10" and "2" give 2, then 10. A missing response or an unlisted
        // channel leaves the map empty, and setRows then clears the model.
        std::map<int, ProfileRow> rows;
        auto response = reply->As<Core::GetDeviceProfileResponse>();
        if (response) {
            const auto& table = response->deviceProfileInfo.profiles;
            auto channel = table.find(m_channelId.toStdString());
            if (channel != table.end()) {
                for (const auto& [key, profile] : channel->second) {
                    bool decimal = false;
                    // The whole text must be a decimal number: "3" is accepted, "p3" is logged and
                    // skipped. "03" and "3" both give 3 and so count as the same profile below.
                    const int number = QString::fromStdString(profile.profileID).toInt(&decimal, 10);
                    if (!decimal) {
                        CLOG_INFO(Corvane::LogTag::None,
                                  "ChannelListViewModel: profile id [{}] of {} channel {} is not a number, skipped",
                                  profile.profileID, m_deviceId.toStdString(), m_channelId.toStdString());
                        continue;
                    }
                    if (rows.count(number))
                        continue; // the first profile with a number stays
                    ProfileRow row;
                    row.profileNumber = number;
                    row.profileName = QString::fromStdString(profile.name);
                    row.codec = CodecText(profile.codec);
                    // Width and height are joined with a capital X, for example "1920X1080".
                    row.resolution = QString::number(profile.width) + QLatin1Char('X') + QString::number(profile.height);
                    row.framerate = QString::number(profile.frameRate);
                    row.bitrate = QString::number(profile.bitrate);
                    rows.emplace(number, row);
                }
            }
        }
        // The rows are replaced before the two signals, so a listener that looks up a profile
        // finds the new rows. The signals are sent although the stored ids did not change here.
        setRows(rows);
        emit highProfileChanged(m_highProfile);
        emit lowProfileChanged(m_lowProfile);
    });
}

void ChannelListViewModel::setRows(const std::map<int, ProfileRow>& rows)
{
    // The rows may only change between the begin and end calls; attached views drop their indexes
    // and read the model again.
    beginResetModel();
    m_rows.clear();
    for (const auto& entry : rows)
        m_rows.push_back(entry.second);
    endResetModel();
}

void ChannelListViewModel::changeChannelInfo(bool use, bool dewarping, int mount, const QString& lensType,
                                             const QString& high, const QString& low, const QString& newName,
                                             float rollAngle)
{
    // Taken from the selection, not from the records found. With three selected and one no longer
    // found, two are saved and neither gets the name or the roll angle, which belong to one
    // camera.
    const bool single = m_channelGuidList.size() == 1;
    std::vector<DeviceChannel> changed;
    for (const QString& guid : m_channelGuidList) {
        // Starting from the cached record keeps the fields not set below, such as the PTZ flag, at
        // their stored values in the request.
        DeviceChannel channel;
        if (!findChannel(guid, channel))
            continue;
        channel.use = use;
        channel.fisheyeEnable = dewarping;
        // With dewarping off, the stored mount, lens type and roll angle are kept, so they are
        // still there when it is turned on again.
        if (dewarping) {
            channel.fisheyeMount = MountOf(mount);
            channel.fisheyeLensType = lensType.toStdString();
            if (single)
                channel.fisheyeRollAngle = rollAngle;
        }
        channel.highProfileID = high.toStdString();
        channel.lowProfileID = low.toStdString();
        if (single)
            channel.name = newName.toStdString();
        changed.push_back(std::move(channel));
    }
    save(std::move(changed));
}

// Saves the fisheye fields alone and leaves name, use and profiles as stored. Unless exactly one
// channel is selected and found, it returns without a request, so no applyResult follows.
void ChannelListViewModel::saveFisheyeSetting(bool dewarping, int mount, const QString& lensType, float rollAngle)
{
    DeviceChannel channel;
    if (m_channelGuidList.size() != 1 || !findChannel(m_channelGuidList.first(), channel))
        return;
    channel.fisheyeEnable = dewarping;
    if (dewarping) {
        channel.fisheyeMount = MountOf(mount);
        channel.fisheyeLensType = lensType.toStdString();
        channel.fisheyeRollAngle = rollAngle;
    }
    save({channel});
}

void ChannelListViewModel::save(std::vector<DeviceChannel> channels)
{
    // With nothing to save no request is sent and applyResult is not emitted, so a caller must not
    // wait for it in that case.
    if (channels.empty() || !m_bridge)
        return;
    auto request = std::make_shared<Core::SaveChannelsRequest>();
    request->channels = std::move(channels);
    m_bridge->RequestToCoreService(&ICoreService::SaveChannels, this, request,
                                   [this](const QCoreServiceReplyPtr& reply) { emit applyResult(reply->isSuccess()); });
}

void ChannelListViewModel::onCoreEvent(const QCoreServiceEventPtr& event)
{
    // The device id is empty until a single channel has been selected, and there is nothing to ask
    // for before that. The event is not matched to a device: any event of this type loads the
    // current device's profiles again.
    if (event && event->eventData && event->eventData->EventTypeId() == kDeviceProfileInfoEvent
        && !m_deviceId.isEmpty())
        requestProfiles();
}

} // namespace Corvane::Viewer
