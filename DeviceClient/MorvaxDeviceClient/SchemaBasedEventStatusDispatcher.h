#pragma once

// Dispatcher for event-status streams of JSON documents (devices that take
// "SchemaBased"): each delivery holds one document whose "EventStatus" array
// lists events as {"EventName", "Time", "Source": {...}, "Data": {...}}.

#include "IEventStatusDispatcher.h"

#include <rapidjson/fwd.h>

#include <string>

namespace Corvane::Device {

class SchemaBasedEventStatusDispatcher : public IEventStatusDispatcher
{
public:
    explicit SchemaBasedEventStatusDispatcher(std::string logPrefix);
    ~SchemaBasedEventStatusDispatcher() override;

    void Dispatch(const std::string& part) override;

    // Text of a JSON value as events carry it: strings unquoted, "True" /
    // "False", integers in decimal, other numbers with 6 significant digits.
    static std::string JsonValueToText(const rapidjson::Value& value);

private:
    void DispatchAlarmOutput(const rapidjson::Value& element, const std::string& time);
    void DispatchConfigChange(const rapidjson::Value& element);
    void DispatchSystemEvent(const rapidjson::Value& element, const std::string& name, const std::string& time);
    void DispatchAlarmInput(const rapidjson::Value& element, const std::string& name, const std::string& time);
    void DispatchChannelEvent(const rapidjson::Value& element, const std::string& name, const std::string& time);
    // Shared steps of the device-level alarm events (system events, inputs).
    void DispatchDeviceAlarm(const rapidjson::Value& element, const std::string& name, const std::string& time,
                             const char* channelNotIntMessage);
};

} // namespace Corvane::Device
