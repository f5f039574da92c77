/*
 * Builds the line that opens a forwarded relay connection: a compact JSON object naming the
 * device, its login and the wanted port.
 */
#include "RelayLink.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace Corvane::Device::Relay {

std::string RelayLink::connectLine(uint16_t devicePort) const
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartObject();
    writer.Key("op");
    writer.String("connect");
    writer.Key("uid");
    writer.String(uid.c_str(), static_cast<rapidjson::SizeType>(uid.size()));
    writer.Key("authId");
    writer.String(authId.c_str(), static_cast<rapidjson::SizeType>(authId.size()));
    writer.Key("authPw");
    writer.String(authPw.c_str(), static_cast<rapidjson::SizeType>(authPw.size()));
    writer.Key("port");
    writer.Uint(devicePort);
    writer.EndObject();
    // The writer escapes line breaks inside strings, so this newline is the only one and marks the
    // end. The line holds the password and must stay out of logs.
    return std::string(text.GetString(), text.GetSize()) + "\n";
}

} // namespace Corvane::Device::Relay
