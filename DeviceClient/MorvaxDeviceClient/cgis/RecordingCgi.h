/*
 * Declares three read-only settings queries and the plain structures they fill. Each class is both
 * the command and the parser of its name/value reply, and keeps the parsed data in its own
 * m_result. Callers read it through result() once the reply has been parsed; before that the
 * containers are empty and the flags false.
 */
#pragma once

// recording.cgi views: recording modes per channel, the storage flags and
// the text/POS sources of a recorder.

#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Corvane::Device {

// Recording settings of one channel. The map key is the index exactly as the device reports it,
// with no shift to numbering from 1.
struct RecordingGeneralEntry {
    std::string normalMode;
    std::string eventMode;
    bool subStreamEnable = false;
};
using RecordingGeneralMap = std::unordered_map<std::int32_t, RecordingGeneralEntry>;

// Flags start as false and change only when the reply is parsed.
struct RecordingStorage {
    bool enable = false;
    bool overWrite = false;
    bool autoDeleteEnable = false;
};

// One text/POS source.
struct PosConf {
    // Taken from the reply's key, not from a value, so it is set even if the source has no
    // recognised fields.
    std::string posID;
    std::string deviceName;
    bool enable = false;
    std::string encodingType;
    std::string channelIDList; // as the device writes it
};

class RecordingGeneralView : public BaseCommand, public IniParser
{
public:
    RecordingGeneralView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                         bool parseOnHttpError = true, bool postOnParseError = true);
    ~RecordingGeneralView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;
    // Returns a reference into the command, so copy the map if it must outlive the command or a
    // further parse.
    const RecordingGeneralMap& result() const { return m_result; }

private:
    RecordingGeneralMap m_result;
};

class RecordingStorageView : public BaseCommand, public IniParser
{
public:
    RecordingStorageView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                         bool parseOnHttpError = true, bool postOnParseError = true);
    ~RecordingStorageView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;
    const RecordingStorage& result() const { return m_result; }

private:
    RecordingStorage m_result;
};

class RecordingTextPosConfView : public BaseCommand, public IniParser
{
public:
    RecordingTextPosConfView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                             bool parseOnHttpError = true, bool postOnParseError = true);
    ~RecordingTextPosConfView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;
    // Ordered by POS identifier text ("10" before "2").
    const std::vector<PosConf>& result() const { return m_result; }

private:
    // Rebuilt as a whole on each parse, which invalidates references to earlier elements.
    std::vector<PosConf> m_result;
};

} // namespace Corvane::Device
