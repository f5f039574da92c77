#pragma once

// Builder of a CGI request target:
//   /vlk-cgi/<cgi>.cgi?msubmenu=<submenu>&action=<action>&Channel=<n>&<key>=<value>...
// Keys are our own constants and are written as they are. Numbers are
// decimal; booleans "True"/"False"; text that comes from a user, a caller
// or a device is percent-encoded as one URI query component (RFC 3986:
// unreserved characters kept, every other byte "%XX"), so "&", "=" or a
// space inside a preset name stay inside that one value.

#include <string>

namespace Corvane::Device {

class CgiUri
{
public:
    CgiUri(const char* cgi, const char* submenu, const char* action);

    // The channel key of a request's channelID (decimal text counted from
    // 1): the number minus 1; an id that does not begin with a decimal
    // integer counts as channel 1.
    static int ChannelIndex(const std::string& channelID);
    // RFC 3986 query component: A-Z a-z 0-9 - . _ ~ kept, other bytes "%XX"
    // (upper-case hex).
    static std::string EncodeQueryComponent(const std::string& text);
    // The URI as it may be logged: the values of query keys that carry a
    // secret (tokens, passwords, keys) replaced by "***".
    static std::string Redacted(const std::string& uri);

    CgiUri& channel(const std::string& channelID);
    CgiUri& add(const char* key, int value);
    CgiUri& addUnsigned(const char* key, unsigned int value);
    CgiUri& addBool(const char* key, bool value);
    // A fixed word of ours (a mode name, "All"): written as it is.
    CgiUri& addWord(const char* key, const std::string& word);
    // Outside text: percent-encoded.
    CgiUri& addText(const char* key, const std::string& text);

    const std::string& str() const { return m_uri; }

private:
    std::string m_uri;
};

} // namespace Corvane::Device
