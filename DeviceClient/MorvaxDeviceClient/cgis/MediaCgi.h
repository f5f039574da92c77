/*
 * Pairs plain result structs with command classes that fetch and fill them. Each view is both the
 * command that names the address and the parser that receives the reply table, and it owns what it
 * parsed. Callers construct a view, let the command run, and then read the result through a const
 * accessor; before that the accessor returns an empty container or string. Channel maps are keyed
 * by the number found in the reply keys.
 */
#pragma once

// media.cgi views read at connect and after configuration changes: video
// sources, stream profiles and their roles, audio outputs, the cameras
// registered on recorder channels and their firmware, and the playback
// session key.

#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace Corvane::Device {

// The initial values double as "not reported": fields whose lines are missing from the reply keep
// them.
struct AudioOutputEntry {
    bool enable = false;
    // Unreadable text is also stored as 0 for the three numbers, so 0 does not tell a missing line
    // from a bad one.
    std::int32_t sampleRate = 0;
    std::int32_t bitrate = 0;
    std::int32_t gain = 0;
    std::string mode;
    std::string decodingType;
};
using AudioOutputMap = std::map<std::int32_t, AudioOutputEntry>;

// The false default means a channel counts as lacking bypass support until the reply says
// otherwise.
struct CameraRegisterEntry {
    bool isBypassSupported = false;
    std::string model;
    std::string ipAddress;
};
using CameraRegisterMap = std::map<std::int32_t, CameraRegisterEntry>;

// upgradeable is false both when the device denies an upgrade and when it sent no such line.
struct CameraUpgradeEntry {
    bool upgradeable = false;
    std::string currentVersion;
};
using CameraUpgradeMap = std::map<std::int32_t, CameraUpgradeEntry>;

// Profile numbers of the three stream roles of a recorder channel.
struct VideoProfilePolicy {
    // 0 means the reply had no line for that role; a line with an unreadable number yields 1
    // instead.
    std::int32_t liveProfile = 0;
    std::int32_t recordProfile = 0;
    std::int32_t networkProfile = 0;
};
using VideoProfilePolicyMap = std::map<std::int32_t, VideoProfilePolicy>;

// One stream profile as the device reports it.
struct VideoProfile {
    std::string name;
    std::string encodingType;
    // Width and height are 0 until a resolution is parsed, and -1 for a side whose text was not a
    // number, so test for values above 0 before using them.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t frameRate = 0;
    std::int32_t bitrate = 0;
    std::int32_t compressionLevel = 0;
    std::int32_t govLength = 0;
    std::string profile; // codec profile
    std::string bitrateControlType;
};
// channel index -> profile number -> profile
using VideoProfileMap = std::map<std::int32_t, std::map<std::int32_t, VideoProfile>>;

// Both fields are the device's own text, empty when not reported.
struct VideoSourceEntry {
    std::string state;
    std::string name;
};
using VideoSourceMap = std::unordered_map<std::int32_t, VideoSourceEntry>;

class MediaAudioOutputView : public BaseCommand, public IniParser
{
public:
    // The object passes itself to BaseCommand as the parser. BaseCommand is the first base and is
    // constructed before IniParser, so at that moment the pointer is only an address and must not
    // be called through until construction has finished.
    MediaAudioOutputView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                         bool parseOnHttpError = true, bool postOnParseError = true);
    ~MediaAudioOutputView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;
    // Refers to the map inside the view, so copy it if it must outlive the view. Being const, it
    // has no operator[]; look channels up with find() or at().
    const AudioOutputMap& result() const { return m_result; }

private:
    AudioOutputMap m_result;
};

class MediaCameraRegisterView : public BaseCommand, public IniParser
{
public:
    MediaCameraRegisterView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                            bool parseOnHttpError = true, bool postOnParseError = true);
    ~MediaCameraRegisterView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;
    const CameraRegisterMap& result() const { return m_result; }

private:
    CameraRegisterMap m_result;
};

class MediaCameraUpgradeView : public BaseCommand, public IniParser
{
public:
    MediaCameraUpgradeView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                           bool parseOnHttpError = true, bool postOnParseError = true);
    ~MediaCameraUpgradeView() override;
    // Always asks the device to skip its own upgrade-server check.
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;
    const CameraUpgradeMap& result() const { return m_result; }

private:
    CameraUpgradeMap m_result;
};

class MediaSessionkeyView : public BaseCommand, public IniParser
{
public:
    // Both flags default to false here, whereas the audio and camera views default to true; pass
    // them explicitly if the caller depends on either.
    MediaSessionkeyView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                        bool parseOnHttpError = false, bool postOnParseError = false);
    ~MediaSessionkeyView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    // False on an empty or missing key.
    bool parseIni(const NameValueText& table) override;
    // Empty before a reply has been parsed and also after one without a key, so check it before
    // use.
    const std::string& sessionKey() const { return m_sessionKey; }

private:
    std::string m_sessionKey;
};

class MediaVideoProfilePolicyView : public BaseCommand, public IniParser
{
public:
    // channel: 1-based channel number as text; empty asks for all channels.
    MediaVideoProfilePolicyView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                                std::string channel = {}, bool parseOnHttpError = false,
                                bool postOnParseError = true);
    ~MediaVideoProfilePolicyView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;
    const VideoProfilePolicyMap& result() const { return m_result; }

private:
    // Kept as text because the empty string has a meaning of its own; it is converted to a number
    // only when the address is built.
    std::string m_channel;
    VideoProfilePolicyMap m_result;
};

class MediaVideoProfileView : public BaseCommand, public IniParser
{
public:
    MediaVideoProfileView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                          bool parseOnHttpError = false, bool postOnParseError = true);
    ~MediaVideoProfileView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;
    const VideoProfileMap& result() const { return m_result; }

private:
    // An entry in the outer map always has at least one profile, since both levels are created by
    // the same line.
    VideoProfileMap m_result;
};

class MediaVideoSourceView : public BaseCommand, public IniParser
{
public:
    MediaVideoSourceView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                         bool parseOnHttpError = false, bool postOnParseError = false);
    ~MediaVideoSourceView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;
    const VideoSourceMap& result() const { return m_result; }

private:
    // Unlike the other channel maps this one has no defined iteration order.
    VideoSourceMap m_result;
};

} // namespace Corvane::Device
