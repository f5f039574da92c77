#pragma once

#include "ErrorCode.h"

#include <string>

namespace Corvane {

// English display text of a core error code, for logs and for screens that
// have no translated message of their own. Codes without a text of their own
// (reserved, internal or unknown values, negatives included) give
// "Unrecognized error". Stateless; callable from any thread.
std::string ErrorCodeToString(int code);

inline std::string ErrorCodeToString(ErrorCode code)
{
    return ErrorCodeToString(static_cast<int>(code));
}

} // namespace Corvane
