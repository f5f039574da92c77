#include "cgis/NetworkCgi.h"

#include "Log.h"
#include "cgis/NameValueText.h"

#include <cctype>

namespace Corvane::Device {
namespace {

// The whole text is a decimal number (surrounding blanks were trimmed by the
// reply reader).
bool ReadWholeNumber(const std::string& text, long& number)
{
    if (text.empty() || text.size() > 9)
        return false;
    number = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        number = number * 10 + (c - '0');
    }
    return true;
}

} // namespace

NetworkInterfaceView::NetworkInterfaceView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                                           bool parseOnHttpError, bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError)
{
}
NetworkInterfaceView::~NetworkInterfaceView() = default;

std::string NetworkInterfaceView::RequestUri()
{
    return "/vlk-cgi/network.cgi?msubmenu=interface&action=view";
}

std::shared_ptr<ResponseBase> NetworkInterfaceView::ProcessPost()
{
    return nullptr;
}

bool NetworkInterfaceView::parseIni(const NameValueText& table)
{
    std::string currentMac; // an address before any MAC line is filed under ""
    for (const auto& [key, value] : table.m_valueList) {
        CLOG_DEBUG(m_logPrefix.c_str(), "NetworkInterfaceView first:{} second:{} ", key, value);
        if (key == "MACAddress")
            currentMac = value;
        else if (key == "IPv4Address")
            m_result.emplace(currentMac, value); // the first address of an interface wins
    }
    return true;
}

NetworkRtspView::NetworkRtspView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                                 std::uint16_t initialPort, bool parseOnHttpError,
                                 bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError),
      m_port(initialPort)
{
}
NetworkRtspView::~NetworkRtspView() = default;

std::string NetworkRtspView::RequestUri()
{
    return "/vlk-cgi/network.cgi?msubmenu=rtsp&action=view";
}

std::shared_ptr<ResponseBase> NetworkRtspView::ProcessPost()
{
    return nullptr;
}

bool NetworkRtspView::parseIni(const NameValueText& table)
{
    const auto text = table.getStringOptional("Port");
    if (!text)
        return true;
    long number = 0;
    if (!ReadWholeNumber(*text, number) || number < 1 || number > 65535) {
        CLOG_ERROR(m_logPrefix.c_str(), "Invalid RTSP port in reply, port={}", text->substr(0, 16));
        m_failErrorCode = ErrorCode::InvalidRequest;
        return false;
    }
    m_port = static_cast<std::uint16_t>(number);
    return true;
}

} // namespace Corvane::Device
