#pragma once

// Small helpers shared by the UserSession handler files.

#include <ErrorCode.h>
#include <ResponseBase.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Core::SessionSupport {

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
