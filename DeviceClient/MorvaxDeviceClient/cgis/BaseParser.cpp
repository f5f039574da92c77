#include "cgis/BaseParser.h"

namespace Corvane::Device {

BaseParser::~BaseParser() = default;

} // namespace Corvane::Device
