#pragma once

// Archive-style writer producing indented JSON (four blanks per level, one
// member or element per line). The counterpart of JsonReader: a record's
// Serialize(writer) writes the same shape its Serialize(reader) reads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Corvane {

class JsonWriter
{
public:
    JsonWriter();
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    JsonWriter& StartObject();
    JsonWriter& Member(const char* name);
    JsonWriter& EndObject();
    // `size` is not used; it keeps the call shape of JsonReader::StartArray.
    JsonWriter& StartArray(std::size_t* size = nullptr);
    JsonWriter& EndArray();

    JsonWriter& WriteBool(bool value);
    JsonWriter& WriteInt64(std::int64_t value);
    JsonWriter& WriteUint(unsigned value);
    // Shortest form that reads back to the same double (160 -> 160.0). A NaN
    // or infinite value writes nothing.
    JsonWriter& WriteDouble(double value);
    // The whole string, zero characters included.
    JsonWriter& WriteString(const std::string& value);

    // The text so far; valid until the writer changes or goes.
    const char* GetString() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Corvane
