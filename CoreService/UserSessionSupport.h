#pragma once

// Small helpers shared by the UserSession handler files.

#include <ErrorCode.h>
#include <ResponseBase.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Core {
class UserSession;
}

namespace Corvane::Core::SessionSupport {

// Whether the session's user may change the shared resource tree (groups,
// their mappings, web pages, channel settings): administrators only (user
// type 0 or 1), as the viewer offers it. A session without a user is the
// core's own (start-up, before any login) and is not refused here.
bool MayArrangeResources(const UserSession& session);

inline std::shared_ptr<ResponseBase> MakeResponse(ErrorCode errorCode)
{
    auto response = std::make_shared<ResponseBase>();
    response->errorCode = errorCode;
    return response;
}

// The requests carry vectors of ids; the database manager takes lists.
inline std::list<std::string> ToIdList(const std::vector<std::string>& ids)
{
    return {ids.begin(), ids.end()};
}

} // namespace Corvane::Core::SessionSupport
