#pragma once

// attributes.cgi: the device's capability document (XML), read into a
// DeviceAttributes record. The connect sequence sends it and, on success,
// copies attributes() into the device model.

#include "Records/DeviceAttributes.h"
#include "cgis/BaseCommand.h"
#include "cgis/XmlParser.h"

#include <string>

namespace pugi {
class xml_attribute;
class xml_node;
} // namespace pugi

namespace Corvane::Device {

class AttributesParser : public BaseCommand, public XmlParser
{
public:
    AttributesParser(std::string logPrefix, std::shared_ptr<ResponseBase> response);
    ~AttributesParser() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseXml(const pugi::xml_document& document) override;

    const Core::DeviceAttributes& attributes() const { return m_attributes; }

    // The "value" of the first <attribute> child of a category or channel
    // element whose "name" equals name; a null attribute when there is none.
    static pugi::xml_attribute findAttributeValue(const pugi::xml_node& parent, const char* name);

    // The text the debug dump logs; public so that it can be checked.
    static std::string DebugDump(const Core::DeviceAttributes& attributes);

private:
    void ReadSystem(const pugi::xml_node& group);
    void ReadMedia(const pugi::xml_node& group);
    void ReadImage(const pugi::xml_node& group);
    void ReadIo(const pugi::xml_node& group);
    void ReadPtz(const pugi::xml_node& group);
    void ReadRecording(const pugi::xml_node& group);
    void ReadEventSource(const pugi::xml_node& group);
    void ReadCgis(const pugi::xml_node& cgis);

    Core::DeviceAttributes m_attributes;
};

} // namespace Corvane::Device
