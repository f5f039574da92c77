#pragma once

// Archive-style reader over a parsed JSON text. A record's Serialize(reader)
// walks its JSON shape with StartObject / Member / Read... / EndObject and
// StartArray / ... / EndArray. The first operation that finds the text not as
// expected sets a sticky error flag; from then on every operation does
// nothing, so a serialise function always runs to its end and the record
// keeps what was read before the failure.
//
// A JSON null read as a value gives false, 0, 0.0 or the empty text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Corvane {

class JsonReader
{
public:
    // Parses the zero-terminated UTF-8 text strictly (one root value, only
    // white space after it, no comments). A parse error sets the error flag.
    explicit JsonReader(const char* json);
    ~JsonReader();
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    bool HasError() const;

    JsonReader& StartObject();
    JsonReader& Member(const char* name);
    JsonReader& EndObject();
    // Writes the element count to *size (when size is given) on success.
    JsonReader& StartArray(std::size_t* size = nullptr);
    JsonReader& EndArray();

    JsonReader& ReadBool(bool& out);
    JsonReader& ReadInt(int& out);
    JsonReader& ReadUint(unsigned& out);
    JsonReader& ReadInt64(std::int64_t& out);
    JsonReader& ReadDouble(double& out);
    // The text up to its first zero character.
    JsonReader& ReadString(std::string& out);

    // Leaves the value on top and moves to the next array element (or back to
    // the enclosing object, ready for the next Member).
    JsonReader& Next();

    // Holds between any two calls; used by tests and fuzzers.
    bool CheckInvariants() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Corvane
