#pragma once

#include <CoreLink/IMediaCoreLink.h>
#include <Interfaces/ICoreService.h>
#include <Interfaces/IDeviceClient.h>

#include <QObject>

#include <memory>
#include <utility>

namespace Corvane::Media {

// Sends a device request through the core link. The device operations are
// declared by the device client's interface; the core forwards them by
// device id, so the link takes them as operations of the core.
template <class Request, class Given>
void SendToDevice(IMediaCoreLink& link,
                  void (Device::IDeviceClient::*operation)(const std::shared_ptr<Request>&, const ResponseHandler&),
                  QObject* receiver, const std::shared_ptr<Given>& request, IMediaCoreLink::Reply reply)
{
    using CoreOperation = void (Core::ICoreService::*)(const std::shared_ptr<Request>&, const ResponseHandler&);
    link.Send(static_cast<CoreOperation>(operation), receiver, request, std::move(reply));
}

} // namespace Corvane::Media
