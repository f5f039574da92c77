#include "cgis/BaseCommand.h"

#include "Log.h"
#include "cgis/BaseParser.h"
#include "cgis/IniParser.h"
#include "cgis/JpegParser.h"
#include "cgis/JsonParser.h"
#include "cgis/XmlParser.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/tokenizer.hpp>
#include <pugixml.hpp>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <vector>

namespace Corvane::Device {
namespace {

// Reply bodies are never logged whole: a short, printable prefix and the size.
std::string Snippet(const std::string& text, std::size_t keep = 64)
{
    std::string out;
    const std::size_t n = std::min(text.size(), keep);
    out.reserve(n + 24);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out.push_back(c >= 0x20 && c < 0x7f ? char(c) : '.');
    }
    if (text.size() > keep)
        out += "...";
    out += " (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// Pieces of text between any of the separators, empty pieces dropped.
std::vector<std::string> SplitDropEmpty(const std::string& text, const char* separators)
{
    const boost::tokenizer<boost::char_separator<char>> pieces(text, boost::char_separator<char>(separators));
    return {pieces.begin(), pieces.end()};
}

// A name=value reply "NG\r\nError Code: <n>\r\nError Details\r\n<text>\r\n".
// Returns true (and fills the result as a failure) for an error reply.
bool CheckTextErrorReply(const std::string& body, ParseContentResult& result)
{
    if (body.size() < 4 || !(boost::starts_with(body, "NG\n") || boost::starts_with(body, "NG\r\n")))
        return false;

    const std::vector<std::string> lines = SplitDropEmpty(body, "\r\n");
    if (lines.size() == 4) {
        const std::vector<std::string> pieces = SplitDropEmpty(lines[1], ":");
        if (pieces.size() == 2 && boost::trim_copy(pieces[0]) == "Error Code")
            tryStoi(boost::trim_copy(pieces[1]), result.deviceErrorCode, 600);
        if (boost::starts_with(lines[2], "Error Details"))
            result.errorDetails = lines[3];
    }
    result.errorCode = BaseCommand::ErrorCodeFromDeviceCode(result.deviceErrorCode);
    result.isSuccess = false;
    CLOG_WARN(LogTag::None, "NG response : code={},details={}", result.deviceErrorCode,
              Snippet(result.errorDetails, 128));
    return true;
}

// {"Response": "Fail", "Error": {"Code": n, "Details": "..."}}.
bool CheckJsonErrorReply(const rapidjson::Document& document, ParseContentResult& result)
{
    if (!document.IsObject())
        return false;
    const auto response = document.FindMember("Response");
    if (response == document.MemberEnd() || !response->value.IsString()
        || std::strcmp(response->value.GetString(), "Fail") != 0)
        return false;

    const auto error = document.FindMember("Error");
    if (error != document.MemberEnd() && error->value.IsObject()) {
        const auto& object = error->value;
        const auto code = object.FindMember("Code");
        if (code != object.MemberEnd()) {
            if (code->value.IsInt())
                result.deviceErrorCode = code->value.GetInt();
            else if (code->value.IsString()) // some firmware quotes the number
                tryStoi(code->value.GetString(), result.deviceErrorCode, 0);
        }
        const auto details = object.FindMember("Details");
        if (details != object.MemberEnd() && details->value.IsString())
            result.errorDetails.assign(details->value.GetString(), details->value.GetStringLength());
    }
    result.errorCode = BaseCommand::ErrorCodeFromDeviceCode(result.deviceErrorCode);
    result.isSuccess = false;
    CLOG_WARN(LogTag::None, "NG response(Json) : code={}, details={}", result.deviceErrorCode,
              Snippet(result.errorDetails, 128));
    return true;
}

ContentKind KindOf(const std::string& contentType)
{
    if (contentType.find("application/json") != std::string::npos)
        return ContentKind::Json;
    if (contentType.find("text/xml") != std::string::npos)
        return ContentKind::Xml;
    if (contentType.find("application/octet-stream") != std::string::npos)
        return ContentKind::Binary;
    if (contentType.find("image/jpeg") != std::string::npos)
        return ContentKind::Jpeg;
    return ContentKind::Text;
}

// The text up to its first NUL byte, as a C string reader would see it.
std::size_t TextLength(const std::string& body)
{
    const std::size_t nul = body.find('\0');
    return nul == std::string::npos ? body.size() : nul;
}

template <class Parser>
Parser* ParserOf(BaseParser* parser, ParserType type)
{
    if (!parser || parser->parserType != type)
        return nullptr;
    return dynamic_cast<Parser*>(parser);
}

} // namespace

BaseCommand::BaseCommand(BaseParser* parser, std::string logPrefix,
                         std::shared_ptr<ResponseBase> response, bool parseOnHttpError,
                         bool postOnParseError)
    : m_jsonDocument(std::make_unique<rapidjson::Document>()),
      m_xmlDocument(std::make_unique<pugi::xml_document>()),
      m_parser(parser),
      m_logPrefix(std::move(logPrefix)),
      m_response(std::move(response)),
      m_parseOnHttpError(parseOnHttpError),
      m_postOnParseError(postOnParseError)
{
}

BaseCommand::~BaseCommand() = default;

std::string BaseCommand::RequestBody()
{
    return {};
}

std::string BaseCommand::RequestFilePath()
{
    return {};
}

void BaseCommand::CreateResponse() {}

void BaseCommand::SetProgress(bool) {}

ErrorCode BaseCommand::ErrorCodeFromDeviceCode(int deviceErrorCode)
{
    switch (deviceErrorCode) {
    case 702:
        return ErrorCode::SystemMenuUsed;
    case 610:
        return ErrorCode::CannotAccessResource;
    default:
        return ErrorCode::InvalidRequest;
    }
}

namespace {

enum class ByteClass : unsigned char { Encoded, Kept, Structure };

// What the devices' decoder expects of each byte; form bodies of several
// megabytes pass through here, hence the table.
const std::array<ByteClass, 256>& ByteClasses()
{
    static const std::array<ByteClass, 256> table = [] {
        std::array<ByteClass, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[c] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? ByteClass::Kept
                                                                                         : ByteClass::Encoded;
        for (const char* p = "!$,-./:@[\\]_~"; *p != '\0'; ++p)
            t[static_cast<unsigned char>(*p)] = ByteClass::Kept;
        for (const char* p = "&;=?"; *p != '\0'; ++p)
            t[static_cast<unsigned char>(*p)] = ByteClass::Structure;
        return t;
    }();
    return table;
}

// The one percent-encoder of device texts. keepStructure: the characters
// that delimit a query (& ; = ?) pass unchanged, as in a whole target or a
// form body; otherwise they are encoded, as inside one value.
std::string PercentEncode(const std::string& text, bool keepStructure)
{
    static const char hex[] = "0123456789abcdef";
    const auto& classes = ByteClasses();
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        const ByteClass kind = classes[u];
        if (kind == ByteClass::Kept || (kind == ByteClass::Structure && keepStructure)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 0x0f]);
        }
    }
    return out;
}

} // namespace

std::string BaseCommand::EncodeDeviceText(const std::string& text)
{
    return PercentEncode(text, true);
}

std::string BaseCommand::EncodeUriValue(const std::string& value)
{
    return PercentEncode(value, false);
}

std::ostream& BaseCommand::AppendUriParameter(std::ostream& out, const std::string& key,
                                              const std::string& value)
{
    return out << '&' << key << '=' << EncodeUriValue(value);
}

ParseContentResult BaseCommand::ParseContent(const std::string& contentType, const std::string& body)
{
    ParseContentResult result;
    try {
        m_nameValueText.clear();
        m_xmlDocument->reset();
        m_jsonDocument = std::make_unique<rapidjson::Document>(); // a fresh memory pool

        CLOG_DEBUG(m_logPrefix.c_str(), "BaseCommand::ParseContent() content type={}", contentType);
        m_contentType = contentType;
        m_contentKind = KindOf(contentType);
        result.contentKind = m_contentKind;
        ParseByKind(result, body);
    } catch (const std::exception& e) {
        CLOG_ERROR(m_logPrefix.c_str(), "Failed to parse httpContent : e = {} , content = {})",
                   e.what(), Snippet(body));
        result.isSuccess = false;
        result.errorDetails = "Failed to parse httpContent";
        result.errorCode = ErrorCode::InvalidRequest;
    } catch (...) {
        CLOG_ERROR(m_logPrefix.c_str(), "Failed to parse httpContent : e = {} , content = {})",
                   "unknown exception", Snippet(body));
        result.isSuccess = false;
        result.errorDetails = "Failed to parse httpContent";
        result.errorCode = ErrorCode::InvalidRequest;
    }
    return result;
}

void BaseCommand::ParseByKind(ParseContentResult& result, const std::string& body)
{
    switch (m_contentKind) {
    case ContentKind::Json:
        ParseJson(result, body);
        break;
    case ContentKind::Xml:
        ParseXml(result, body);
        break;
    case ContentKind::Binary:
        break;
    case ContentKind::Jpeg:
        if (auto* parser = ParserOf<JpegParser>(m_parser, ParserType::Jpeg)) {
            if (!parser->parseJpeg(body))
                FailParseStep(result);
        } else {
            CLOG_INFO(m_logPrefix.c_str(), "Dosen't have a jpeg parser instance.");
        }
        break;
    case ContentKind::Text:
        ParseText(result, body);
        break;
    }
}

void BaseCommand::ParseJson(ParseContentResult& result, const std::string& body)
{
    // Iterative parsing: a deeply nested reply cannot exhaust the stack.
    m_jsonDocument->Parse<rapidjson::kParseIterativeFlag>(body.data(), TextLength(body));
    if (m_jsonDocument->HasParseError()) {
        CLOG_WARN(m_logPrefix.c_str(), "json parse error.. ErrorOffset={}, ErrorMessage={}",
                  m_jsonDocument->GetErrorOffset(),
                  rapidjson::GetParseError_En(m_jsonDocument->GetParseError()));
        result.isSuccess = false;
        result.errorDetails = "json parse error..";
        result.errorCode = ErrorCode::InvalidRequest;
        return;
    }
    if (CheckJsonErrorReply(*m_jsonDocument, result))
        return;
    if (auto* parser = ParserOf<JsonParser>(m_parser, ParserType::Json)) {
        if (!parser->parseJson(*m_jsonDocument))
            FailParseStep(result);
    }
}

void BaseCommand::ParseXml(ParseContentResult& result, const std::string& body)
{
    const pugi::xml_parse_result loaded = m_xmlDocument->load_buffer(
        body.data(), TextLength(body), pugi::parse_default, pugi::encoding_auto);
    if (!loaded) {
        CLOG_ERROR(m_logPrefix.c_str(), "Can not load xml response result={}", loaded.description());
        result.isSuccess = false;
        result.errorDetails = "Can not load xml response";
        result.errorCode = m_failErrorCode != ErrorCode::Success ? m_failErrorCode
                                                                 : ErrorCode::InvalidRequest;
        return;
    }
    if (auto* parser = ParserOf<XmlParser>(m_parser, ParserType::Xml)) {
        if (!parser->parseXml(*m_xmlDocument))
            FailParseStep(result);
    }
}

void BaseCommand::ParseText(ParseContentResult& result, const std::string& body)
{
    if (CheckTextErrorReply(body, result))
        return;
    auto* parser = ParserOf<IniParser>(m_parser, ParserType::Ini);
    if (!parser)
        return;
    if (parser->readsIniText()) {
        if (!parser->parseIniText(body)) {
            FailParseStep(result);
            CLOG_WARN(m_logPrefix.c_str(), "ini read isSuccess fail={} errorCode={} detail={}", result.isSuccess,
                      result.deviceErrorCode, result.errorDetails);
        }
        return;
    }
    if (!m_nameValueText.parse(body)) {
        CLOG_WARN(m_logPrefix.c_str(), "ini read error..");
        result.isSuccess = false;
        result.errorDetails = "ini read error..";
        result.errorCode = ErrorCode::InvalidRequest;
        return;
    }
    if (!parser->parseIni(m_nameValueText)) {
        FailParseStep(result);
        CLOG_WARN(m_logPrefix.c_str(), "ini read isSuccess fail={} errorCode={} detail={}",
                  result.isSuccess, result.deviceErrorCode, result.errorDetails);
    }
}

void BaseCommand::FailParseStep(ParseContentResult& result) const
{
    result.isSuccess = false;
    result.errorCode = m_failErrorCode != ErrorCode::Success ? m_failErrorCode
                                                             : ErrorCode::InvalidRequest;
}

} // namespace Corvane::Device
