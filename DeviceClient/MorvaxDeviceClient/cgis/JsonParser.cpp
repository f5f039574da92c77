#include "cgis/JsonParser.h"

namespace Corvane::Device {

JsonParser::JsonParser()
{
    parserType = ParserType::Json;
}

JsonParser::~JsonParser() = default;

} // namespace Corvane::Device
