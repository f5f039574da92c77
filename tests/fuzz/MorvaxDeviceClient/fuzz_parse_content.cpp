// CGI replies come from the device: any Content-Type and body must give a
// clean result (failure always with an error code), never a crash.
#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"
#include "cgis/JpegParser.h"
#include "cgis/JsonParser.h"
#include "cgis/XmlParser.h"

#include <pugixml.hpp>
#include <rapidjson/document.h>
#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Corvane;
using namespace Corvane::Device;

namespace {

class FuzzCommand : public BaseCommand, public IniParser, public JsonParser, public XmlParser, public JpegParser
{
public:
    FuzzCommand(BaseParser* (*pick)(FuzzCommand*), bool step)
        : BaseCommand(pick(this), "[fuzz] ", std::make_shared<ResponseBase>()), m_step(step)
    {
    }
    std::string RequestUri() override { return "/vlk-cgi/system.cgi?msubmenu=deviceinfo&action=view"; }
    std::shared_ptr<ResponseBase> ProcessPost() override { return m_response; }

    // Each step reads its store the way a command would.
    bool parseIni(const NameValueText& table) override
    {
        table.getInt("Code");
        return m_step;
    }
    bool parseJson(const rapidjson::Document& document) override
    {
        if (document.IsObject()) {
            auto it = document.FindMember("Data");
            if (it != document.MemberEnd() && it->value.IsArray())
                for (const auto& v : it->value.GetArray())
                    (void)v.IsString();
        }
        return m_step;
    }
    bool parseXml(const pugi::xml_document& document) override
    {
        for (pugi::xml_node n = document.first_child(); n; n = n.next_sibling())
            (void)n.attribute("id").as_int();
        return m_step;
    }
    bool parseJpeg(const std::string& body) override { return m_step && body.size() > 2; }

private:
    bool m_step;
};

BaseParser* NoParser(FuzzCommand*) { return nullptr; }
BaseParser* Ini(FuzzCommand* c) { return static_cast<IniParser*>(c); }
BaseParser* Json(FuzzCommand* c) { return static_cast<JsonParser*>(c); }
BaseParser* Xml(FuzzCommand* c) { return static_cast<XmlParser*>(c); }
BaseParser* Jpeg(FuzzCommand* c) { return static_cast<JpegParser*>(c); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    static const char* const types[] = {"application/json", "text/xml", "text/plain",
                                        "image/jpeg", "application/octet-stream", ""};
    static BaseParser* (*const parsers[])(FuzzCommand*) = {NoParser, Ini, Json, Xml, Jpeg};
    const uint8_t selector = data[0];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

    FuzzCommand command(parsers[(selector >> 3) % 5], (selector & 0x80) != 0);
    const ParseContentResult r = command.ParseContent(types[selector % 6], body);
    if (r.isSuccess != (r.errorCode == ErrorCode::Success))
        std::abort();
    if (r.contentKind != command.contentKind())
        std::abort();
    // The same command parses the next delivery from empty stores.
    const ParseContentResult again = command.ParseContent(types[selector % 6], body);
    if (again.isSuccess != r.isSuccess || again.errorCode != r.errorCode
        || again.deviceErrorCode != r.deviceErrorCode || again.errorDetails != r.errorDetails)
        std::abort();
    return 0;
}
