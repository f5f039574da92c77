/*
 * Reads three recorder settings pages and converts their name/value text into typed results.
 * RequestUri gives a fixed query, parseIni fills m_result, and callers fetch the data through
 * result(), because ProcessPost returns null in all three commands. The general and storage views
 * update what they already hold, whereas the text/POS view replaces its list on each parse.
 */
#include "cgis/RecordingCgi.h"

#include "cgis/NameValueText.h"
#include "cgis/ViewText.h"

#include <map>

namespace Corvane::Device {

// The IniParser base is not yet constructed when BaseCommand receives this pointer, so that
// constructor may keep it but not call it.
RecordingGeneralView::RecordingGeneralView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                                           bool parseOnHttpError, bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError)
{
}
RecordingGeneralView::~RecordingGeneralView() = default;

std::string RecordingGeneralView::RequestUri()
{
    return "/vlk-cgi/recording.cgi?msubmenu=general&action=view";
}

std::shared_ptr<ResponseBase> RecordingGeneralView::ProcessPost()
{
    // No response object is produced here; the parsed modes are available only from result().
    return nullptr;
}

bool RecordingGeneralView::parseIni(const NameValueText& table)
{
    // A one-channel device answers without indexes: "Channel=N" and the
    // modes as top-level keys.
    if (const auto channel = table.getStringOptional("Channel")) {
        std::int32_t index = 0;
        // Text that gives no usable index adds no entry, yet the parse still counts as successful.
        if (ViewText::ReadIndex(*channel, index)) {
            RecordingGeneralEntry& entry = m_result[index];
            entry.normalMode = table.getString("NormalMode");
            entry.eventMode = table.getString("EventMode");
        }
        return true;
    }
    std::int32_t index = 0;
    std::string field;
    for (const auto& [key, value] : table.m_valueList) {
        if (!ViewText::SplitIndexedKey(key, "Channel", index, field))
            continue;
        // The entry is created before the field is checked, so a channel listed only with unknown
        // fields still appears, holding default values. A key for channel 3 with field EventMode
        // sets m_result[3].eventMode, and the order of the keys does not matter.
        RecordingGeneralEntry& entry = m_result[index];
        if (field == "NormalMode")
            entry.normalMode = value;
        else if (field == "EventMode")
            entry.eventMode = value;
        else if (field == "SubStreamEnable")
            entry.subStreamEnable = ViewText::IsTrue(value);
    }
    return true;
}

RecordingStorageView::RecordingStorageView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                                           bool parseOnHttpError, bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError)
{
}
RecordingStorageView::~RecordingStorageView() = default;

std::string RecordingStorageView::RequestUri()
{
    return "/vlk-cgi/recording.cgi?msubmenu=storage&action=view";
}

std::shared_ptr<ResponseBase> RecordingStorageView::ProcessPost()
{
    return nullptr;
}

bool RecordingStorageView::parseIni(const NameValueText& table)
{
    // Each flag passes its present value as the fallback for a missing key, so a partial reply
    // does not reset the other flags to false.
    m_result.enable = table.getBool("Enable", m_result.enable);
    m_result.overWrite = table.getBool("OverWrite", m_result.overWrite);
    m_result.autoDeleteEnable = table.getBool("AutoDeleteEnable", m_result.autoDeleteEnable);
    return true;
}

RecordingTextPosConfView::RecordingTextPosConfView(std::string logPrefix,
                                                   std::shared_ptr<ResponseBase> response,
                                                   bool parseOnHttpError, bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError)
{
}
RecordingTextPosConfView::~RecordingTextPosConfView() = default;

std::string RecordingTextPosConfView::RequestUri()
{
    return "/vlk-cgi/recording.cgi?msubmenu=posconf&action=view";
}

std::shared_ptr<ResponseBase> RecordingTextPosConfView::ProcessPost()
{
    return nullptr;
}

bool RecordingTextPosConfView::parseIni(const NameValueText& table)
{
    // Keys of one source may be scattered through the table, so they are gathered by identifier
    // first. The map also fixes the order of the final list, whatever the order of m_valueList.
    std::map<std::string, PosConf> byId;
    for (const auto& [key, value] : table.m_valueList) {
        const std::vector<std::string> parts = ViewText::SplitKey(key);
        // The second part of a key is the identifier and the third the field. Shorter keys carry
        // no field and are skipped; parts after the third are ignored.
        if (parts.size() < 3)
            continue;
        PosConf& entry = byId[parts[1]];
        entry.posID = parts[1];
        const std::string& field = parts[2];
        if (field == "DeviceName")
            entry.deviceName = value;
        else if (field == "Enable")
            entry.enable = value == "True"; // exact: the device writes "True"
        else if (field == "EncodingType")
            entry.encodingType = value;
        else if (field == "ChannelIDList")
            entry.channelIDList = value;
    }
    // Clearing first keeps a second parse from listing the same sources twice.
    m_result.clear();
    for (auto& [id, entry] : byId)
        m_result.push_back(std::move(entry));
    return true;
}

} // namespace Corvane::Device
