#pragma once

#include <Interfaces/BaseDeviceClient.h>
#include <Interfaces/DeviceOperationList.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include <memory>
#include <string>

namespace Corvane::Device {

// The null device client: the core hands every request for a device id it
// does not know to this object, which answers each operation once, later, on
// its own strand, with error code InvalidRequest. The answer is always of the
// type the operation promises (a default record), so a receiver that converts
// it to that type never gets a wrong object. Must be owned by a
// std::shared_ptr; answers still queued when it is destroyed are dropped.
class DummyDevice : public BaseDeviceClient, public std::enable_shared_from_this<DummyDevice>
{
public:
    DummyDevice(boost::asio::io_context& ioContext, std::string deviceUUID, int intValue = 0);
    ~DummyDevice() override;

#define CORVANE_DUMMY_DEVICE_OPERATION(Operation, Request, Answer) \
    void Operation(const std::shared_ptr<Request>& request, const ResponseHandler& handler) override;
    CORVANE_DEVICE_OPERATIONS(CORVANE_DUMMY_DEVICE_OPERATION)
#undef CORVANE_DUMMY_DEVICE_OPERATION

    void Release() override;
    void SetDeviceEventHandler(DeviceEventHandler handler) override;

private:
    void answer(const std::string& requestDeviceID, std::shared_ptr<ResponseBase> response,
                const ResponseHandler& handler);

    boost::asio::strand<boost::asio::io_context::executor_type> m_strand;
};

} // namespace Corvane::Device
