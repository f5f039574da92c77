#pragma once

// Firmware update of a connected camera or recorder: the image is uploaded
// in one request on the upload session and the device answers with a stream
// of progress parts, each passed to the caller as a
// DeviceFirmwareUpdateResponse (isContinue while more follow). While the
// update runs the client keeps the device quiet: the event session and all
// media sessions are closed and media opens are refused (FwupdateMediaError).
//
// A failed or cancelled update answers once with its code (UpdateFail,
// InCompatibleFile, the transport's code, or FwupdateCanceled) and starts the
// event session again. A successful one stays in the updating state until
// the client disconnects or connects anew: the device restarts with its new
// firmware. An image whose file name could leave the device's folder
// (FirmwareFileName) is refused with InvalidRequest before anything changes.
//
// Strand only. Replies of an upload that a later start has replaced are
// dropped, so the broken old upload cannot end the new update.

#include "Requests/DeviceMaintenanceRequests.h"
#include "ResponseBase.h"

#include <cstdint>
#include <memory>

namespace Corvane::Device {

class MorvaxDeviceClientImpl;

class DeviceFirmwareUpdater
{
public:
    explicit DeviceFirmwareUpdater(MorvaxDeviceClientImpl& client);
    DeviceFirmwareUpdater(const DeviceFirmwareUpdater&) = delete;
    DeviceFirmwareUpdater& operator=(const DeviceFirmwareUpdater&) = delete;

    // A start, or with firmwareStop a cancellation of the running update
    // (which the running update's handler hears of; the stop gets no answer).
    void Run(const std::shared_ptr<DeviceFirmwareUpdateRequest>& request, const ResponseHandler& handler);

    bool isCanceling() const { return m_isFwUpdateCanceling; }

private:
    void onResponse(uint64_t generation, const std::shared_ptr<ResponseBase>& response, const ResponseHandler& handler);

    MorvaxDeviceClientImpl& m_client;
    bool m_isFwUpdateCanceling = false;
    uint64_t m_generation = 0; // of the newest start
};

} // namespace Corvane::Device
