#pragma once

#include "cgis/BaseParser.h"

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
};

} // namespace Corvane::Device
