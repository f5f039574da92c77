#pragma once

#include <cstdint>

namespace Corvane::Device {

enum class ParserType : int32_t {
    None = 0,
    Ini = 1,
    Json = 2,
    Xml = 3,
    Jpeg = 4,
};

// Second base of a command that reads its reply: the subclass tells which
// kind of stored reply its parse step takes.
class BaseParser
{
public:
    virtual ~BaseParser();

    ParserType parserType = ParserType::None;
};

} // namespace Corvane::Device
