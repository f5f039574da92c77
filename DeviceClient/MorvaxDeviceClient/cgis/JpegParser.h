#pragma once

#include "cgis/BaseParser.h"

#include <string>

namespace Corvane::Device {

// Parser part of a command whose reply is a JPEG image.
class JpegParser : public BaseParser
{
public:
    JpegParser();
    ~JpegParser() override;

    virtual bool parseJpeg(const std::string& body) = 0;
};

} // namespace Corvane::Device
