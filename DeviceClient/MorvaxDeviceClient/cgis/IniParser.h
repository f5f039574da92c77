#pragma once

#include "cgis/BaseParser.h"

#include <string_view>

namespace Corvane::Device {

class NameValueText;

// Parser part of a command whose reply is name=value text.
class IniParser : public BaseParser
{
public:
    IniParser();
    ~IniParser() override;

    // Reads the reply table into the command's result; false when the reply
    // is not usable (the command may set its fail code first).
    virtual bool parseIni(const NameValueText& table) = 0;

    // A reply of thousands of lines (a timeline page) is read straight from
    // its text with NameValueLines rather than through the table, which
    // copies every key and value twice. A parser that does so answers true
    // here; parseIniText then reads the text with the meaning of parseIni.
    virtual bool readsIniText() const { return false; }
    virtual bool parseIniText(std::string_view text)
    {
        (void)text;
        return false;
    }
};

} // namespace Corvane::Device
