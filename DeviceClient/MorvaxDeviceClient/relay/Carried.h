#pragma once

// A connection a local server carries (or is setting up); closing it ends
// both of its sides. Used on the session's I/O thread only.

namespace Corvane::Device::Relay {

class Carried
{
public:
    virtual ~Carried() = default;
    virtual void close() = 0;
};

} // namespace Corvane::Device::Relay
