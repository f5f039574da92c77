#pragma once

// The one road of the PTZ, image, auto-tracking and defog commands: the
// entry posts to the client's strand (weakly: a client that is gone does
// nothing and answers nothing), reads there what it needs of the capability
// record, builds one command and hands it to asyncRequest as a GET with a
// 10-second time-out. asyncRequest answers NetworkError without traffic
// while the device is not connected, maps HTTP and device failures, and
// calls the handler exactly once.
//
// Sessions: PTZ movement, presets, swing, group, tour and trace go over the
// PTZ session, which nothing else uses, so a burst of pan/tilt steps never
// waits behind a snapshot or a storage query; area zoom, auto tracking and
// defog go over the general (configuration) session.

#include "MorvaxDeviceClientImpl.h"
#include "WeakCallback.h"
#include "cgis/BaseCommand.h"

#include "Log.h"

#include <boost/asio/post.hpp>

#include <memory>
#include <utility>

namespace Corvane::Device {

enum class PTZCommandSession { Ptz, General };

constexpr unsigned PTZCommandTimeoutSec = 10;

// make(client) -> std::shared_ptr<BaseCommand>, run on the strand. A null
// request is answered InvalidRequest with a fresh Response. traceName, when
// given, is logged at debug level as "<traceName> start" before the command
// is built and "<traceName> end" once it is handed over.
template <class Response, class Request, class Make>
void SendPTZCommand(MorvaxDeviceClientImpl& client, PTZCommandSession which, const std::shared_ptr<Request>& request,
                    const ResponseHandler& handler, Make make, const char* traceName = nullptr)
{
    auto task = [&client, which, request, handler, make = std::move(make), traceName]() {
        if (traceName)
            CLOG_DEBUG(client.logPrefix().c_str(), "{} start", traceName);
        if (!request) {
            CLOG_ERROR(client.logPrefix().c_str(), "PTZ command without a request");
            auto response = std::make_shared<Response>();
            response->errorCode = ErrorCode::InvalidRequest;
            Reply(handler, response);
            return;
        }
        std::shared_ptr<BaseCommand> command = make(client);
        const auto& session = which == PTZCommandSession::Ptz ? client.httpPtzSession() : client.httpConfigSession();
        client.asyncRequest(session, command, handler, nullptr, AsyncRequestType::Get, false, nullptr,
                            PTZCommandTimeoutSec);
        if (traceName)
            CLOG_DEBUG(client.logPrefix().c_str(), "{} end", traceName);
    };
    boost::asio::post(client.strand(), weak_callback(client.shared_from_this(), std::move(task)));
}

} // namespace Corvane::Device
