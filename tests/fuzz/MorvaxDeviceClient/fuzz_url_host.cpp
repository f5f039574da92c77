// A URL the user typed: any text gives a host that is part of the text,
// holds no path, query or fragment character, and keeps IPv6 brackets paired.
#include "remote/UmbrixDDNS.h"

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::string host = Corvane::Device::UrlHost(url);
    if (host.empty())
        return 0;
    if (url.find(host) == std::string::npos)
        std::abort();
    if (host.find_first_of("/?#@") != std::string::npos)
        std::abort();
    if (host.front() == '[' && host.back() != ']')
        std::abort();
    return 0;
}
