// RTSP URLs come from the operator, from devices (hosts, playback paths) and
// from servers (Content-Base, a=control). The first byte picks the default
// port and the stream mode; the rest is split at line breaks into a URL, a
// control value, a Content-Base and a base URL. The URL is read, redacted
// and normalised; the control and aggregate URLs are built from the others
// and read again as the session does before it connects.
#include "RtspSession/RtspRequestText.h"
#include "RtspSession/RtspTypes.h"

#include <spdlog/spdlog.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Corvane::Rtsp;

namespace {

std::vector<std::string> Lines(const std::string& text, std::size_t count)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (out.size() + 1 < count) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break;
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    out.push_back(text.substr(std::min(start, text.size())));
    out.resize(count);
    return out;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

void CheckParse(const std::string& url, uint16_t defaultPort)
{
    ParsedUrl parsed;
    parsed.ip = "stale";
    parsed.path = "/stale";
    if (!ParseRtspUrl(url, defaultPort, parsed))
        return;
    if (parsed.ip.empty())
        std::abort();
    // A bracketed (IPv6) host keeps exactly its one pair of brackets.
    const std::size_t brackets = parsed.ip.find_first_of("[]");
    if (brackets != std::string::npos) {
        if (parsed.ip.front() != '[' || parsed.ip.back() != ']' || parsed.ip.size() < 3
            || parsed.ip.find_first_of("[]", 1) != parsed.ip.size() - 1)
            std::abort();
    } else if (parsed.ip.find_first_of(":/") != std::string::npos) {
        std::abort();
    }
    // The path is empty or a run of "/piece" steps.
    if (!parsed.path.empty() && (parsed.path.front() != '/' || parsed.path.find("//") != std::string::npos))
        std::abort();
}

void CheckRedact(const std::string& url)
{
    const std::string redacted = RedactUrl(url);
    // The scheme is the one of the original: a "://" in what follows the
    // removed credentials is no scheme.
    const std::size_t scheme = url.find("://");
    const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t hostEnd = redacted.find('/', hostStart);
    const std::string authority =
        redacted.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    if (url.find('@') != std::string::npos && authority.find('@') != std::string::npos)
        std::abort();
    if (url.find('@') == std::string::npos && redacted != url)
        std::abort();
    if (redacted.size() > url.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const auto parts = Lines(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), 4);
    const std::string& url = parts[0];
    const std::string& control = parts[1];
    const std::string& contentBase = parts[2];
    const uint16_t defaultPort = DefaultPortFor(selector % 4);
    const int streamMode = (selector >> 2) % 6;

    CheckParse(url, defaultPort);
    CheckRedact(url);

    const std::string base = NormaliseBaseUrl(parts[3]);
    if (!StartsWithNoCase(base, "rtsp://") || NormaliseBaseUrl(base) != base)
        std::abort();
    CheckParse(base, defaultPort);

    const std::string controlUrl = ControlUrl(control, contentBase, base);
    if (control.find(':') != std::string::npos) {
        if (controlUrl != control)
            std::abort();
    } else if (controlUrl.size() < control.size()
               || controlUrl.compare(controlUrl.size() - control.size(), control.size(), control) != 0) {
        std::abort();
    }
    CheckParse(controlUrl, defaultPort);
    CheckRedact(controlUrl);

    const std::string aggregate = AggregateUrl(contentBase, base, streamMode);
    if (aggregate != base && contentBase.compare(0, aggregate.size(), aggregate) != 0)
        std::abort();
    CheckParse(aggregate, defaultPort);
    (void)IsCameraPlaybackUrl(base);
    return 0;
}
