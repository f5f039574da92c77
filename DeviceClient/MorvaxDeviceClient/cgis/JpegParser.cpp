#include "cgis/JpegParser.h"

namespace Corvane::Device {

JpegParser::JpegParser()
{
    parserType = ParserType::Jpeg;
}

JpegParser::~JpegParser() = default;

} // namespace Corvane::Device
