/*
 * Marks the parser as XML through the base class's parserType.
 */
#include "cgis/XmlParser.h"

namespace Corvane::Device {

XmlParser::XmlParser()
{
    parserType = ParserType::Xml;
}

XmlParser::~XmlParser() = default;

} // namespace Corvane::Device
