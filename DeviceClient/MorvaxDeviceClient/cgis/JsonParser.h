#pragma once

#include "cgis/BaseParser.h"

#include <rapidjson/fwd.h>

namespace Corvane::Device {

// Parser part of a command whose reply is JSON.
class JsonParser : public BaseParser
{
public:
    JsonParser();
    ~JsonParser() override;

    // Reads the parsed reply into the command's result; false when the reply
    // is not usable. Check members before reading them (HasMember, Is...):
    // the document is device input.
    virtual bool parseJson(const rapidjson::Document& document) = 0;
};

} // namespace Corvane::Device
