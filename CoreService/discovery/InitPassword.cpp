#include "InitPassword.h"

#include <Log.h>
#include <WeakCallback.h>

#include <boost/asio/post.hpp>

namespace Corvane::Core {

InitPassword::InitPassword(boost::asio::io_context& ioContext)
    : m_ioContext(ioContext)
{
}

void InitPassword::StartInitPassword(const std::shared_ptr<InitDevicePasswordRequest>& request, const ResponseHandler& handler)
{
    boost::asio::post(m_ioContext, weak_callback(shared_from_this(), [request, handler] {
        (void)request; // kept alive until the round is over
        CLOG_WARN(LogTag::Service, "InitPassword::StartInitPassword: not available in this build");
        auto response = std::make_shared<ResponseBase>();
        response->errorCode = ErrorCode::InvalidRequest;
        Reply(handler, response);
    }));
}

} // namespace Corvane::Core
