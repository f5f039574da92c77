#pragma once

#include "ErrorCode.h"

#include <functional>
#include <memory>

namespace Corvane {

// Base of every response. Typed responses derive from it and add their
// result fields; the receiver converts the pointer to the type the operation
// is specified to return.
struct ResponseBase {
    virtual ~ResponseBase() = default;

    ErrorCode errorCode = ErrorCode::Success;
    bool isContinue = false; // true when more answers to the same request follow

    bool isSuccess() const { return errorCode == ErrorCode::Success; }
    bool isFailed() const { return errorCode != ErrorCode::Success; }
};

using ResponseHandler = std::function<void(const std::shared_ptr<ResponseBase>&)>;

// Calls the handler when it is set; an empty handler drops the answer.
inline void Reply(const ResponseHandler& handler, const std::shared_ptr<ResponseBase>& response)
{
    if (handler)
        handler(response);
}

} // namespace Corvane
