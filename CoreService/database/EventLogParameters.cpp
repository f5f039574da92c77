#include "EventLogParameters.h"

#include <Json/JsonReader.h>
#include <Json/JsonWriter.h>

#include <cstddef>

namespace Corvane::Core::EventLogParameters {

namespace {

void WriteList(JsonWriter& writer, const char* name, const ParameterMap& parameters)
{
    writer.Member(name).StartArray();
    for (const auto& [key, value] : parameters) {
        writer.StartObject();
        writer.Member("name").WriteString(key);
        writer.Member("value").WriteString(value);
        writer.EndObject();
    }
    writer.EndArray();
}

void ReadList(JsonReader& reader, const char* name, ParameterMap& parameters)
{
    std::size_t size = 0;
    reader.Member(name).StartArray(&size);
    for (std::size_t i = 0; i < size && !reader.HasError(); ++i) {
        std::string key;
        std::string value;
        reader.StartObject();
        reader.Member("name").ReadString(key);
        reader.Member("value").ReadString(value);
        reader.EndObject();
        if (!reader.HasError())
            parameters[key] = value; // a later entry of the same name wins
    }
    reader.EndArray();
}

} // namespace

std::string Write(const ParameterMap& sourceParameters, const ParameterMap& dataParameters)
{
    JsonWriter writer;
    writer.StartObject();
    WriteList(writer, "sourceParameters", sourceParameters);
    WriteList(writer, "dataParameters", dataParameters);
    writer.EndObject();
    return writer.GetString();
}

void Read(const std::string& json, ParameterMap& sourceParameters, ParameterMap& dataParameters)
{
    JsonReader reader(json.c_str());
    reader.StartObject();
    ReadList(reader, "sourceParameters", sourceParameters);
    ReadList(reader, "dataParameters", dataParameters);
    reader.EndObject();
}

} // namespace Corvane::Core::EventLogParameters
