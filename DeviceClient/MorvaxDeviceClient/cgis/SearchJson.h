#pragma once

// Readers of the JSON replies of the long device searches. A member that is
// missing or of another JSON type counts as absent: the reply is device
// input and is never trusted to have the shape we expect.

#include <rapidjson/document.h>

#include <string>

namespace Corvane::Device::SearchJson {

inline const rapidjson::Value* Member(const rapidjson::Value& object, const char* name)
{
    if (!object.IsObject())
        return nullptr;
    const auto member = object.FindMember(name);
    return member == object.MemberEnd() ? nullptr : &member->value;
}

inline bool Int(const rapidjson::Value& object, const char* name, int& out)
{
    const rapidjson::Value* value = Member(object, name);
    if (!value || !value->IsInt())
        return false;
    out = value->GetInt();
    return true;
}

inline bool String(const rapidjson::Value& object, const char* name, std::string& out)
{
    const rapidjson::Value* value = Member(object, name);
    if (!value || !value->IsString())
        return false;
    out.assign(value->GetString(), value->GetStringLength());
    return true;
}

inline bool Bool(const rapidjson::Value& object, const char* name, bool& out)
{
    const rapidjson::Value* value = Member(object, name);
    if (!value || !value->IsBool())
        return false;
    out = value->GetBool();
    return true;
}

inline const rapidjson::Value* Array(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* value = Member(object, name);
    return value && value->IsArray() ? value : nullptr;
}

} // namespace Corvane::Device::SearchJson
