#include "cgis/CgiUri.h"

#include "cgis/NameValueText.h"

#include <limits>

namespace Corvane::Device {

CgiUri::CgiUri(const char* cgi, const char* submenu, const char* action)
{
    m_uri.reserve(128);
    m_uri += "/vlk-cgi/";
    m_uri += cgi;
    m_uri += ".cgi?msubmenu=";
    m_uri += submenu;
    m_uri += "&action=";
    m_uri += action;
}

int CgiUri::ChannelIndex(const std::string& channelID)
{
    int number = 1;
    tryStoi(channelID, number, 1);
    // INT_MIN cannot go one lower; no device has such a channel anyway.
    return number == std::numeric_limits<int>::min() ? number : number - 1;
}

std::string CgiUri::EncodeQueryComponent(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
            || u == '-' || u == '.' || u == '_' || u == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 0x0f]);
        }
    }
    return out;
}

CgiUri& CgiUri::channel(const std::string& channelID)
{
    return add("Channel", ChannelIndex(channelID));
}

CgiUri& CgiUri::add(const char* key, int value)
{
    return addWord(key, std::to_string(value));
}

CgiUri& CgiUri::addUnsigned(const char* key, unsigned int value)
{
    return addWord(key, std::to_string(value));
}

CgiUri& CgiUri::addBool(const char* key, bool value)
{
    return addWord(key, value ? "True" : "False");
}

CgiUri& CgiUri::addWord(const char* key, const std::string& word)
{
    m_uri += '&';
    m_uri += key;
    m_uri += '=';
    m_uri += word;
    return *this;
}

CgiUri& CgiUri::addText(const char* key, const std::string& text)
{
    return addWord(key, EncodeQueryComponent(text));
}

} // namespace Corvane::Device
