/*
 * Builds JSON text in memory by passing calls on to a RapidJSON pretty writer, while a stack of
 * open levels guards the end calls. A caller opens a level, alternates Member with a value inside
 * an object, closes the level and then takes the text from GetString. Calls that write return the
 * writer itself, so they can be chained.
 */
#include "Json/JsonWriter.h"

#include "Log.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <vector>

namespace Corvane {

struct JsonWriter::Impl
{
    rapidjson::StringBuffer buffer;
    // Declared after buffer because it is built on a reference to it.
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer{buffer};
    // Open levels ('{' or '['). RapidJSON checks nesting only by assertions,
    // which release builds drop; an unbalanced end is refused here instead.
    std::vector<char> levels;

    // Pops the innermost level only when it is of the wanted kind. After StartArray, EndObject
    // finds '[' on top instead of '{', so it logs, writes nothing and leaves the array open.
    bool Close(char kind)
    {
        if (levels.empty() || levels.back() != kind) {
            CLOG_ERROR(LogTag::None, "JsonWriter: '{}' without a matching open level", kind == '{' ? '}' : ']');
            return false;
        }
        levels.pop_back();
        return true;
    }
};

JsonWriter::JsonWriter() : m_impl(std::make_unique<Impl>()) {}

JsonWriter::~JsonWriter() = default;

JsonWriter& JsonWriter::StartObject()
{
    m_impl->writer.StartObject();
    m_impl->levels.push_back('{');
    return *this;
}

JsonWriter& JsonWriter::Member(const char* name)
{
    // A null name becomes an empty key, since Key needs a real string.
    m_impl->writer.Key(name != nullptr ? name : "");
    return *this;
}

JsonWriter& JsonWriter::EndObject()
{
    if (m_impl->Close('{'))
        m_impl->writer.EndObject();
    return *this;
}

JsonWriter& JsonWriter::StartArray(std::size_t*)
{
    m_impl->writer.StartArray();
    m_impl->levels.push_back('[');
    return *this;
}

JsonWriter& JsonWriter::EndArray()
{
    if (m_impl->Close('['))
        m_impl->writer.EndArray();
    return *this;
}

JsonWriter& JsonWriter::WriteBool(bool value)
{
    m_impl->writer.Bool(value);
    return *this;
}

JsonWriter& JsonWriter::WriteInt64(std::int64_t value)
{
    m_impl->writer.Int64(value);
    return *this;
}

JsonWriter& JsonWriter::WriteUint(unsigned value)
{
    m_impl->writer.Uint(value);
    return *this;
}

JsonWriter& JsonWriter::WriteDouble(double value)
{
    // RapidJSON refuses NaN and infinity (JSON has no form for them) and
    // writes no value.
    m_impl->writer.Double(value);
    return *this;
}

JsonWriter& JsonWriter::WriteString(const std::string& value)
{
    m_impl->writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    return *this;
}

const char* JsonWriter::GetString() const
{
    return m_impl->buffer.GetString();
}

} // namespace Corvane
