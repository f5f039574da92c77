// A directory reply as any peer may send it: the line parser never fails,
// and every name it keeps is lower case and trimmed.
#include "remote/UmbrixDDNS.h"

#include <spdlog/spdlog.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unordered_map>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    std::unordered_map<std::string, std::string> response;
    Corvane::Device::UmbrixDDNS::ParseResponse(stream, response);
    for (const auto& [name, value] : response) {
        for (unsigned char c : name)
            if (std::isupper(c))
                std::abort();
        if (!name.empty() && (std::isspace(static_cast<unsigned char>(name.front()))
                              || std::isspace(static_cast<unsigned char>(name.back()))))
            std::abort();
    }
    return 0;
}
