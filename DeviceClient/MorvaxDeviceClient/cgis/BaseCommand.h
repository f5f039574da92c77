#pragma once

// Base of every CGI command object: one request to a device and the parsing
// of its reply. A command derives from BaseCommand and, when it reads its
// reply, from one of IniParser, JsonParser, XmlParser or JpegParser, and
// passes that part as `parser`. The device client calls RequestUri (and
// RequestBody / RequestFilePath for the kinds that send them), then for each
// delivery CreateResponse, SetProgress, ParseContent and ProcessPost.
//
// Request targets: "/vlk-cgi/<cgi>.cgi?msubmenu=<submenu>&action=<action>"
// followed by parameters added with AppendUriParameter, which percent-encodes
// each value exactly once. The session sends the target as built.

#include "ResponseBase.h"
#include "cgis/NameValueText.h"
#include "cgis/ParseContentResult.h"

#include <rapidjson/fwd.h>

#include <memory>
#include <ostream>
#include <string>

namespace pugi {
class xml_document;
}

namespace Corvane::Device {

class BaseParser;

class BaseCommand
{
public:
    BaseCommand(BaseParser* parser, std::string logPrefix, std::shared_ptr<ResponseBase> response,
                bool parseOnHttpError = false, bool postOnParseError = false);
    virtual ~BaseCommand();
    BaseCommand(const BaseCommand&) = delete;
    BaseCommand& operator=(const BaseCommand&) = delete;

    virtual std::string RequestUri() = 0;
    virtual std::string RequestBody();
    virtual std::string RequestFilePath();
    // Called at the start of every delivery; commands answering in several
    // deliveries replace m_response here.
    virtual void CreateResponse();
    virtual void SetProgress(bool hasMore);
    // The response to deliver (as a rule m_response), or null when the
    // command keeps its result in its own fields.
    virtual std::shared_ptr<ResponseBase> ProcessPost() = 0;

    // Parses one reply body by its Content-Type into the stores, recognises
    // the device's error replies and runs the command's parse step.
    ParseContentResult ParseContent(const std::string& contentType, const std::string& body);

    const std::shared_ptr<ResponseBase>& response() const { return m_response; }
    bool parseOnHttpError() const { return m_parseOnHttpError; }
    bool postOnParseError() const { return m_postOnParseError; }
    const std::string& logPrefix() const { return m_logPrefix; }
    ContentKind contentKind() const { return m_contentKind; }
    // The Content-Type of the reply the last ParseContent read.
    const std::string& contentType() const { return m_contentType; }

    // Percent-encoding as the devices read it, and the form in which form
    // bodies are sent: letters, digits and ! $ & , - . / : ; = ? @ [ \ ] _ ~
    // pass unchanged; every other byte becomes "%" and two lower-case hex
    // digits: "<a+b c/>" -> "%3ca%2bb%20c/%3e".
    static std::string EncodeDeviceText(const std::string& text);
    // EncodeDeviceText for one query value, which also encodes the
    // characters that would end the value or start another parameter
    // (& ; = ?): "a&b=c%" -> "a%26b%3dc%25".
    static std::string EncodeUriValue(const std::string& value);
    // Appends "&" key "=" value, the value encoded with EncodeUriValue; the
    // key is one of our own constants and is written as is.
    static std::ostream& AppendUriParameter(std::ostream& out, const std::string& key,
                                            const std::string& value);

    // Device error code of an error reply -> what the caller reports.
    static ErrorCode ErrorCodeFromDeviceCode(int deviceErrorCode);

protected:
    // The stores: what the last ParseContent read (emptied at its start).
    std::unique_ptr<rapidjson::Document> m_jsonDocument;
    NameValueText m_nameValueText;
    std::unique_ptr<pugi::xml_document> m_xmlDocument;
    ContentKind m_contentKind = ContentKind::Text;
    std::string m_contentType;
    BaseParser* m_parser = nullptr; // the command's own parser part, not owned
    std::string m_logPrefix;
    std::shared_ptr<ResponseBase> m_response;
    bool m_parseOnHttpError = false;
    bool m_postOnParseError = false;
    // Set by a parse step before it returns false, to be reported instead of
    // InvalidRequest.
    ErrorCode m_failErrorCode = ErrorCode::Success;

private:
    void ParseByKind(ParseContentResult& result, const std::string& body);
    void ParseJson(ParseContentResult& result, const std::string& body);
    void ParseXml(ParseContentResult& result, const std::string& body);
    void ParseText(ParseContentResult& result, const std::string& body);
    void FailParseStep(ParseContentResult& result) const;
};

} // namespace Corvane::Device
