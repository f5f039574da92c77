// Every connect-time view reads a reply the device wrote: any body must give
// a clean result or a clean failure, and the composed model must hold
// together (one channel per slot, one status per channel) whatever the views
// read. The first byte picks the device type and the channel count.
#include "DeviceObjectComposer.h"
#include "VideoProfileCreation.h"
#include "cgis/EventSourcesCgi.h"
#include "cgis/EventStatusCgi.h"
#include "cgis/IoCgi.h"
#include "cgis/MediaCgi.h"
#include "cgis/MediaProfileCgi.h"
#include "cgis/NetworkCgi.h"
#include "cgis/RecordingCgi.h"
#include "cgis/SystemDateCgi.h"

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Corvane;
using namespace Corvane::Device;

namespace {

// Hands back the view it was given, so the caller can read result() in the same expression. A
// clean failure is not an end: the composer then gets whatever result the view holds after it.
template <class View>
View& Parse(View& view, const std::string& body)
{
    const ParseContentResult result = view.ParseContent("text/plain", body);
    if (result.isSuccess != (result.errorCode == ErrorCode::Success))
        std::abort();
    return view;
}

// Each view gets a response of its own, so one reply's outcome cannot show up in another view.
std::shared_ptr<ResponseBase> Response()
{
    return std::make_shared<ResponseBase>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Set once, on the first input, before any view can log a damaged reply.
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    // The selector needs one byte, and size - 1 below would wrap to a huge length for an empty
    // input.
    if (size == 0)
        return 0;
    const std::uint8_t selector = data[0];
    // Every view reads this same body, so one input tries all the parsers, and the composer gets
    // results that need not agree with each other.
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);

    // The callback gives a constant, so the same input leads to the same model on every run.
    DeviceObjectComposer composer([] { return std::int64_t(0); });
    SystemDeviceInfo info;
    info.category = static_cast<DeviceCategory>(selector % 4);
    composer.setDeviceInfo(info);
    Core::DeviceAttributes attributes;
    // The upper six bits give 0 to 19 channels, the lower two the category. Selector 87 gives
    // category 3 and, from 21 % 20, one channel. Zero channels is a case too.
    attributes.maxChannel = (selector >> 2) % 20;
    composer.setAttributes(attributes);

    EventSourcesAlarmInputView alarmInputs("", Response());
    composer.setAlarmInputs(Parse(alarmInputs, body).result());
    EventSourcesNetworkAlarmInputView networkInputs("", Response());
    composer.setNetworkAlarmInputs(Parse(networkInputs, body).result());
    EventStatusSchemaView schema("", Response());
    composer.setSchemaEventNames(Parse(schema, body).result());
    IoAlarmOutputView outputs("", Response());
    composer.setAlarmOutputs(Parse(outputs, body).result());
    MediaAudioOutputView audio("", Response());
    composer.setAudioOutputs(Parse(audio, body).result());
    MediaCameraRegisterView registers("", Response());
    composer.setCameraRegisters(Parse(registers, body).result());
    MediaCameraUpgradeView upgrades("", Response());
    composer.setCameraUpgrades(Parse(upgrades, body).result());
    MediaSessionkeyView sessionKey("", Response());
    Parse(sessionKey, body);
    MediaVideoProfilePolicyView policies("", Response());
    composer.setVideoProfilePolicies(Parse(policies, body).result());
    MediaVideoProfileView profiles("", Response());
    composer.setVideoProfiles(Parse(profiles, body).result());
    MediaVideoSourceView sources("", Response());
    composer.setVideoSources(Parse(sources, body).result());
    NetworkInterfaceView interfaces("", Response());
    composer.setNetworkInterfaces(Parse(interfaces, body).result());
    // 554 is the standard RTSP port, handed in as a starting value.
    NetworkRtspView rtsp("", Response(), 554);
    Parse(rtsp, body);
    RecordingGeneralView general("", Response());
    composer.setRecordingGeneral(Parse(general, body).result());
    RecordingStorageView storage("", Response());
    composer.setRecordingStorage(Parse(storage, body).result());
    RecordingTextPosConfView pos("", Response());
    composer.setTextPosConfigs(Parse(pos, body).result());
    SystemDateView date("", Response());
    // The date reaches the composer only after a successful parse; otherwise the composer is left
    // without one.
    if (date.ParseContent("text/plain", body).isSuccess)
        composer.setSystemDate(date.result());
    MediaVideoCodecInfoView codecs("", Response(), 0);
    Parse(codecs, body);

    // Uses the profiles and codecs parsed above, so those views must still be alive here.
    for (const std::int32_t channel : CreateProfileJob::ChannelsNeedingProfile(profiles.result())) {
        const TargetProfile target = findTargetProfile(profiles.result(), codecs.codecInfo(), channel);
        // A target that may be created is at most 640 on each side: 640 by 480 passes, 800 by 600
        // stops the run. Other targets are not measured, but a request is still built from them.
        if (IsCreatableTarget(target) && (target.width > 640 || target.height > 640))
            std::abort();
        MediaVideoProfileAdd add("", Response(), channel, target);
        (void)add.RequestUri();
    }

    // Comes after all the setters, so the model is composed from everything the views read.
    composer.rebuildDeviceObject("fuzz", {});
    const std::size_t slots = static_cast<std::size_t>(attributes.maxChannel);
    // The count follows the attributes, not the replies: with one channel allowed, a reply that
    // names thirty must still give one channel and one status.
    if (composer.device().channels.size() != slots || composer.deviceStatus().channelStatuses.size() != slots)
        std::abort();
    ConfigUriComposer changes;
    changes.videoSource = sources.result();
    changes.videoProfile = profiles.result();
    (void)composer.rebuildDeviceWithConfigUri(changes);
    // Applying sources and profiles again as a change must neither add nor drop a channel.
    if (composer.device().channels.size() != slots)
        std::abort();
    return 0;
}
