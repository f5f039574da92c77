#pragma once

// Firmware update of the cameras on a recorder's channels, in three phases:
// an upgrade token from the recorder; one image upload per channel, one
// after the other, while the token is renewed every 30 s; then the
// recorder's upgrade status every 5 s until it reports "DONE". The caller
// hears every polled status, and the failure or cancellation of the update.
//
// Invariants (all on the client's strand, so no flag is shared across
// threads):
// - at most one run is current; replies, timer expiries and uploads of an
//   older or ended run are dropped, so nothing of it reaches the caller or
//   starts work;
// - each item is uploaded at most once per run: an item advances to the next
//   only when a reply of its own upload reports 100 % in that very reply;
// - at most one renewal or poll wait is armed at a time;
// - every start is answered: with the poll results, ending in "DONE" or a
//   failed poll, or with the error of the token request, the upload
//   (NetworkError) or the cancellation (FwupdateCanceled). Each of these ends
//   the run, clears the updating flag and, once the event session was
//   closed for the update, starts it again.
//
// Sessions: token and uploads go on the upload session, renewal and status
// polls on the upgrade status session. See docs/ChannelFirmwareUpdate.md.

#include "Requests/DeviceMaintenanceRequests.h"
#include "ResponseBase.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Corvane::Device {

class MediaChannelFirmwareUpdateControl;
class MorvaxDeviceClientImpl;

class DeviceChannelFirmwareUpdater
{
public:
    // Arms the one wait of the update: calls `expired` from any thread once
    // the time has passed, unless cancelled first.
    using TimerArm = std::function<void(std::chrono::milliseconds, std::function<void()> expired)>;
    static constexpr std::chrono::milliseconds RenewalInterval{30000};
    static constexpr std::chrono::milliseconds PollInterval{5000};

    explicit DeviceChannelFirmwareUpdater(MorvaxDeviceClientImpl& client);
    DeviceChannelFirmwareUpdater(const DeviceChannelFirmwareUpdater&) = delete;
    DeviceChannelFirmwareUpdater& operator=(const DeviceChannelFirmwareUpdater&) = delete;

    // A start, or with firmwareStop the cancellation of the running update
    // (answered through the running update's handler; the stop gets no
    // answer of its own).
    void Run(const std::shared_ptr<DeviceChannelFirmwareUpdateRequest>& request, const ResponseHandler& handler);
    void StopChannelUpdateTimer();

    // Test seam: the renewal and poll waits in simulated time.
    void setTimerForTest(TimerArm arm, std::function<void()> cancel);

    bool isUpdating() const { return m_isChannelFwupdating; }
    bool isCanceling() const { return m_isChannelFwUpdateCanceling; }
    bool isTokenRenewal() const { return m_isUpgradeTokenRenewal; }

private:
    struct UpdateRun;
    using RunPtr = std::shared_ptr<UpdateRun>;

    bool isLive(const RunPtr& run) const;
    void GetDeviceUpgradeToken(const RunPtr& run, const std::shared_ptr<ResponseBase>& response);
    void DeviceChannelFirmwareUpdateTask(const RunPtr& run);
    void NextChannelFirmwareUpdate(const RunPtr& run, std::size_t index);
    void ChannelFirmwareUpdateControl(const RunPtr& run, std::size_t index);
    void onUploadReply(const RunPtr& run, const MediaChannelFirmwareUpdateControl& command,
                       const std::shared_ptr<ResponseBase>& response);
    void StartChannelUpdateTimer(const RunPtr& run, std::chrono::milliseconds wait);
    void OnChannelUpdateTimer(const RunPtr& run, std::chrono::milliseconds wait);
    void DeviceRenewUpgradeToken(const RunPtr& run);
    void DeviceChannelUpgradeStatusView(const RunPtr& run);
    // Ends the run: flags cleared, timer stopped, the event session started
    // again when the update had closed it; then the caller gets `response`.
    void finish(const RunPtr& run, const std::shared_ptr<ResponseBase>& response);
    void cancel(const RunPtr& run, std::shared_ptr<ResponseBase> response);
    // Posts work for the run onto the strand, bound weakly to the client.
    void post(const RunPtr& run, std::function<void(DeviceChannelFirmwareUpdater&)> work);

    MorvaxDeviceClientImpl& m_client;
    bool m_isChannelFwupdating = false;
    bool m_isChannelFwUpdateCanceling = false;
    bool m_isUpgradeTokenRenewal = false;
    RunPtr m_current;
    uint64_t m_timerSerial = 0; // of the newest armed wait
    TimerArm m_arm;
    std::function<void()> m_cancel;
};

} // namespace Corvane::Device
