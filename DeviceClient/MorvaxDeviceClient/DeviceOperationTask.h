#pragma once

// How the maintenance operations (snapshots, thumbnails, alarm outputs,
// storage, password expiry, device names, password change, configuration
// backup and restore) reach the client's strand: their entries may be
// called on any thread, and they read the capability record, the
// connection data and the log prefix, which live on the strand.

#include "MorvaxDeviceClientImpl.h"

#include "ErrorCode.h"
#include "ResponseBase.h"

#include <boost/asio/dispatch.hpp>

#include <memory>
#include <utility>

namespace Corvane::Device {

// Runs task(client) on the client's strand (at once when the caller is
// already on it). A client gone by then answers NetworkError with a fresh
// Response, so every request is still answered once.
template <class Response, class Task>
void RunOnClientStrand(MorvaxDeviceClientImpl& client, const ResponseHandler& handler, Task task)
{
    boost::asio::dispatch(client.strand(),
                          [weak = client.weak_from_this(), handler, task = std::move(task)]() mutable {
                              if (auto self = weak.lock()) {
                                  task(*self);
                                  return;
                              }
                              auto response = std::make_shared<Response>();
                              response->errorCode = ErrorCode::NetworkError;
                              Reply(handler, response);
                          });
}

// Answers `code` at once with a fresh Response (on the strand).
template <class Response>
void AnswerNow(const ResponseHandler& handler, ErrorCode code)
{
    auto response = std::make_shared<Response>();
    response->errorCode = code;
    Reply(handler, response);
}

} // namespace Corvane::Device
