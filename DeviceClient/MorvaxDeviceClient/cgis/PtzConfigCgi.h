#pragma once

// ptzconfig.cgi: the stored presets of a channel (read, add, remove) and
// the views of its stored swings, groups, tours and traces. The preset view
// reads name=value text, the other views JSON; they gather what they read
// and ProcessPost hands it over in the typed response. A reply that parses
// but lacks what a view looks for answers code 0 with empty values.

#include "cgis/BaseCommand.h"
#include "cgis/ChannelControlCommand.h"
#include "cgis/IniParser.h"
#include "cgis/JsonParser.h"

#include <Requests/DevicePtzRequests.h>
#include <RequestBase.h>

#include <map>
#include <string>
#include <vector>

namespace Corvane::Device {

class PTZConfigPresetView : public BaseCommand, public IniParser
{
public:
    // maxPreset: the channel's capacity, handed over in the response.
    PTZConfigPresetView(std::string logPrefix, std::shared_ptr<const DeviceGetPresetRequest> request, int maxPreset);
    ~PTZConfigPresetView() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    // Entries Channel.<c>.Preset.<number>.Name=<name>: keys holding
    // "Channel" with at least five dot-separated parts, the fourth a decimal
    // preset number; the first entry of a number wins.
    bool parseIni(const NameValueText& table) override;

private:
    std::shared_ptr<const DeviceGetPresetRequest> m_request;
    int m_maxPreset;
    std::map<unsigned int, std::string> m_presets;
};

class PTZConfigPresetAdd : public ChannelControlCommand<DeviceAddPresetRequest>
{
public:
    using ChannelControlCommand::ChannelControlCommand;
    std::string RequestUri() override;
};

class PTZConfigPresetRemove : public ChannelControlCommand<DeviceRemovePresetRequest>
{
public:
    using ChannelControlCommand::ChannelControlCommand;
    std::string RequestUri() override;
};

class PTZConfigSwingView : public BaseCommand, public JsonParser
{
public:
    PTZConfigSwingView(std::string logPrefix, std::shared_ptr<const ChannelRequestBase> request);
    ~PTZConfigSwingView() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    // PTZSwing[].SwingSequence[] {Mode, FromPreset, ToPreset}; the last entry
    // of a mode wins.
    bool parseJson(const rapidjson::Document& document) override;

private:
    std::shared_ptr<const ChannelRequestBase> m_request;
    int m_panStart = 0;
    int m_panEnd = 0;
    int m_tiltStart = 0;
    int m_tiltEnd = 0;
    int m_panTiltStart = 0;
    int m_panTiltEnd = 0;
};

class PTZConfigGroupView : public BaseCommand, public JsonParser
{
public:
    PTZConfigGroupView(std::string logPrefix, std::shared_ptr<const ChannelRequestBase> request);
    ~PTZConfigGroupView() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    // PTZGroups[].Groups[] {Group, PresetSequences[] {Preset}}; a later group
    // of the same number replaces the earlier one.
    bool parseJson(const rapidjson::Document& document) override;

private:
    std::shared_ptr<const ChannelRequestBase> m_request;
    std::map<int, std::vector<int>> m_groupPresets;
};

class PTZConfigTourView : public BaseCommand, public JsonParser
{
public:
    PTZConfigTourView(std::string logPrefix, std::shared_ptr<const ChannelRequestBase> request);
    ~PTZConfigTourView() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    // PTZTours[].Tours[].GroupSequences[] {Group}, in reply order.
    bool parseJson(const rapidjson::Document& document) override;

private:
    std::shared_ptr<const ChannelRequestBase> m_request;
    std::vector<int> m_groups;
};

class PTZConfigTraceView : public BaseCommand, public JsonParser
{
public:
    PTZConfigTraceView(std::string logPrefix, std::shared_ptr<const ChannelRequestBase> request);
    ~PTZConfigTraceView() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    // PTZTraces[].Traces[] {Trace}, in reply order.
    bool parseJson(const rapidjson::Document& document) override;

private:
    std::shared_ptr<const ChannelRequestBase> m_request;
    std::vector<int> m_traces;
};

} // namespace Corvane::Device
