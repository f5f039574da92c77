// The one check of the rights of the session's user on the core's requests
// (RequestRights.h): every entry point posts its work behind it.

#include "CoreService.h"

#include "UserSession.h"

#include <Log.h>

#include <string>

namespace Corvane::Core {

bool CoreService::admit(const char* operation, const RequestRule& rule, const RequestScope& scope,
                        const ResponseHandler& handler, bool answer)
{
    std::string why;
    const ErrorCode result =
        m_userSession ? m_userSession->Admit(rule, scope, &why)
                      : (rule.caller == RequestCaller::Anyone ? ErrorCode::Success : ErrorCode::PermissionDenied);
    if (result == ErrorCode::Success)
        return true;
    if (why.empty())
        why = "no session";
    CLOG_WARN(LogTag::Service, "{} refused: {} (login id={}, deviceUUID={})", operation, why,
              m_userSession ? m_userSession->GetLoginID() : std::string(), scope.deviceID);
    if (answer)
        Reply(handler, RequestRights::Refusal(operation, result));
    return false;
}

} // namespace Corvane::Core
