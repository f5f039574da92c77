#include "Json/JsonReader.h"

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <vector>

namespace Corvane {

namespace {

enum class ItemState : std::uint8_t {
    BeforeStart = 0, // on the stack, object or array not yet started
    Started = 1,     // StartObject / StartArray was called on it
    Closed = 2,      // an array whose elements have all been read
};

struct Item
{
    const rapidjson::Value* value;
    ItemState state;
    rapidjson::SizeType index; // element now on top of an array
};

// Builds the document from the parser's events, converting numbers itself:
// the C library's conversion is exact (every double the writer prints reads
// back bit for bit) and does not depend on the process locale, whereas the
// parser's own fast conversion may be one unit off and its full-precision
// path misbehaves on long runs of zeros.
class DocumentBuilder
{
public:
    explicit DocumentBuilder(rapidjson::Document& document) : m_document(document) {}

    bool Null() { return m_document.Null(); }
    bool Bool(bool b) { return m_document.Bool(b); }
    bool Int(int i) { return m_document.Int(i); }
    bool Uint(unsigned u) { return m_document.Uint(u); }
    bool Int64(std::int64_t i) { return m_document.Int64(i); }
    bool Uint64(std::uint64_t u) { return m_document.Uint64(u); }
    bool Double(double d) { return m_document.Double(d); }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        return m_document.String(text, length, copy);
    }
    bool StartObject() { return m_document.StartObject(); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return m_document.Key(text, length, copy); }
    bool EndObject(rapidjson::SizeType count) { return m_document.EndObject(count); }
    bool StartArray() { return m_document.StartArray(); }
    bool EndArray(rapidjson::SizeType count) { return m_document.EndArray(count); }

    // The parser has checked the number's syntax already.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        const char* end = text + length;
        const bool integer = std::string(text, length).find_first_of(".eE") == std::string::npos;
        if (integer) {
            // Integers keep their integer type as long as 64 bits hold them;
            // larger ones become doubles, as the parser itself would make them.
            if (text[0] == '-') {
                std::int64_t value = 0;
                const auto result = std::from_chars(text, end, value);
                if (result.ec == std::errc() && result.ptr == end)
                    return m_document.Int64(value);
            } else {
                std::uint64_t value = 0;
                const auto result = std::from_chars(text, end, value);
                if (result.ec == std::errc() && result.ptr == end)
                    return m_document.Uint64(value);
            }
        }
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        if (cLocale == locale_t(0))
            return false;
        const std::string copy(text, length);
        const double value = strtod_l(copy.c_str(), nullptr, cLocale);
        // Too large for a double: refused, as the parser refuses it. Too
        // small gives zero or a denormal, which is the nearest value.
        if (std::isinf(value))
            return false;
        return m_document.Double(value);
    }

private:
    rapidjson::Document& m_document;
};

} // namespace

struct JsonReader::Impl
{
    rapidjson::Document document;
    std::vector<Item> stack;
    bool parsed = false;
    bool error = false;

    Item* Top() { return stack.empty() ? nullptr : &stack.back(); }

    // Everything checked before anything changes, so a failed operation
    // leaves the stack as it was.
    bool Fail()
    {
        error = true;
        return false;
    }

    void Next()
    {
        if (stack.empty()) {
            // Nothing left to move past: the root has been consumed.
            error = true;
            return;
        }
        stack.pop_back();
        if (stack.empty() || !stack.back().value->IsArray())
            return;
        Item& array = stack.back();
        if (array.state != ItemState::Started) {
            error = true;
            return;
        }
        if (array.index + 1 < array.value->Size()) {
            ++array.index;
            const rapidjson::Value* element = &(*array.value)[array.index];
            stack.push_back({element, ItemState::BeforeStart, 0});
        } else {
            array.state = ItemState::Closed;
        }
    }

    // One scalar read: a value of the wanted type is taken, null gives the
    // type's empty value, anything else fails the reader.
    template <typename T, typename Accepts, typename Take>
    void Read(T& out, const T& nullValue, Accepts accepts, Take take)
    {
        const rapidjson::Value* value = Scalar();
        if (value == nullptr)
            return;
        if (accepts(*value))
            out = take(*value);
        else if (value->IsNull())
            out = nullValue;
        else {
            Fail();
            return;
        }
        Next();
    }

    // The value on top, ready to be read as a scalar; null when the reader
    // is failed or nothing is left.
    const rapidjson::Value* Scalar()
    {
        if (error)
            return nullptr;
        Item* top = Top();
        if (top == nullptr || top->state != ItemState::BeforeStart) {
            error = true;
            return nullptr;
        }
        return top->value;
    }
};

JsonReader::JsonReader(const char* json) : m_impl(std::make_unique<Impl>())
{
    if (json == nullptr) {
        m_impl->error = true;
        return;
    }
    // Iterative parsing: nesting depth of outside text must not become
    // recursion depth. The grammar accepted is the strict default one.
    bool parsed = false;
    auto generate = [&](rapidjson::Document& document) {
        rapidjson::Reader reader;
        rapidjson::StringStream stream(json);
        DocumentBuilder builder(document);
        parsed = !reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(stream, builder)
                      .IsError();
        return parsed;
    };
    m_impl->document.Populate(generate);
    if (!parsed) {
        m_impl->error = true;
        return;
    }
    m_impl->parsed = true;
    m_impl->stack.push_back({&m_impl->document, ItemState::BeforeStart, 0});
}

JsonReader::~JsonReader() = default;

bool JsonReader::HasError() const
{
    return m_impl->error;
}

JsonReader& JsonReader::StartObject()
{
    if (m_impl->error)
        return *this;
    Item* top = m_impl->Top();
    if (top == nullptr || !top->value->IsObject() || top->state != ItemState::BeforeStart)
        m_impl->Fail();
    else
        top->state = ItemState::Started;
    return *this;
}

JsonReader& JsonReader::Member(const char* name)
{
    if (m_impl->error)
        return *this;
    Item* top = m_impl->Top();
    if (name == nullptr || top == nullptr || !top->value->IsObject() || top->state != ItemState::Started) {
        m_impl->Fail();
        return *this;
    }
    const auto member = top->value->FindMember(name);
    if (member == top->value->MemberEnd()) {
        m_impl->Fail();
        return *this;
    }
    m_impl->stack.push_back({&member->value, ItemState::BeforeStart, 0});
    return *this;
}

JsonReader& JsonReader::EndObject()
{
    if (m_impl->error)
        return *this;
    Item* top = m_impl->Top();
    if (top == nullptr || !top->value->IsObject() || top->state != ItemState::Started)
        m_impl->Fail();
    else
        m_impl->Next();
    return *this;
}

JsonReader& JsonReader::StartArray(std::size_t* size)
{
    if (m_impl->error)
        return *this;
    Item* top = m_impl->Top();
    if (top == nullptr || !top->value->IsArray() || top->state != ItemState::BeforeStart) {
        m_impl->Fail();
        return *this;
    }
    const rapidjson::SizeType count = top->value->Size();
    if (size != nullptr)
        *size = count;
    if (count == 0) {
        top->state = ItemState::Closed;
    } else {
        top->state = ItemState::Started;
        top->index = 0;
        const rapidjson::Value* first = &(*top->value)[0];
        m_impl->stack.push_back({first, ItemState::BeforeStart, 0});
    }
    return *this;
}

JsonReader& JsonReader::EndArray()
{
    if (m_impl->error)
        return *this;
    Item* top = m_impl->Top();
    if (top == nullptr || !top->value->IsArray() || top->state != ItemState::Closed)
        m_impl->Fail();
    else
        m_impl->Next();
    return *this;
}

JsonReader& JsonReader::ReadBool(bool& out)
{
    m_impl->Read(out, false, [](const rapidjson::Value& v) { return v.IsBool(); },
                 [](const rapidjson::Value& v) { return v.GetBool(); });
    return *this;
}

JsonReader& JsonReader::ReadInt(int& out)
{
    m_impl->Read(out, 0, [](const rapidjson::Value& v) { return v.IsInt(); },
                 [](const rapidjson::Value& v) { return v.GetInt(); });
    return *this;
}

JsonReader& JsonReader::ReadUint(unsigned& out)
{
    m_impl->Read(out, 0u, [](const rapidjson::Value& v) { return v.IsUint(); },
                 [](const rapidjson::Value& v) { return v.GetUint(); });
    return *this;
}

JsonReader& JsonReader::ReadInt64(std::int64_t& out)
{
    m_impl->Read(out, std::int64_t{0}, [](const rapidjson::Value& v) { return v.IsInt64(); },
                 [](const rapidjson::Value& v) { return v.GetInt64(); });
    return *this;
}

JsonReader& JsonReader::ReadDouble(double& out)
{
    m_impl->Read(out, 0.0, [](const rapidjson::Value& v) { return v.IsNumber(); },
                 [](const rapidjson::Value& v) { return v.GetDouble(); });
    return *this;
}

JsonReader& JsonReader::ReadString(std::string& out)
{
    // GetString stops at the first zero character, as the stored texts do.
    m_impl->Read(out, std::string(), [](const rapidjson::Value& v) { return v.IsString(); },
                 [](const rapidjson::Value& v) { return std::string(v.GetString()); });
    return *this;
}

JsonReader& JsonReader::Next()
{
    if (!m_impl->error)
        m_impl->Next();
    return *this;
}

bool JsonReader::CheckInvariants() const
{
    const Impl& impl = *m_impl;
    if (!impl.parsed)
        return impl.error && impl.stack.empty();
    if (!impl.stack.empty() && impl.stack.front().value != &impl.document)
        return false;
    for (std::size_t i = 0; i < impl.stack.size(); ++i) {
        const Item& item = impl.stack[i];
        if (item.value == nullptr)
            return false;
        const bool container = item.value->IsObject() || item.value->IsArray();
        if (!container && item.state != ItemState::BeforeStart)
            return false;
        if (item.state == ItemState::Closed && !item.value->IsArray())
            return false;
        const bool last = i + 1 == impl.stack.size();
        if (last) {
            // A started array always has its current element above it.
            if (item.value->IsArray() && item.state == ItemState::Started)
                return false;
            continue;
        }
        // Below the top, every item is a started container holding the next.
        if (item.state != ItemState::Started)
            return false;
        const rapidjson::Value* child = impl.stack[i + 1].value;
        if (item.value->IsArray()) {
            if (item.index >= item.value->Size() || child != &(*item.value)[item.index])
                return false;
        } else {
            bool found = false;
            for (auto m = item.value->MemberBegin(); m != item.value->MemberEnd() && !found; ++m)
                found = &m->value == child;
            if (!found)
                return false;
        }
    }
    return true;
}

} // namespace Corvane
