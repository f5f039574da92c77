#pragma once

// Free helpers of the device client's request road: how an HTTP outcome
// becomes an ErrorCode, and where a redirect to HTTPS points.

#include "ErrorCode.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Corvane::Device {

struct HttpResponse;

// How a command is sent; the values are those the operation families use.
enum class AsyncRequestType : int {
    Get = 1,           // GET, whole reply
    Download = 2,      // GET, reply written to the command's file
    EncodedUpload = 3, // POST of a file, form-encoded
    Post = 4,          // POST of the command's text body, form-encoded
    Upload = 5,        // multipart upload of a file, with progress
    GetMultipart = 6,  // GET whose reply may be multipart
    PostDownload = 7,  // POST of a body, reply written to a file
    ConfigRestore = 8, // configuration restore (key and file)
};

// Success when the delivery did not fail; otherwise by status: 301/302
// MovedPermanently, 401/403 AuthenticationFailed, 490/491 AccountBlocked,
// 702 SystemMenuUsed; on a transport failure (status 200) a stream time-out
// is NoResponse and a TLS 1.3 "certificate required" alert is
// MutualAuthenticationError; everything else NetworkError.
ErrorCode HttpResponseToErrorCode(const std::shared_ptr<HttpResponse>& response);

// The port to retry on for a redirect location: the explicit port of an
// "https://host:port/..." location (host names and bracketed IPv6 hosts).
// False for any other scheme, for an https location without an explicit
// port (a redirect the client does not follow: the session's HTTPS port is
// the device's to state, not a guess) and for a port that is not a number
// 1-65535.
bool ParseSSLPortFromUrl(const std::string& location, uint16_t& port);

} // namespace Corvane::Device
