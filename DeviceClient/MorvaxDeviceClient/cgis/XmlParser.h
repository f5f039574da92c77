#pragma once

#include "cgis/BaseParser.h"

namespace pugi {
class xml_document;
}

namespace Corvane::Device {

// Parser part of a command whose reply is XML.
class XmlParser : public BaseParser
{
public:
    XmlParser();
    ~XmlParser() override;

    virtual bool parseXml(const pugi::xml_document& document) = 0;
};

} // namespace Corvane::Device
