// The device requests of CoreServiceFrameSource: PTZ, focus and talk for the
// channel of the open stream, sent to the core, and their replies.

#include "MediaSource/CoreServiceFrameSource.h"

#include "CoreLink/IMediaCoreLink.h"
#include "ErrorCodeText.h"
#include "Log.h"
#include "MediaSource/PtzPresetItemModel.h"

#include <Requests/DeviceMediaRequests.h>
#include <Requests/DevicePtzRequests.h>
#include <Responses/DevicePtzResponses.h>

namespace Corvane::Media {

namespace {
constexpr const char* kCoreServiceFrameSourceDeviceTag = "[CSFrameSource] ";

using Core::ICoreService;
using Device::IDeviceClient;

// The device operations are declared by the device client's interface; the
// link takes them as operations of the core, which forwards them.
template <class Request, class Given>
void sendToCore(IMediaCoreLink* link, QObject* receiver,
                void (IDeviceClient::*operation)(const std::shared_ptr<Request>&, const ResponseHandler&),
                const std::shared_ptr<Given>& request, IMediaCoreLink::Reply reply = {})
{
    if (!link)
        return;
    using CoreOperation = void (ICoreService::*)(const std::shared_ptr<Request>&, const ResponseHandler&);
    link->Send(static_cast<CoreOperation>(operation), receiver, request, std::move(reply));
}

int errorOf(const std::shared_ptr<ResponseBase>& response)
{
    return response ? static_cast<int>(response->errorCode) : static_cast<int>(ErrorCode::NoResponse);
}

// The typed answer, or null when the core answered with another type.
template <class Response>
std::shared_ptr<Response> typed(const std::shared_ptr<ResponseBase>& response)
{
    return std::dynamic_pointer_cast<Response>(response);
}
} // namespace

// --- rights and capabilities --------------------------------------------------

bool CoreServiceFrameSource::allowed(const char* operation, Right right, bool capability)
{
    const bool hasRight = right == Right::PtzControl ? m_permission.ptzControl : m_permission.mic;
    if (!hasRight) {
        refuse(operation, static_cast<int>(ErrorCode::PermissionDenied));
        return false;
    }
    if (!capability) {
        refuse(operation, static_cast<int>(ErrorCode::NotSupportDevice));
        return false;
    }
    return true;
}

void CoreServiceFrameSource::refuse(const char* operation, int errorCode)
{
    CLOG_INFO(kCoreServiceFrameSourceDeviceTag, "{}() refused, nothing sent, name={}, deviceID={}, channelID={}, error={}", operation,
              mediaNameUtf8(), m_channel.deviceID, m_channel.channelID, ErrorCodeToString(errorCode));
    emit deviceRequestRefused(QString::fromLatin1(operation), errorCode);
}

// The common reply rule of PTZ and focus: log the failure, tell the player
// when the device's setup menu is in use, keep the stored values.
static bool replyFailed(FrameSourceBase* source, const char* operation, const std::shared_ptr<ResponseBase>& response)
{
    const int error = errorOf(response);
    if (error == 0)
        return false;
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "{}() - response->error:{}", operation, ErrorCodeToString(error));
    if (error == static_cast<int>(ErrorCode::SystemMenuUsed))
        emit source->deviceUsingSetupChanged();
    return true;
}

template <class Request>
static std::shared_ptr<Request> channelRequest(const Core::DeviceChannel& channel)
{
    auto request = std::make_shared<Request>();
    request->deviceID = channel.deviceID;
    request->channelID = channel.channelID;
    return request;
}

// --- PTZ ---------------------------------------------------------------------

void CoreServiceFrameSource::devicePtzContinuous(int pan, int tilt, int zoom)
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzContinuous(), name={}, pan={}, tilt={}, zoom={}", mediaNameUtf8(), pan, tilt, zoom);
    const bool moves = pan != 0 || tilt != 0;
    const bool capable = (!moves || supportPanTilt()) && (zoom == 0 || supportZoom())
        && (supportPanTilt() || supportZoom());
    if (!allowed("devicePtzContinuous", Right::PtzControl, capable))
        return;
    auto request = channelRequest<Device::DevicePTZContinuousRequest>(m_channel);
    request->pan = pan;
    request->tilt = tilt;
    request->zoom = zoom;
    // The moves the wall sends (the USB keyboard's joystick and presets) are
    // the ones a camera whose own set-up menu is open refuses: their replies
    // take the common rule too, so that the operator hears why it does not
    // move.
    sendToCore(m_services.link, this, &IDeviceClient::DevicePTZContinuous, request,
               [this](const std::shared_ptr<ResponseBase>& response) {
                   replyFailed(this, "devicePtzContinuous", response);
               });
}

void CoreServiceFrameSource::devicePtzStop()
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzStop(), name={}", mediaNameUtf8());
    if (!allowed("devicePtzStop", Right::PtzControl, supportPanTilt() || supportZoom()))
        return;
    sendToCore(m_services.link, this, &IDeviceClient::DevicePTZStopControl,
               channelRequest<Device::DevicePTZStopRequest>(m_channel),
               [this](const std::shared_ptr<ResponseBase>& response) { replyFailed(this, "devicePtzStop", response); });
}

void CoreServiceFrameSource::devicePtzPresetGet()
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzPresetGet(), name={}", mediaNameUtf8());
    if (!allowed("devicePtzPresetGet", Right::PtzControl, supportPreset()))
        return;
    sendToCore(m_services.link, this, &IDeviceClient::DeviceGetPreset,
               channelRequest<Device::DeviceGetPresetRequest>(m_channel),
               [this](const std::shared_ptr<ResponseBase>& response) {
                   if (replyFailed(this, "devicePtzPresetGet", response))
                       return;
                   auto presets = typed<Device::DeviceGetPresetResponse>(response);
                   if (!presets)
                       return;
                   QList<PtzPresetItemModel*> items;
                   for (const auto& [number, name] : presets->presets) { // ascending preset number
                       auto* item = new PtzPresetItemModel(this);
                       item->setPresetName(QString::fromStdString(name));
                       item->setPresetNo(static_cast<int>(number));
                       items.append(item);
                   }
                   replacePtzPresets(items);
                   setMaxPtzPresets(presets->maxPreset);
                   emit ptzPresetsChanged();
                   CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzPresetGet() preset list, name={}, max={}, count={}", mediaNameUtf8(),
                              presets->maxPreset, items.size());
               });
}

void CoreServiceFrameSource::devicePtzPresetMove(int presetNumber)
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzPresetMove(), name={} number={}", mediaNameUtf8(), presetNumber);
    if (!allowed("devicePtzPresetMove", Right::PtzControl, supportPreset()))
        return;
    auto request = channelRequest<Device::DeviceMovePresetRequest>(m_channel);
    request->presetNumber = static_cast<unsigned int>(presetNumber);
    sendToCore(m_services.link, this, &IDeviceClient::DeviceMovePreset, request,
               [this](const std::shared_ptr<ResponseBase>& response) {
                   replyFailed(this, "devicePtzPresetMove", response);
               });
}

void CoreServiceFrameSource::devicePtzPresetDelete(int presetNumber)
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzPresetDelete(), name={} number={}", mediaNameUtf8(), presetNumber);
    if (!allowed("devicePtzPresetDelete", Right::PtzControl, supportPreset()))
        return;
    auto request = channelRequest<Device::DeviceRemovePresetRequest>(m_channel);
    request->presetNumber = static_cast<unsigned int>(presetNumber);
    sendToCore(m_services.link, this, &IDeviceClient::DeviceRemovePreset, request,
               [this](const std::shared_ptr<ResponseBase>& response) {
                   if (!replyFailed(this, "devicePtzPresetDelete", response))
                       devicePtzPresetGet();
               });
}

void CoreServiceFrameSource::devicePtzPresetAdd(int presetNumber, QString presetName)
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzPresetAdd(), name={}, number={}, name={}", mediaNameUtf8(), presetNumber,
               presetName.toStdString());
    if (!allowed("devicePtzPresetAdd", Right::PtzControl, supportPreset()))
        return;
    auto request = channelRequest<Device::DeviceAddPresetRequest>(m_channel);
    request->presetNumber = static_cast<unsigned int>(presetNumber);
    request->presetName = presetName.toStdString();
    sendToCore(m_services.link, this, &IDeviceClient::DeviceAddPreset, request,
               [this](const std::shared_ptr<ResponseBase>& response) {
                   if (!replyFailed(this, "devicePtzPresetAdd", response))
                       devicePtzPresetGet();
               });
}

void CoreServiceFrameSource::devicePtzSwingGet()
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzSwingGet() devID={} chID={}", m_channel.deviceID, m_channel.channelID);
    if (!allowed("devicePtzSwingGet", Right::PtzControl, supportSwing()))
        return;
    sendToCore(m_services.link, this, &IDeviceClient::DeviceGetSwing, channelRequest<Device::ChannelRequestBase>(m_channel),
               [this](const std::shared_ptr<ResponseBase>& response) {
                   auto swing = typed<Device::DeviceGetSwingResponse>(response);
                   if (swing)
                       CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzSwingGet() result={} panStart={} panEnd={} pantiltStart={} pantiltEnd={}",
                                  swing->isSuccess(), swing->panStartPreset, swing->panEndPreset,
                                  swing->panTiltStartPreset, swing->panTiltEndPreset);
                   if (replyFailed(this, "devicePtzSwingGet", response) || !swing)
                       return;
                   setSwingPresets(swing->panStartPreset, swing->panEndPreset, swing->tiltStartPreset,
                                   swing->tiltEndPreset, swing->panTiltStartPreset, swing->panTiltEndPreset);
               });
}

void CoreServiceFrameSource::devicePtzSwingMoveStop(int swingActionType)
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzSwingMoveStop() swingActionType={}", swingActionType);
    if (!allowed("devicePtzSwingMoveStop", Right::PtzControl, supportSwing()))
        return;
    auto request = channelRequest<Device::DeviceMoveStopSwingRequest>(m_channel);
    request->swingAction = swingActionType;
    sendToCore(m_services.link, this, &IDeviceClient::DeviceMoveStopSwing, request);
}

void CoreServiceFrameSource::devicePtzGroupGet()
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzGroupGet() devID={} chID={}", m_channel.deviceID, m_channel.channelID);
    if (!allowed("devicePtzGroupGet", Right::PtzControl, supportGroup()))
        return;
    sendToCore(m_services.link, this, &IDeviceClient::DeviceGetGroup, channelRequest<Device::ChannelRequestBase>(m_channel),
               [this](const std::shared_ptr<ResponseBase>& response) {
                   CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzGroupGet() result={}", errorOf(response) == 0);
                   if (replyFailed(this, "devicePtzGroupGet", response))
                       return;
                   auto groups = typed<Device::DeviceGetGroupResponse>(response);
                   if (!groups)
                       return;
                   CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzGroupGet() response->groupPresets.size:{}", groups->groupPresets.size());
                   QMap<int, QList<int>> presets;
                   for (const auto& [group, sequence] : groups->groupPresets) {
                       CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzGroupGet() groupNumber={}", group);
                       QList<int>& list = presets[group]; // an empty group keeps its entry
                       for (int preset : sequence) {
                           CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzGroupGet() presetNumber={}", preset);
                           list.append(preset);
                       }
                   }
                   setGroupPresets(presets);
               });
}

void CoreServiceFrameSource::devicePtzGroupMove(int groupNumber)
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzGroupMove() groupNumber={}", groupNumber);
    if (!allowed("devicePtzGroupMove", Right::PtzControl, supportGroup()))
        return;
    auto request = channelRequest<Device::DeviceMoveGroupRequest>(m_channel);
    request->groupNumber = groupNumber;
    sendToCore(m_services.link, this, &IDeviceClient::DeviceMoveGroup, request);
}

void CoreServiceFrameSource::devicePtzGroupStop(int groupNumber)
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzGroupStop() groupNumber={}", groupNumber);
    if (!allowed("devicePtzGroupStop", Right::PtzControl, supportGroup()))
        return;
    auto request = channelRequest<Device::DeviceStopGroupRequest>(m_channel);
    request->groupNumber = groupNumber;
    sendToCore(m_services.link, this, &IDeviceClient::DeviceStopGroup, request);
}

void CoreServiceFrameSource::devicePtzTourGet()
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzTourGet() devID={} chID={}", m_channel.deviceID, m_channel.channelID);
    if (!allowed("devicePtzTourGet", Right::PtzControl, supportTour()))
        return;
    sendToCore(m_services.link, this, &IDeviceClient::DeviceGetTour, channelRequest<Device::ChannelRequestBase>(m_channel),
               [this](const std::shared_ptr<ResponseBase>& response) {
                   CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzTourGet() result={}", errorOf(response) == 0);
                   if (replyFailed(this, "devicePtzTourGet", response))
                       return;
                   auto tours = typed<Device::DeviceGetTourResponse>(response);
                   if (!tours)
                       return;
                   QList<int> presets;
                   for (int group : tours->tourGroups) {
                       CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzTourGet() groupNumber={}", group);
                       presets.append(group);
                   }
                   setTourPresets(presets);
               });
}

void CoreServiceFrameSource::devicePtzTourMove()
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzTourMove()");
    if (!allowed("devicePtzTourMove", Right::PtzControl, supportTour()))
        return;
    sendToCore(m_services.link, this, &IDeviceClient::DeviceMoveTour, channelRequest<Device::ChannelRequestBase>(m_channel));
}

void CoreServiceFrameSource::devicePtzTourStop()
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzTourStop()");
    if (!allowed("devicePtzTourStop", Right::PtzControl, supportTour()))
        return;
    sendToCore(m_services.link, this, &IDeviceClient::DeviceStopTour, channelRequest<Device::ChannelRequestBase>(m_channel));
}

void CoreServiceFrameSource::devicePtzTraceGet()
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzTraceGet() devID={} chID={}", m_channel.deviceID, m_channel.channelID);
    if (!allowed("devicePtzTraceGet", Right::PtzControl, supportTrace()))
        return;
    sendToCore(m_services.link, this, &IDeviceClient::DeviceGetTrace, channelRequest<Device::ChannelRequestBase>(m_channel),
               [this](const std::shared_ptr<ResponseBase>& response) {
                   CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzTraceGet() result={}", errorOf(response) == 0);
                   if (replyFailed(this, "devicePtzTraceGet", response))
                       return;
                   auto traces = typed<Device::DeviceGetTraceResponse>(response);
                   if (!traces)
                       return;
                   QList<int> presets;
                   for (int trace : traces->traces) {
                       CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtzTraceGet() groupNumber={}", trace);
                       presets.append(trace);
                   }
                   setTracePresets(presets);
               });
}

void CoreServiceFrameSource::devicePtzTraceMove(int traceNumber)
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtztraceMove()");
    if (!allowed("devicePtzTraceMove", Right::PtzControl, supportTrace()))
        return;
    auto request = channelRequest<Device::DeviceMoveTraceRequest>(m_channel);
    request->traceNumber = traceNumber;
    sendToCore(m_services.link, this, &IDeviceClient::DeviceMoveTrace, request);
}

void CoreServiceFrameSource::devicePtzTraceStop(int traceNumber)
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "devicePtztraceStop()");
    if (!allowed("devicePtzTraceStop", Right::PtzControl, supportTrace()))
        return;
    auto request = channelRequest<Device::DeviceStopTraceRequest>(m_channel);
    request->traceNumber = traceNumber;
    sendToCore(m_services.link, this, &IDeviceClient::DeviceStopTrace, request);
}

// --- focus -------------------------------------------------------------------

void CoreServiceFrameSource::deviceFocusContinuous(int command)
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "deviceFocusContinuous(), name={}, command={}", mediaNameUtf8(), command);
    if (!allowed("deviceFocusContinuous", Right::PtzControl, supportFocus()))
        return;
    auto request = channelRequest<Device::DevicePTZFocusRequest>(m_channel);
    request->focusCommand = command == 1 ? 1 : command == 2 ? 2 : 3; // near, far, else stop
    sendToCore(m_services.link, this, &IDeviceClient::DevicePTZFocus, request,
               [this](const std::shared_ptr<ResponseBase>& response) {
                   CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "deviceFocusModeControl() result={}", errorOf(response) == 0);
                   replyFailed(this, "deviceFocusModeControl", response);
               });
}

void CoreServiceFrameSource::deviceFocusModeControl(int focusMode)
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "deviceFocusModeControl(), name={}, focusMode={}", mediaNameUtf8(), focusMode);
    // The view's numbers: 1 reset, 2 auto focus, anything else simple focus.
    const int mode = focusMode == 1 ? 2 : focusMode == 2 ? 3 : 1;
    const bool capable = mode == 2 ? supportResetFocus() : mode == 3 ? supportAutoFocus() : supportSimpleFocus();
    if (!allowed("deviceFocusModeControl", Right::PtzControl, capable))
        return;
    auto request = channelRequest<Device::DeviceImageFocusModeRequest>(m_channel);
    request->focusMode = mode;
    sendToCore(m_services.link, this, &IDeviceClient::DeviceImageFocusMode, request,
               [this](const std::shared_ptr<ResponseBase>& response) {
                   CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "deviceFocusModeControl() result={}", errorOf(response) == 0);
                   replyFailed(this, "deviceFocusModeControl", response);
               });
}

// --- talk --------------------------------------------------------------------

void CoreServiceFrameSource::deviceTalk(bool on)
{
    CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "deviceTalk(), deviceId={} channelID ={} on={}", m_channel.deviceID, m_channel.channelID, on);
    // Switching off is always allowed: talk must be able to end even when
    // the right was withdrawn meanwhile.
    if (on && !allowed("deviceTalk", Right::Mic, supportMic())) {
        emit deviceTalkResult(on, false, kTalkRefused);
        return;
    }
    if (!m_services.link)
        return;
    auto request = channelRequest<Device::DeviceTalkRequest>(m_channel);
    request->talkStart = on;
    const std::string deviceId = m_channel.deviceID;
    const std::string channelId = m_channel.channelID;
    sendToCore(m_services.link, this, &IDeviceClient::DeviceTalk, request,
               [this, on, deviceId, channelId](const std::shared_ptr<ResponseBase>& response) {
                   const int error = errorOf(response);
                   CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "CoreServiceFrameSource deviceTalk, isSuccess={} error={}", error == 0,
                              ErrorCodeToString(error));
                   if (error != 0) {
                       emit deviceTalkResult(on, false, kTalkDeviceRefused);
                       return;
                   }
                   const bool microphone = m_services.talk && m_services.talk->setTalking(deviceId, channelId, on);
                   CLOG_DEBUG(kCoreServiceFrameSourceDeviceTag, "CoreServiceFrameSource::deviceTalk AudioInput={}", microphone);
                   emit deviceTalkResult(on, microphone, microphone ? 0 : kTalkMicrophoneFailed);
               });
}

void CoreServiceFrameSource::sendTalkOff()
{
    // The source is going: no reply can reach it, so the microphone stops
    // sending here and the device is told without waiting for its answer.
    if (m_services.talk)
        m_services.talk->setTalking(m_channel.deviceID, m_channel.channelID, false);
    if (!m_services.link)
        return;
    auto request = channelRequest<Device::DeviceTalkRequest>(m_channel);
    request->talkStart = false;
    sendToCore(m_services.link, nullptr, &IDeviceClient::DeviceTalk, request);
}

} // namespace Corvane::Media
