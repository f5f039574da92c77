/*
 * Maps a finished HTTP exchange to the client's ErrorCode and reads the explicit port from an
 * HTTPS redirect location, in two functions that share no state.
 */
#include "MorvaxDeviceClientUtil.h"

#include "HttpSession.h"
#include "Log.h"

#include <boost/beast/core/error.hpp>

#include <charconv>

namespace Corvane::Device {

ErrorCode HttpResponseToErrorCode(const std::shared_ptr<HttpResponse>& response)
{
    // A null response counts as success too, so a caller that must tell the two apart has to test
    // the pointer itself.
    if (!response || !response->isFailed)
        return ErrorCode::Success;
    CLOG_DEBUG(LogTag::Device, "Corvane::ErrorCode HttpResponseToErrorCode():: {} {} {}", response->statusCode,
               response->errorCode.value(), response->errorCode.message());
    switch (response->statusCode) {
    case 200:
        // A transport failure: the session leaves 200 in place.
        if (response->errorCode == boost::beast::error::timeout)
            return ErrorCode::NoResponse;
        // Either the message text or the session's own test is enough to recognise the alert.
        if (response->errorCode.message() == "tlsv13 alert certificate required"
            || HttpSession::IsCertificateRequiredError(response->errorCode))
            return ErrorCode::MutualAuthenticationError;
        return ErrorCode::NetworkError;
    case 301:
    case 302:
        return ErrorCode::MovedPermanently;
    case 401:
    case 403:
        return ErrorCode::AuthenticationFailed;
    case 490:
    case 491:
        return ErrorCode::AccountBlocked;
    case 702:
        return ErrorCode::SystemMenuUsed;
    default:
        return ErrorCode::NetworkError;
    }
}

bool ParseSSLPortFromUrl(const std::string& location, uint16_t& port)
{
    static const std::string scheme = "https://";
    // The comparison is case-sensitive, and a location shorter than the scheme simply fails it.
    if (location.compare(0, scheme.size(), scheme) != 0)
        return false;
    // A later return of false can leave 443 here, so the return value alone tells whether a port
    // was found.
    port = 443;
    const std::string rest = location.substr(scheme.size());
    // For the rest "cam:8443/index" the authority is "cam:8443" and the port text "8443".
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    std::string text;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos)
            return false;
        if (close + 1 == authority.size())
            return false; // no explicit port: not retried
        if (authority[close + 1] != ':')
            return false;
        // Skips the bracket and the colon: in "[x]:8443" the bracket closes at 2, so the text
        // starts at 4.
        text = authority.substr(close + 2);
    } else {
        const auto colon = authority.find(':');
        if (colon == std::string::npos)
            return false; // no explicit port: not retried
        text = authority.substr(colon + 1);
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects trailing characters as in "8443x", where from_chars stops early
    // without an error. 70000 parses but exceeds 0xFFFF.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 0xFFFF) {
        CLOG_DEBUG(LogTag::Device, "ParseSSLPortFromUrl():: bad lexical cast()");
        return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}

} // namespace Corvane::Device
