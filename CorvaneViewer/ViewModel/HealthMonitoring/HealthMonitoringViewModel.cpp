/*
 * Keeps a list of device cards, each with its own camera list, in step with the core's object
 * cache. A full rebuild and the core's events both end in updateDevice(), which makes or updates
 * one card, writes only the fields that differ and announces the row if something changed.
 * Recorded period and disk use come separately, as replies to requests that find their card again
 * by device id. Channel statuses are read from the cache even when an event reports them, so the
 * cache has to be current before the event arrives. The overview counts are taken from the card
 * list whenever they are read.
 */
#include "HealthMonitoringViewModel.h"

#include <HealthMonitoringCameraListModel.h>
#include <HealthMonitoringCameraModel.h>
#include <HealthMonitoringDeviceModel.h>
#include <PanelLog.h>

#include <Events/ChannelStatusEvent.h>
#include <Events/CoreDeviceEvents.h>
#include <Events/DeviceStatusEvent.h>
#include <Interfaces/ICoreService.h>
#include <Locale/QLocaleManager.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Requests/DeviceMaintenanceRequests.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>
#include <Responses/DeviceSearchResponses.h>
#include <Update/QDeviceUpdateManager.h>

#include <QSet>
#include <QStringList>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

namespace {

using Corvane::Core::Device;
using Corvane::Core::DeviceChannel;
using Corvane::Core::DeviceStatus;

// Devices and channels use different status codes, so the two tests are not interchangeable: 5 is
// connected for a device but not for a channel, and 2 the other way round.
bool IsConnectedDevice(int status)
{
    return status == 4 || status == 5;
}

bool IsConnectedChannel(int status)
{
    return status == 2 || status == 4;
}

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// Stores through the setter only what differs, so a property signal means a
// change and `changed` tells the caller whether to announce the row.
template <class Model, class Value, class Stored>
void Assign(Model* model, Stored (Model::*get)() const, void (Model::*set)(Value), const std::decay_t<Value>& value,
            bool& changed)
{
    // Value is deduced from the setter alone, because the decayed parameter takes no part in
    // deduction. An argument of another type is therefore converted to the setter's type before
    // this comparison.
    if ((model->*get)() == value)
        return;
    (model->*set)(value);
    // Set to true but never back to false, so one flag can collect the result of a whole series of
    // calls.
    changed = true;
}

} // namespace

// The static pointer is initialized once, so the instance keeps the bridge that was returned at
// the first call. Nothing here deletes the object.
HealthMonitoringViewModel* HealthMonitoringViewModel::instance()
{
    static HealthMonitoringViewModel* const model = new HealthMonitoringViewModel(QCoreServiceManager::Instance());
    return model;
}

HealthMonitoringViewModel::HealthMonitoringViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
{
    // The proxy is attached before events are followed, so the first card added already passes
    // through it.
    m_deviceListProxy.setSourceModel(&m_deviceList);
    qDebug() << "HealthMonitoringViewModel::HealthMonitoringViewModel()";
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &HealthMonitoringViewModel::onCoreServiceEvent);
}

HealthMonitoringViewModel::~HealthMonitoringViewModel()
{
    qDebug() << "HealthMonitoringViewModel::~HealthMonitoringViewModel()";
    // The proxy lets go of its source before the list goes.
    m_deviceListProxy.setSourceModel(nullptr);
}

QString HealthMonitoringViewModel::timeZoneText(int offsetMinutes)
{
    // The sign is handled apart from the digits so that neither division nor remainder turns
    // negative. An offset of -330 gives 330, then 05 and 30, and so "GMT+05:30"; 300 gives
    // "GMT-05:00", and 0 takes the plus sign.
    const int magnitude = std::abs(offsetMinutes);
    return QStringLiteral("GMT%1%2:%3")
        .arg(offsetMinutes > 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

QString HealthMonitoringViewModel::profileText(int codec, int width, int height, int frameRate)
{
    static const char* const names[] = {"Unknown", "H.265", "H.264", "MJPEG", "MPEG4", "VP8", "VP9", "AV1"};
    // The range test guards the array access, as the codec number comes from the device. Code 9
    // with 640x480 at 15 leaves the name empty and gives ", 640x480, 15FPS", while code 0 reads
    // "Unknown". A new name needs the limit of 8 raised with it.
    const QString name = codec >= 0 && codec < 8 ? QString::fromLatin1(names[codec]) : QString();
    // One pass over the pattern: three texts a camera, sixteen cameras a card.
    return QStringLiteral("%1, %2x%3, %4FPS")
        .arg(name, QString::number(width), QString::number(height), QString::number(frameRate));
}

int HealthMonitoringViewModel::diskUsagePercent(int usedSpace, int totalSpace)
{
    // A device that reports no storage (total 0) shows an empty disk rather
    // than the undefined quotient.
    if (totalSpace <= 0)
        return 0;
    // The division is done in float because integer division would give 0 for any partly filled
    // disk: 1 of 3 becomes 33.33 and is cut to 33.
    return static_cast<int>(static_cast<float>(usedSpace) / static_cast<float>(totalSpace) * 100.0f);
}

QString HealthMonitoringViewModel::profile(int codec, int width, int height, int frameRate)
{
    // The order of the four numbers is part of the key: 1920x1080 and 1080x1920 are separate
    // entries.
    const std::array<int, 4> key{codec, width, height, frameRate};
    const auto found = m_profiles.find(key);
    if (found != m_profiles.end())
        return found->second;
    // Devices that report ever new sizes do not grow the store without end.
    if (m_profiles.size() >= 1024)
        m_profiles.clear();
    // The text is returned by value, so strings handed out earlier stay valid when the store is
    // cleared.
    return m_profiles.emplace(key, profileText(codec, width, height, frameRate)).first->second;
}

// Returns -1 without a bridge. updateDevice() treats only 1 as an available update, so a connected
// camera with -1 counts as normal.
int HealthMonitoringViewModel::firmwareState(const std::string& modelName, const std::string& version) const
{
    return m_bridge ? m_bridge->checkLatestVersion(Text(modelName), Text(version)) : -1;
}

void HealthMonitoringViewModel::initialize()
{
    // One reset for the whole rebuild: the views drop every card once and
    // read the new ones once.
    m_deviceList.beginReset();
    m_deviceList.clear();
    // Without a cache the list stays empty, but the reset opened above must still be closed, or
    // the views would be left in the middle of it.
    if (!m_bridge || !m_bridge->DB()) {
        m_deviceList.endReset();
        return;
    }
    // The firmware states compare with the firmware list downloaded last;
    // after a restart it is read from its stored copy, not only once the
    // maintenance page fetched it again.
    if (QDeviceUpdateManager* updates = m_bridge->DeviceUpdateManager(); updates && updates->tableSize() == 0)
        updates->parseUpdateFwInfoFile();
    const QPointer<QCoreServiceDatabase> cache = m_bridge->DB();
    // Held as a local map, so the loop that builds the cards and the loop that sends the requests
    // go over the same devices.
    const std::map<std::string, Device> devices = cache->GetDevices();
    for (const auto& [id, device] : devices) {
        DeviceStatus status;
        // The result is deliberately not needed: a device without a stored status still gets a
        // card, filled from the default-constructed status. refreshDevices() is stricter and skips
        // such a device.
        cache->FindDeviceStatus(id, status);
        updateDevice(device, status);
    }
    // The proxy rebuilds its rows from the list's reset.
    m_deviceList.endReset();
    // The requests go out after the reset is closed, because their replies look up the card by
    // device id and need it to be in the list.
    for (const auto& entry : devices) {
        const QString id = Text(entry.first);
        Request_DeviceGetRecordingPeriodRequest(id);
        Request_DeviceStorageInfoRequest(id);
    }
    emitCountSignals();
}

// Works in three steps: find the card or make one, write the device's fields, then go through the
// channels to update the cameras and count them. The list hears about the card last, when its
// counts are final. The device and its status come from the caller, the channel statuses from the
// cache.
void HealthMonitoringViewModel::updateDevice(const Device& device, const DeviceStatus& status)
{
    const QString uuid = Text(device.deviceID);
    HealthMonitoringDeviceModel* card = m_deviceList.device(uuid);
    // Owns a new card until it is handed to the list, so leaving early frees it. Being non-null
    // also marks the card as new for the steps below.
    std::unique_ptr<HealthMonitoringDeviceModel> made;
    if (!card) {
        made = std::make_unique<HealthMonitoringDeviceModel>();
        made->setUuid(uuid);
        card = made.get();
    }
    bool cardChanged = false;
    using D = HealthMonitoringDeviceModel;
    Assign(card, &D::deviceModelName, &D::setDeviceModelName, Text(device.modelName), cardChanged);
    Assign(card, &D::deviceName, &D::setDeviceName, Text(device.name), cardChanged);
    Assign(card, &D::connected, &D::setConnected, IsConnectedDevice(status.status), cardChanged);
    Assign(card, &D::connectionType, &D::setConnectionType, int(device.connectionInfo.connectionType), cardChanged);
    // Despite the setter's name, the card stores the result of the version check, a number, and
    // not the version text.
    Assign(card, &D::firmwareVersion, &D::setFirmwareVersion, firmwareState(device.modelName, device.firmwareVersion),
           cardChanged);
    Assign(card, &D::ipAddress, &D::setIpAddress, Text(device.connectionInfo.host), cardChanged);
    Assign(card, &D::portNumber, &D::setPortNumber, int(device.connectionInfo.httpPort), cardChanged);
    Assign(card, &D::dualRecordingEnabled, &D::setDualRecordingEnabled, device.capability.supportDualTrackRecording,
           cardChanged);
    Assign(card, &D::timeZone, &D::setTimeZone, timeZoneText(device.utcOffsetMinutes), cardChanged);
    Assign(card, &D::macAddress, &D::setMacAddress, Text(device.macAddress), cardChanged);

    HealthMonitoringCameraListModel* cameras = card->cameraListModel();
    // A new card's cameras reach its views in one reset.
    if (made)
        cameras->beginReset();
    int normal = 0;
    int networkError = 0;
    int firmwareUpdate = 0;
    // Stays null without a bridge; each used channel then takes the fallback status below.
    QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    for (const auto& [channelKey, channel] : device.channels) {
        // A key that is not a decimal number converts to 0, so the camera id relies on numeric
        // channel keys.
        const int channelId = Text(channelKey).toInt(nullptr, 10);
        // A channel no longer in use loses its camera and enters none of the three counts. The
        // removal is also requested for channels that had no camera.
        if (!channel.use) {
            cameras->removeCamera(channelId);
            continue;
        }
        Corvane::Core::ChannelStatus channelStatus;
        // Status 3 is not one of the connected codes, so a channel the cache knows nothing about
        // is shown as disconnected and counted as a network error.
        if (!cache || !cache->FindChannelStatus(device.deviceID, channelKey, channelStatus))
            channelStatus.status = 3;
        HealthMonitoringCameraModel* camera = cameras->camera(channelId);
        std::unique_ptr<HealthMonitoringCameraModel> madeCamera;
        if (!camera) {
            madeCamera = std::make_unique<HealthMonitoringCameraModel>();
            madeCamera->setChannelId(channelId);
            camera = madeCamera.get();
        }
        bool cameraChanged = false;
        using C = HealthMonitoringCameraModel;
        const bool connected = IsConnectedChannel(channelStatus.status);
        const int state = firmwareState(channel.channelModelName, channel.channelFirmwareVersion);
        Assign(camera, &C::modelName, &C::setModelName, Text(channel.channelModelName), cameraChanged);
        Assign(camera, &C::name, &C::setName, Text(channel.name), cameraChanged);
        Assign(camera, &C::status, &C::setStatus, connected, cameraChanged);
        Assign(camera, &C::firmwareVersion, &C::setFirmwareVersion, state, cameraChanged);
        Assign(camera, &C::primaryProfile, &C::setPrimaryProfile,
               profile(channel.highCodec, channel.highWidth, channel.highHeight, channel.highFrameRate),
               cameraChanged);
        Assign(camera, &C::secondaryProfile, &C::setSecondaryProfile,
               profile(channel.lowCodec, channel.lowWidth, channel.lowHeight, channel.lowFrameRate), cameraChanged);
        Assign(camera, &C::recordingProfile, &C::setRecordingProfile,
               profile(channel.thirdCodec, channel.thirdWidth, channel.thirdHeight, channel.thirdFrameRate),
               cameraChanged);
        Assign(camera, &C::ipAddress, &C::setIpAddress, Text(channel.channelIPAddress), cameraChanged);
        // A new camera is added only after its fields are set, so it needs no separate
        // announcement. After release() this function no longer frees it. A camera already in the
        // list is announced only if some field differed.
        if (madeCamera)
            cameras->addCamera(madeCamera.release());
        else if (cameraChanged)
            cameras->updateCamera(channelId);

        // Each used channel falls into exactly one count, and a lost connection outranks an
        // available update. With four used channels, one disconnected with state 1, one connected
        // with state 1 and two connected with state 0, the result is 1 network error, 1 update and
        // 2 normal.
        if (!connected)
            ++networkError;
        else if (state == 1)
            ++firmwareUpdate;
        else
            ++normal;
    }
    if (made)
        cameras->endReset();
    // The counts go through the same flag as the card's own fields, so a camera that drops out
    // announces the card even if nothing else on it changed.
    Assign(card, &D::normalChannelCount, &D::setNormalChannelCount, normal, cardChanged);
    Assign(card, &D::networkErrorChannelCount, &D::setNetworkErrorChannelCount, networkError, cardChanged);
    Assign(card, &D::firmwareUpdateChannelCount, &D::setFirmwareUpdateChannelCount, firmwareUpdate, cardChanged);
    // The card's camera proxy (made only once a view asked for it) follows
    // the list's own row notices; it is not touched here.
    if (made)
        m_deviceList.addDevice(made.release());
    else if (cardChanged)
        m_deviceList.updateDevice(uuid);
}

// Sends the request and returns; the card is filled when the reply comes. A failed reply or one of
// another type leaves the card's present text as it is.
void HealthMonitoringViewModel::Request_DeviceGetRecordingPeriodRequest(const QString& deviceId)
{
    if (!m_bridge)
        return;
    auto request = std::make_shared<Corvane::Device::DeviceGetRecordingPeriodRequest>();
    request->deviceID = deviceId.toStdString();
    // The lambda copies the device id because the caller's string may be gone when the reply
    // arrives.
    m_bridge->RequestToCoreService(
        &Corvane::Device::IDeviceClient::DeviceGetRecordingPeriod, this, request,
        [this, deviceId](const QCoreServiceReplyPtr& reply) {
            const auto response = reply->As<Corvane::Device::DeviceGetRecordingPeriodResponse>();
            if (!reply->isSuccess() || !response)
                return;
            Corvane::QLocaleManager* locale = Corvane::QLocaleManager::getInstance();
            const QString text = locale->getDateTime24h(static_cast<qlonglong>(response->startTime))
                + QStringLiteral(" ~ ") + locale->getDateTime24h(static_cast<qlonglong>(response->endTime));
            // The card is looked up by id instead of through a kept pointer, as it may have been
            // removed or rebuilt while the request was under way.
            m_deviceList.updateRecordingPeriod(deviceId, text);
        });
}

// Follows the same pattern as the recording period request: the id is captured by value, and a
// failed reply keeps the last percentage.
void HealthMonitoringViewModel::Request_DeviceStorageInfoRequest(const QString& deviceId)
{
    if (!m_bridge)
        return;
    auto request = std::make_shared<Corvane::Device::DeviceStorageInfoRequest>();
    request->deviceID = deviceId.toStdString();
    m_bridge->RequestToCoreService(&Corvane::Device::IDeviceClient::DeviceStorageInfo, this, request,
                                   [this, deviceId](const QCoreServiceReplyPtr& reply) {
                                       const auto response = reply->As<Corvane::Device::DeviceStorageInfoResponse>();
                                       if (!reply->isSuccess() || !response)
                                           return;
                                       // isNormal is only logged; the card receives nothing but
                                       // the percentage.
                                       qDebug() << "Request_DeviceStorageInfoRequest" << response->usedSpace
                                                << response->totalSpace << response->isNormal;
                                       const int percent = diskUsagePercent(response->usedSpace, response->totalSpace);
                                       qDebug() << "Request_DeviceStorageInfoRequest" << percent;
                                       m_deviceList.updateDiskUsagePercent(deviceId, percent);
                                   });
}

void HealthMonitoringViewModel::onCoreServiceEvent(QCoreServiceEventPtr event)
{
    // The handlers dereference eventData without a test of their own, so they depend on this
    // check.
    if (!event || !event->eventData)
        return;
    // Selects the handler by type id. Each handler then confirms the actual class with a
    // dynamic_cast and returns if it does not match, so an id paired with another class changes
    // nothing.
    switch (event->eventData->EventTypeId()) {
    case 1:
        Event_DeviceStatus(event);
        break;
    case 2:
        Event_ChannelStatus(event);
        break;
    case 10023:
        Event_SaveChannels(event);
        break;
    case 10012:
        Event_AddDevice(event);
        break;
    case 10013:
        Event_RemoveDevices(event);
        break;
    default:
        break;
    }
}

void HealthMonitoringViewModel::Event_DeviceStatus(const QCoreServiceEventPtr& event)
{
    const auto* e = dynamic_cast<const Corvane::Device::DeviceStatusEvent*>(event->eventData.get());
    if (!e)
        return;
    // The event's own device id comes first; the one inside the status is used only when that is
    // empty.
    const std::string& id = e->deviceID.empty() ? e->deviceStatus.deviceID : e->deviceID;
    qDebug() << "HealthMonitoringViewModel::Event_DeviceStatus deviceUuid " << Text(id);
    Device device;
    // The status is taken from the event but the device from the cache. An id the cache does not
    // know gets no card, while the count signals below are still sent.
    if (m_bridge && m_bridge->DB() && m_bridge->DB()->FindDevice(id, device))
        updateDevice(device, e->deviceStatus);
    emitCountSignals();
}

void HealthMonitoringViewModel::refreshDevices(const QStringList& deviceIds, const char* logLine)
{
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    for (const QString& id : deviceIds) {
        qDebug() << logLine << id;
        Device device;
        DeviceStatus status;
        // Both the device and its status must be in the cache; otherwise the card keeps its
        // present contents.
        if (cache && cache->FindDevice(id.toStdString(), device) && cache->FindDeviceStatus(id.toStdString(), status)) {
            updateDevice(device, status);
            m_deviceList.updateChannelCounts(id);
        }
    }
    // Sent once after the loop, however many devices were refreshed, so the bindings read the
    // totals again only once.
    emit cameraNetworkErrorCountChanged();
    emit cameraFirmwareUpdateCountChanged();
}

void HealthMonitoringViewModel::Event_ChannelStatus(const QCoreServiceEventPtr& event)
{
    const auto* e = dynamic_cast<const Corvane::Device::ChannelStatusEvent*>(event->eventData.get());
    if (!e)
        return;
    QStringList ids;
    for (const auto& entry : e->channelStatus) {
        // Here the entry's own device id comes first and the event's id is the fallback, so one
        // event may cover several devices.
        const QString id = Text(entry.second.deviceID.empty() ? e->deviceID : entry.second.deviceID);
        // updateDevice() goes through all channels of a device, so one call per device is enough:
        // sixteen entries for one recorder lead to one refresh, not sixteen.
        if (!ids.contains(id))
            ids.append(id);
    }
    refreshDevices(ids, "HealthMonitoringViewModel::Event_ChannelStatus() update: ");
}

void HealthMonitoringViewModel::Event_SaveChannels(const QCoreServiceEventPtr& event)
{
    const auto* e = dynamic_cast<const Corvane::Core::SaveChannelsEvent*>(event->eventData.get());
    if (!e)
        return;
    qDebug() << "HealthMonitoringViewModel::Event_SaveChannels()";
    // The saved channels only tell which devices to refresh; the channel data itself is read from
    // the cache's device.
    QStringList ids;
    for (const DeviceChannel& channel : e->channels) {
        const QString id = Text(channel.deviceID);
        if (!ids.contains(id))
            ids.append(id);
    }
    refreshDevices(ids, "HealthMonitoringViewModel::Event_SaveChannels() update: ");
}

void HealthMonitoringViewModel::Event_AddDevice(const QCoreServiceEventPtr& event)
{
    const auto* e = dynamic_cast<const Corvane::Core::AddDeviceEvent*>(event->eventData.get());
    if (!e)
        return;
    // Uses the device and status carried by the event, so the cache need not hold the device yet.
    // An id that already has a card updates that card.
    updateDevice(e->device, e->deviceStatus);
    // Makes the proxy filter and sort again with the new card in place.
    m_deviceListProxy.invalidate();
    const QString id = Text(e->device.deviceID);
    // Asked for after updateDevice() so that the card exists when the replies arrive.
    Request_DeviceGetRecordingPeriodRequest(id);
    Request_DeviceStorageInfoRequest(id);
    emitCountSignals();
}

void HealthMonitoringViewModel::Event_RemoveDevices(const QCoreServiceEventPtr& event)
{
    const auto* e = dynamic_cast<const Corvane::Core::RemoveDevicesEvent*>(event->eventData.get());
    if (!e)
        return;
    // Removes the cards one by one; the counts are announced once, after the last.
    for (const std::string& id : e->deviceIDs)
        m_deviceList.removeDevice(Text(id));
    emitCountSignals();
}

// Sends the signals whether or not a number changed, since the totals are worked out by the list
// when read. The device and disk error counts are left out because their getters return a constant
// 0.
void HealthMonitoringViewModel::emitCountSignals()
{
    emit cameraNetworkErrorCountChanged();
    emit deviceNetworkErrorCountChanged();
    emit cameraFirmwareUpdateCountChanged();
    emit deviceFirmwareUpdateCountChanged();
}
