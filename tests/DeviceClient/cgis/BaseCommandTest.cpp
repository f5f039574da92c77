#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"
#include "cgis/JpegParser.h"
#include "cgis/JsonParser.h"
#include "cgis/XmlParser.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <rapidjson/document.h>

#include <QByteArray>

#include <stdexcept>

using namespace Corvane;
using namespace Corvane::Device;

namespace {

enum class Step { True, False, SetFail6, Throw };

// One command that can present any of the four parser parts (or none), so a
// single table covers every Content-Type x parser pairing.
class TestCommand : public BaseCommand, public IniParser, public JsonParser, public XmlParser, public JpegParser
{
public:
    TestCommand(ParserType type, Step step)
        : BaseCommand(PartOf(this, type), "[test] ", std::make_shared<ResponseBase>()), m_step(step)
    {
    }

    std::string RequestUri() override { return "/vlk-cgi/system.cgi?msubmenu=deviceinfo&action=view"; }
    std::shared_ptr<ResponseBase> ProcessPost() override { return m_response; }

    bool parseIni(const NameValueText& table) override
    {
        seen = "ini:" + std::to_string(table.m_valueList.size()) + ":" + table.getString("A");
        return Run();
    }
    bool parseJson(const rapidjson::Document& document) override
    {
        seen = std::string("json:") + (document.IsObject() ? "object" : "other");
        return Run();
    }
    bool parseXml(const pugi::xml_document& document) override
    {
        seen = std::string("xml:") + document.document_element().name();
        return Run();
    }
    bool parseJpeg(const std::string& body) override
    {
        seen = "jpeg:" + std::to_string(body.size());
        return Run();
    }

    std::string seen; // which parse step ran and what it was given

private:
    static BaseParser* PartOf(TestCommand* self, ParserType type)
    {
        switch (type) {
        case ParserType::Ini: return static_cast<IniParser*>(self);
        case ParserType::Json: return static_cast<JsonParser*>(self);
        case ParserType::Xml: return static_cast<XmlParser*>(self);
        case ParserType::Jpeg: return static_cast<JpegParser*>(self);
        default: return nullptr;
        }
    }

    bool Run()
    {
        switch (m_step) {
        case Step::True: return true;
        case Step::False: return false;
        case Step::SetFail6: m_failErrorCode = ErrorCode::NotSupportDevice; return false;
        case Step::Throw: throw std::runtime_error("boom");
        }
        return false;
    }

    Step m_step;
};

constexpr auto None = ParserType::None;
constexpr auto Ini = ParserType::Ini;
constexpr auto Json = ParserType::Json;
constexpr auto Xml = ParserType::Xml;
constexpr auto Jpeg = ParserType::Jpeg;

} // namespace

TEST(BaseCommandTest, ParseContentTable)
{
    const std::string ng = "NG\r\nError Code: %\r\nError Details\r\nMenu in use\r\n";
    auto NG = [&ng](const std::string& code) {
        std::string s = ng;
        return s.replace(s.find('%'), 1, code);
    };
    const std::string deepJson = std::string(100000, '[') + std::string(100000, ']');

    struct Case {
        const char* name;
        std::string contentType;
        std::string body;
        ParserType parser;
        Step step;
        bool success;
        int deviceCode;
        ErrorCode code;
        std::string details;
        ContentKind kind;
        std::string seen;
    } cases[] = {
        {"json with charset", "application/json; charset=utf-8", R"({"a":1})", Json, Step::True, true, 0, ErrorCode::Success, "", ContentKind::Json, "json:object"},
        {"capital json is text", "APPLICATION/JSON", "A=1", Ini, Step::True, true, 0, ErrorCode::Success, "", ContentKind::Text, "ini:1:1"},
        {"NG 702", "text/plain", NG("702"), Ini, Step::True, false, 702, ErrorCode::SystemMenuUsed, "Menu in use", ContentKind::Text, ""},
        {"NG 610", "text/plain", NG("610"), Ini, Step::True, false, 610, ErrorCode::CannotAccessResource, "Menu in use", ContentKind::Text, ""},
        {"NG 600", "", NG("600"), None, Step::True, false, 600, ErrorCode::InvalidRequest, "Menu in use", ContentKind::Text, ""},
        {"NG code not a number", "", NG("x"), None, Step::True, false, 600, ErrorCode::InvalidRequest, "Menu in use", ContentKind::Text, ""},
        {"NG alone", "", "NG\r\n", Ini, Step::True, false, 0, ErrorCode::InvalidRequest, "", ContentKind::Text, ""},
        {"NG LF lines", "", "NG\nError Code: 702\nError Details\nbusy", Ini, Step::True, false, 702, ErrorCode::SystemMenuUsed, "busy", ContentKind::Text, ""},
        {"NG two colons", "", "NG\r\nError Code: 7: 02\r\nError Details\r\nd\r\n", Ini, Step::True, false, 0, ErrorCode::InvalidRequest, "d", ContentKind::Text, ""},
        {"NG adjacent colons", "", "NG\r\nError Code:: 702\r\nError Details\r\nd\r\n", Ini, Step::True, false, 702, ErrorCode::SystemMenuUsed, "d", ContentKind::Text, ""},
        {"NG five lines", "", "NG\r\nError Code: 702\r\nError Details\r\nd\r\nmore\r\n", Ini, Step::True, false, 0, ErrorCode::InvalidRequest, "", ContentKind::Text, ""},
        {"NGX is text", "", "NGX\nA=2", Ini, Step::True, true, 0, ErrorCode::Success, "", ContentKind::Text, "ini:1:2"},
        {"NG LF three bytes is text", "", "NG\n", Ini, Step::True, true, 0, ErrorCode::Success, "", ContentKind::Text, "ini:0:"},
        {"NG LF plus a byte", "", "NG\nx", Ini, Step::True, false, 0, ErrorCode::InvalidRequest, "", ContentKind::Text, ""},
        {"json Fail 610", "application/json", R"({"Response":"Fail","Error":{"Code":610,"Details":"no access"}})", Json, Step::True, false, 610, ErrorCode::CannotAccessResource, "no access", ContentKind::Json, ""},
        {"json Fail 702 no parser", "application/json", R"({"Response":"Fail","Error":{"Code":702}})", None, Step::True, false, 702, ErrorCode::SystemMenuUsed, "", ContentKind::Json, ""},
        {"json Fail code as text", "application/json", R"({"Response":"Fail","Error":{"Code":"702"}})", Json, Step::True, false, 702, ErrorCode::SystemMenuUsed, "", ContentKind::Json, ""},
        {"json Fail no Error", "application/json", R"({"Response":"Fail"})", Json, Step::True, false, 0, ErrorCode::InvalidRequest, "", ContentKind::Json, ""},
        {"json Fail odd Error", "application/json", R"({"Response":"Fail","Error":{"Code":1.5,"Details":3}})", Json, Step::True, false, 0, ErrorCode::InvalidRequest, "", ContentKind::Json, ""},
        {"json Response OK", "application/json", R"({"Response":"OK"})", Json, Step::True, true, 0, ErrorCode::Success, "", ContentKind::Json, "json:object"},
        {"json array root", "application/json", "[1,2]", Json, Step::True, true, 0, ErrorCode::Success, "", ContentKind::Json, "json:other"},
        {"broken json no parser", "application/json", R"({"a":)", None, Step::True, false, 0, ErrorCode::InvalidRequest, "json parse error..", ContentKind::Json, ""},
        {"empty json", "application/json", "", Json, Step::True, false, 0, ErrorCode::InvalidRequest, "json parse error..", ContentKind::Json, ""},
        {"json trailing comma", "application/json", R"({"a":1,})", Json, Step::True, false, 0, ErrorCode::InvalidRequest, "json parse error..", ContentKind::Json, ""},
        {"json two roots", "application/json", "{} {}", Json, Step::True, false, 0, ErrorCode::InvalidRequest, "json parse error..", ContentKind::Json, ""},
        {"json up to NUL", "application/json", std::string("{}\0garbage", 10), Json, Step::True, true, 0, ErrorCode::Success, "", ContentKind::Json, "json:object"},
        {"json deeply nested", "application/json", deepJson, Json, Step::True, true, 0, ErrorCode::Success, "", ContentKind::Json, "json:other"},
        {"json step false", "application/json", "{}", Json, Step::False, false, 0, ErrorCode::InvalidRequest, "", ContentKind::Json, "json:object"},
        {"json step sets 6", "application/json", "{}", Json, Step::SetFail6, false, 0, ErrorCode::NotSupportDevice, "", ContentKind::Json, "json:object"},
        {"xml", "text/xml; charset=UTF-8", "<?xml version=\"1.0\"?><Root><a/></Root>", Xml, Step::True, true, 0, ErrorCode::Success, "", ContentKind::Xml, "xml:Root"},
        {"unreadable xml", "text/xml", "<Root><a></Root>", Xml, Step::True, false, 0, ErrorCode::InvalidRequest, "Can not load xml response", ContentKind::Xml, ""},
        {"xml gets no NG check", "text/xml", NG("702"), None, Step::True, false, 0, ErrorCode::InvalidRequest, "Can not load xml response", ContentKind::Xml, ""},
        {"xml step sets 6", "text/xml", "<R/>", Xml, Step::SetFail6, false, 0, ErrorCode::NotSupportDevice, "", ContentKind::Xml, "xml:R"},
        {"application/xml is text", "application/xml", "A=1", Ini, Step::True, true, 0, ErrorCode::Success, "", ContentKind::Text, "ini:1:1"},
        {"octet-stream", "application/octet-stream", NG("702"), Ini, Step::False, true, 0, ErrorCode::Success, "", ContentKind::Binary, ""},
        {"jpeg no parser", "image/jpeg", "\xff\xd8\xff", Ini, Step::False, true, 0, ErrorCode::Success, "", ContentKind::Jpeg, ""},
        {"jpeg parser", "image/jpeg", "\xff\xd8\xff", Jpeg, Step::True, true, 0, ErrorCode::Success, "", ContentKind::Jpeg, "jpeg:3"},
        {"jpeg parser false", "image/jpeg", "", Jpeg, Step::False, false, 0, ErrorCode::InvalidRequest, "", ContentKind::Jpeg, "jpeg:0"},
        {"empty text runs step", "text/plain", "", Ini, Step::True, true, 0, ErrorCode::Success, "", ContentKind::Text, "ini:0:"},
        {"text no parser", "text/plain", "A=1", None, Step::True, true, 0, ErrorCode::Success, "", ContentKind::Text, ""},
        {"text parser of other type", "text/plain", "A=1", Json, Step::True, true, 0, ErrorCode::Success, "", ContentKind::Text, ""},
        {"ini step false", "text/plain", "A=1", Ini, Step::False, false, 0, ErrorCode::InvalidRequest, "", ContentKind::Text, "ini:1:1"},
        {"ini step sets 6", "text/plain", "A=1", Ini, Step::SetFail6, false, 0, ErrorCode::NotSupportDevice, "", ContentKind::Text, "ini:1:1"},
        {"step throws", "text/plain", "A=1", Ini, Step::Throw, false, 0, ErrorCode::InvalidRequest, "Failed to parse httpContent", ContentKind::Text, "ini:1:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestCommand command(c.parser, c.step);
        const ParseContentResult r = command.ParseContent(c.contentType, c.body);
        EXPECT_EQ(r.isSuccess, c.success);
        EXPECT_EQ(r.deviceErrorCode, c.deviceCode);
        EXPECT_EQ(r.errorCode, c.code);
        EXPECT_EQ(r.errorDetails, c.details);
        EXPECT_EQ(r.contentKind, c.kind);
        EXPECT_EQ(command.contentKind(), c.kind);
        EXPECT_EQ(command.seen, c.seen);
    }
}

// A parse step sees only the delivery at hand: every ParseContent starts
// from empty stores.
TEST(BaseCommandTest, StoresStartEmptyEachTime)
{
    TestCommand command(Ini, Step::True);
    command.ParseContent("text/plain", "A=1\nB=2\n");
    EXPECT_EQ(command.seen, "ini:2:1");
    command.ParseContent("application/json", "{}");
    command.ParseContent("text/plain", "A=3\n");
    EXPECT_EQ(command.seen, "ini:1:3");
}

TEST(BaseCommandTest, DefaultsAndFlags)
{
    auto response = std::make_shared<ResponseBase>();
    struct Plain : BaseCommand {
        using BaseCommand::BaseCommand;
        std::string RequestUri() override { return "/x"; }
        std::shared_ptr<ResponseBase> ProcessPost() override { return m_response; }
    } command(nullptr, "[p] ", response, true, false);
    EXPECT_EQ(command.RequestBody(), "");
    EXPECT_EQ(command.RequestFilePath(), "");
    command.CreateResponse();
    command.SetProgress(true);
    EXPECT_EQ(command.response(), response);
    EXPECT_TRUE(command.parseOnHttpError());
    EXPECT_FALSE(command.postOnParseError());
    EXPECT_EQ(command.ProcessPost(), response);
}

// Device texts (form bodies) in the devices' encoding, byte for byte:
// lower-case hex, slashes and the structure characters of a target unchanged.
TEST(BaseCommandTest, DeviceTextEncoding)
{
    const std::pair<std::string, std::string> cases[] = {
        {"AZaz09!$&,-./:;=?@[\\]_~", "AZaz09!$&,-./:;=?@[\\]_~"},
        {" \"#%'()*+<>^`{|}", "%20%22%23%25%27%28%29%2a%2b%3c%3e%5e%60%7b%7c%7d"},
        {std::string("\0\x1f\x7f\x80\xc3\xa9\xff", 7), "%00%1f%7f%80%c3%a9%ff"},
        {"/vlk-cgi/a.cgi?msubmenu=x&value=a b+c/d", "/vlk-cgi/a.cgi?msubmenu=x&value=a%20b%2bc/d"},
        // The configuration-restore text: angle brackets %3c and %3e, slashes and padding kept.
        {"<DecryptionKey>ayZ5<DecryptionKey><ConfigFile>AAE8Y29uZmlnLz7+/w==</ConfigFile>",
         "%3cDecryptionKey%3eayZ5%3cDecryptionKey%3e%3cConfigFile%3eAAE8Y29uZmlnLz7%2b/w==%3c/ConfigFile%3e"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(BaseCommand::EncodeDeviceText(text), encoded) << text;
        EXPECT_EQ(QByteArray::fromPercentEncoding(QByteArray::fromStdString(encoded)).toStdString(), text);
    }
}

// Values are encoded exactly once when the target is built, with the same
// encoder, so that no value can end itself or add a parameter; a standard
// decoder gives each value back unchanged.
TEST(BaseCommandTest, UriParametersEncodedOnce)
{
    const std::pair<std::string, std::string> cases[] = {
        {"abcXYZ019-._~!/:@", "abcXYZ019-._~!/:@"},
        {"a&b=c?d%e;f#g", "a%26b%3dc%3fd%25e%3bf%23g"},
        {"%21", "%2521"},
        {"a b+c/d", "a%20b%2bc/d"},
        {"\xc3\xa9", "%c3%a9"},
        {std::string("\0\r\n", 3), "%00%0d%0a"},
        {"", ""},
    };
    for (const auto& [value, encoded] : cases) {
        EXPECT_EQ(BaseCommand::EncodeUriValue(value), encoded) << value;
        EXPECT_EQ(QByteArray::fromPercentEncoding(QByteArray::fromStdString(encoded)).toStdString(), value);
    }

    std::ostringstream target;
    target << "/vlk-cgi/user.cgi?msubmenu=user&action=update";
    BaseCommand::AppendUriParameter(target, "UserID", "a&b");
    BaseCommand::AppendUriParameter(target, "Password", "p=w?%!");
    EXPECT_EQ(target.str(), "/vlk-cgi/user.cgi?msubmenu=user&action=update&UserID=a%26b&Password=p%3dw%3f%25!");
}
