/*
 * Builds a device composer from files on disk, with no network involved. ComposerFromFixture
 * creates the composer on a fixed clock and calls FeedView once for each file it knows; FeedView
 * parses that file with the view type given as template argument, and a small lambda passes the
 * parsed result to the matching setter. An absent file is skipped, so a fixture may hold just some
 * of the files. A file that does not parse is reported as a gtest failure, so the helpers belong
 * inside a running test.
 */
#pragma once

// Feeds a device fixture (tests/data/devices/<model>/) through the connect
// views into a DeviceObjectComposer, as the connect sequence does with the
// device's replies.

#include "DeviceObjectComposer.h"
#include "VideoProfileCreation.h"
#include "cgis/AttributesCgi.h"
#include "cgis/EventStatusCgi.h"
#include "cgis/SystemDateCgi.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace CorvaneTest {

// Opens the file to learn whether it can be read; "recorder16" with "system.date.txt" looks for
// devices/recorder16/system.date.txt under the test data.
inline bool HaveDeviceFixture(const std::string& model, const std::string& file)
{
    return std::ifstream(DataPath("devices/" + model + "/" + file)).good();
}

// Parses the fixture file with the view and hands the view to apply; a
// missing file leaves the composer's default, like a view that failed.
template <class View, class Apply>
void FeedView(const std::string& model, const std::string& file, Apply apply, const char* contentType = "text/plain")
{
    if (!HaveDeviceFixture(model, file))
        return;
    // A fresh view and response for every call, so nothing parsed from one file carries over to
    // the next. The view ends with this function, so apply must not keep a reference to it.
    View view("[test] ", std::make_shared<Corvane::ResponseBase>());
    const auto result = view.ParseContent(contentType, ReadFile(DataPath("devices/" + model + "/" + file)));
    // The assertion returns from FeedView alone: the setter is skipped and the test marked as
    // failed, but ComposerFromFixture goes on with the next file.
    ASSERT_TRUE(result.isSuccess) << model << "/" << file << ": " << result.errorDetails;
    apply(view);
}

inline std::shared_ptr<Corvane::Device::DeviceObjectComposer> ComposerFromFixture(const std::string& model,
                                                                                  std::int64_t nowMsec = 1000)
{
    using namespace Corvane::Device;
    // The clock lambda holds nowMsec by value because the composer outlives this call. With the
    // default it reports 1000 every time, which keeps results that depend on the time repeatable.
    auto composer = std::make_shared<DeviceObjectComposer>([nowMsec] { return nowMsec; });
    DeviceObjectComposer& c = *composer;
    FeedView<SystemDeviceInfoView>(model, "system.deviceinfo.txt", [&](auto& v) { c.setDeviceInfo(v.deviceInfo()); });
    // The one XML file of the set, hence the explicit content type in place of the text/plain
    // default.
    FeedView<AttributesParser>(model, "attributes.xml", [&](auto& v) { c.setAttributes(v.attributes()); }, "text/xml");
    FeedView<NetworkInterfaceView>(model, "network.interface.txt", [&](auto& v) { c.setNetworkInterfaces(v.result()); });
    FeedView<SystemDateView>(model, "system.date.txt", [&](auto& v) { c.setSystemDate(v.result()); });
    FeedView<MediaVideoSourceView>(model, "media.videosource.txt", [&](auto& v) { c.setVideoSources(v.result()); });
    FeedView<MediaVideoProfileView>(model, "media.videoprofile.txt", [&](auto& v) { c.setVideoProfiles(v.result()); });
    FeedView<MediaVideoProfilePolicyView>(model, "media.videoprofilepolicy.txt",
                                          [&](auto& v) { c.setVideoProfilePolicies(v.result()); });
    FeedView<RecordingStorageView>(model, "recording.storage.txt", [&](auto& v) { c.setRecordingStorage(v.result()); });
    FeedView<RecordingGeneralView>(model, "recording.general.txt", [&](auto& v) { c.setRecordingGeneral(v.result()); });
    FeedView<IoAlarmOutputView>(model, "io.alarmoutput.txt", [&](auto& v) { c.setAlarmOutputs(v.result()); });
    FeedView<EventSourcesAlarmInputView>(model, "eventsources.alarminput.txt",
                                         [&](auto& v) { c.setAlarmInputs(v.result()); });
    FeedView<EventSourcesNetworkAlarmInputView>(model, "eventsources.networkalarminput.txt",
                                                [&](auto& v) { c.setNetworkAlarmInputs(v.result()); });
    FeedView<MediaAudioOutputView>(model, "media.audiooutput.txt", [&](auto& v) { c.setAudioOutputs(v.result()); });
    FeedView<MediaCameraRegisterView>(model, "media.cameraregister.txt",
                                      [&](auto& v) { c.setCameraRegisters(v.result()); });
    FeedView<MediaCameraUpgradeView>(model, "media.cameraupgrade.txt", [&](auto& v) { c.setCameraUpgrades(v.result()); });
    FeedView<EventStatusSchemaView>(model, "eventstatus.eventstatusschema.txt",
                                    [&](auto& v) { c.setSchemaEventNames(v.result()); });
    FeedView<RecordingTextPosConfView>(model, "recording.posconf.txt", [&](auto& v) { c.setTextPosConfigs(v.result()); });
    return composer;
}

} // namespace CorvaneTest
