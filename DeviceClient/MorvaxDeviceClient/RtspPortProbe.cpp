#include "RtspPortProbe.h"

#include <boost/algorithm/string/case_conv.hpp>

namespace Corvane::Device {

std::string RtspProbeUrl(const std::string& ip, std::uint16_t rtspPort, bool isRecorder, std::int32_t maxChannel)
{
    const char* path = isRecorder ? "/LiveChannel/0/media.qmf"
                       : maxChannel > 1 ? "/H.264/media.qmf"
                                        : "/0/H.264/media.qmf";
    // A bare IPv6 literal would run into the port otherwise.
    const bool bareIpv6 = ip.find(':') != std::string::npos && (ip.empty() || ip.front() != '[');
    const std::string host = bareIpv6 ? "[" + ip + "]" : ip;
    return "rtsp://" + host + ":" + std::to_string(rtspPort) + path;
}

std::int32_t MediaProtocolAfterProbe(bool isSuccess)
{
    return isSuccess ? 0 : 2;
}

bool CertificateMacMatches(const NetworkInterfaceMap& interfaces, const std::string& certificateMac)
{
    const std::string wanted = boost::algorithm::to_upper_copy(certificateMac);
    // No certificate address proves nothing, even against an interface the
    // device listed without one.
    if (wanted.empty())
        return false;
    for (const auto& [mac, address] : interfaces) {
        std::string plain;
        for (const char c : mac)
            if (c != ':')
                plain.push_back(c);
        if (boost::algorithm::to_upper_copy(plain) == wanted)
            return true;
    }
    return false;
}

} // namespace Corvane::Device
