#pragma once

// network.cgi views: the device's interfaces (MAC -> IPv4) for the
// certificate check at connect, and its RTSP port after a change.

#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"

#include <cstdint>
#include <map>
#include <string>

namespace Corvane::Device {

// MAC address as the device writes it -> the interface's first IPv4 address.
using NetworkInterfaceMap = std::map<std::string, std::string>;

class NetworkInterfaceView : public BaseCommand, public IniParser
{
public:
    NetworkInterfaceView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                         bool parseOnHttpError = true, bool postOnParseError = true);
    ~NetworkInterfaceView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;
    const NetworkInterfaceMap& result() const { return m_result; }

private:
    NetworkInterfaceMap m_result;
};

class NetworkRtspView : public BaseCommand, public IniParser
{
public:
    // initialPort is the result when the reply has no "Port" line.
    NetworkRtspView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                    std::uint16_t initialPort = 0, bool parseOnHttpError = false,
                    bool postOnParseError = false);
    ~NetworkRtspView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    // False (the view fails) when "Port" is not a number in 1..65535: a
    // garbled port must not become a port we would dial.
    bool parseIni(const NameValueText& table) override;
    std::uint16_t port() const { return m_port; }

private:
    std::uint16_t m_port = 0;
};

} // namespace Corvane::Device
