/*
 * Fails every listed device operation in the same way. The macro below writes one method per
 * operation, each of which creates the answer record of its type and passes it with the request's
 * device id to answer(), which logs the id and posts the reply to the strand. Event handlers are
 * not kept, so no device events come from here.
 */
#include "DummyDevice.h"

#include <Log.h>
#include <WeakCallback.h>

#include <boost/asio/post.hpp>

namespace Corvane::Device {

namespace {

// The partner-DDNS retry sends a bare RequestBase; it names no device.
const std::string& DeviceIdOf(const RequestBase*)
{
    static const std::string none;
    return none;
}

// Requests derived from DeviceRequestBase pick this overload. The cast sends a null one to the
// overload above, whose static string keeps the returned reference valid.
const std::string& DeviceIdOf(const DeviceRequestBase* request)
{
    return request ? request->deviceID : DeviceIdOf(static_cast<const RequestBase*>(nullptr));
}

} // namespace

DummyDevice::DummyDevice(boost::asio::io_context& ioContext, std::string deviceUUID, int intValue)
    : BaseDeviceClient(std::move(deviceUUID), intValue)
    , m_strand(boost::asio::make_strand(ioContext))
{
}

DummyDevice::~DummyDevice() = default;

#define CORVANE_DUMMY_DEVICE_OPERATION(Operation, Request, Answer)                                  \
    void DummyDevice::Operation(const std::shared_ptr<Request>& request, const ResponseHandler& handler) \
    {                                                                                               \
        answer(DeviceIdOf(request.get()), std::make_shared<Answer>(), handler);                     \
    }
CORVANE_DEVICE_OPERATIONS(CORVANE_DUMMY_DEVICE_OPERATION)
#undef CORVANE_DUMMY_DEVICE_OPERATION

void DummyDevice::answer(const std::string& requestDeviceID, std::shared_ptr<ResponseBase> response,
                         const ResponseHandler& handler)
{
    CLOG_WARN(LogTag::Service, "DummyDevice > Invalid deviceUUID=({})", requestDeviceID);
    // Checked after the warning, so a call without a handler still leaves a trace in the log.
    if (!handler)
        return;

    // Always answer after the caller has returned, like a real client does.
    auto self = weak_from_this().lock();
    // Empty when no shared pointer owns the object; the handler is then not called at all.
    if (!self) {
        CLOG_ERROR(LogTag::Service, "DummyDevice is not owned by a shared pointer; answer dropped");
        return;
    }
    boost::asio::post(m_strand, weak_callback(self, [handler, response = std::move(response)]() {
                          response->errorCode = ErrorCode::InvalidRequest;
                          handler(response);
                      }));
}

void DummyDevice::Release()
{
    CLOG_WARN(LogTag::Service, "Release dummy device, deviceUUID={}", deviceUUID);
}

void DummyDevice::SetDeviceEventHandler(DeviceEventHandler)
{
    CLOG_WARN(LogTag::Service, "SetDeviceEventHandler for dummy device, deviceUUID={}", deviceUUID);
}

} // namespace Corvane::Device
