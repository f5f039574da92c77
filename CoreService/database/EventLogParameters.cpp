/*
 * Converts two name and value maps to a JSON text and back. Write produces the text through a JSON
 * writer. Read first tries ReadWritten, a strict single pass with the WrittenText cursor, and
 * falls back to ReadAny and the general JSON reader when that returns false. The fallback relies
 * on the strict pass leaving the maps alone on failure, so both start from the same state.
 */
#include "EventLogParameters.h"

#include <Json/JsonReader.h>
#include <Json/JsonWriter.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Corvane::Core::EventLogParameters {

namespace {

void WriteList(JsonWriter& writer, const char* name, const ParameterMap& parameters)
{
    writer.Member(name).StartArray();
    // The map iterates in ascending key order, which fixes the order of the entries in the text.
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
    // `size` starts at 0, so the loop is skipped if the list cannot be opened. The error state is
    // checked again before storing, so an entry cut off halfway does not enter the map.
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

// A cursor over the text Write gives; every step fails on anything else.
class WrittenText
{
public:
    // Keeps the pointer without a copy: the text must be zero-terminated and outlive the cursor.
    explicit WrittenText(const char* text) : m_at(text) {}

    void SkipSpace()
    {
        while (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')
            ++m_at;
    }
    // The character `c` after any white space.
    bool Take(char c)
    {
        SkipSpace();
        // A mismatch consumes only the white space, so a caller can try another character next.
        // WrittenList uses this to test for ']' and ','.
        if (*m_at != c)
            return false;
        ++m_at;
        return true;
    }
    // A quoted text without escapes; control characters are no JSON.
    bool String(std::string& out)
    {
        if (!Take('"'))
            return false;
        const char* start = m_at;
        while (*m_at != '"') {
            // The terminating zero is also below 0x20, so an unclosed text fails here instead of
            // running past its end. The cast matters for UTF-8: a byte such as 0xC3 is negative in
            // a signed char and would be taken for a control character.
            if (*m_at == '\\' || static_cast<unsigned char>(*m_at) < 0x20)
                return false;
            ++m_at;
        }
        out.assign(start, static_cast<std::size_t>(m_at - start));
        ++m_at;
        return true;
    }
    // `"name":` with the exact name.
    bool Key(const char* name)
    {
        std::string key;
        return String(key) && key == name && Take(':');
    }
    bool AtEnd()
    {
        SkipSpace();
        return *m_at == '\0';
    }

private:
    const char* m_at;
};

using Entries = std::vector<std::pair<std::string, std::string>>;

bool WrittenList(WrittenText& text, const char* name, Entries& entries)
{
    if (!text.Key(name) || !text.Take('['))
        return false;
    // An empty list has to be recognised before the loop, which demands at least one entry.
    if (text.Take(']'))
        return true;
    // A comma commits to another entry, so `[{...},]` fails on the missing '{'.
    do {
        std::string key;
        std::string value;
        if (!text.Take('{') || !text.Key("name") || !text.String(key) || !text.Take(',') || !text.Key("value") ||
            !text.String(value) || !text.Take('}'))
            return false;
        entries.emplace_back(std::move(key), std::move(value));
    } while (text.Take(','));
    return text.Take(']');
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
    Read(json.c_str(), sourceParameters, dataParameters);
}

void Read(const char* json, ParameterMap& sourceParameters, ParameterMap& dataParameters)
{
    // A log search reads tens of thousands of rows, nearly all as written.
    if (!ReadWritten(json, sourceParameters, dataParameters))
        ReadAny(json, sourceParameters, dataParameters);
}

bool ReadWritten(const char* json, ParameterMap& sourceParameters, ParameterMap& dataParameters)
{
    WrittenText text(json);
    // Entries are collected here first and reach the maps only after the whole text has matched. A
    // fault in the second list therefore cannot leave entries of the first behind.
    Entries source;
    Entries data;
    if (!text.Take('{') || !WrittenList(text, "sourceParameters", source) || !text.Take(',') ||
        !WrittenList(text, "dataParameters", data) || !text.Take('}') || !text.AtEnd())
        return false;
    // A later entry of the same name wins, as in ReadAny.
    for (auto& [key, value] : source)
        sourceParameters[key] = std::move(value);
    // Names already in the map are overwritten and others stay, since neither map is cleared
    // first.
    for (auto& [key, value] : data)
        dataParameters[key] = std::move(value);
    return true;
}

void ReadAny(const char* json, ParameterMap& sourceParameters, ParameterMap& dataParameters)
{
    JsonReader reader(json);
    reader.StartObject();
    ReadList(reader, "sourceParameters", sourceParameters);
    ReadList(reader, "dataParameters", dataParameters);
    reader.EndObject();
}

} // namespace Corvane::Core::EventLogParameters
