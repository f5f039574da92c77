#include "cgis/CgiUri.h"

#include "cgis/NameValueText.h"

#include <algorithm>
#include <cctype>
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

std::string CgiUri::Redacted(const std::string& uri)
{
    const auto query = uri.find('?');
    if (query == std::string::npos)
        return uri;
    std::string out = uri.substr(0, query + 1);
    std::size_t at = query + 1;
    while (at <= uri.size()) {
        std::size_t end = uri.find('&', at);
        if (end == std::string::npos)
            end = uri.size();
        const std::string pair = uri.substr(at, end - at);
        const auto equals = pair.find('=');
        std::string key = pair.substr(0, equals);
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const bool secret = key.find("token") != std::string::npos || key.find("password") != std::string::npos
                            || key.find("passwd") != std::string::npos || key.find("pwd") != std::string::npos
                            || key.find("secret") != std::string::npos || key == "key";
        out += secret && equals != std::string::npos ? pair.substr(0, equals + 1) + "***" : pair;
        if (end == uri.size())
            break;
        out += '&';
        at = end + 1;
    }
    return out;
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
