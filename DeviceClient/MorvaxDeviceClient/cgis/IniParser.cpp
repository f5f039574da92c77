#include "cgis/IniParser.h"

namespace Corvane::Device {

IniParser::IniParser()
{
    parserType = ParserType::Ini;
}

IniParser::~IniParser() = default;

} // namespace Corvane::Device
