#pragma once

// Reading the device fixtures under tests/data/devices/<model>/ and running
// a view's parser over a reply the way the command framework does.

#include "TestSupport.h"
#include "cgis/BaseCommand.h"

#include <memory>
#include <string>

namespace CorvaneTest {

// The reply a device of that fixture gives to the view <cgi>.<submenu>
// (file "<cgi>.<submenu>.txt"), or another fixture file by name.
inline std::string DeviceFixture(const std::string& model, const std::string& file)
{
    return ReadFile(DataPath("devices/" + model + "/" + file));
}

// Parses body as a name=value reply; the result of the framework's parse.
inline Corvane::Device::ParseContentResult ParseText(Corvane::Device::BaseCommand& command,
                                                     const std::string& body)
{
    return command.ParseContent("text/plain", body);
}

template <class View, class... Args>
std::unique_ptr<View> MakeView(Args&&... args)
{
    return std::make_unique<View>("[test] ", std::make_shared<Corvane::ResponseBase>(), std::forward<Args>(args)...);
}

} // namespace CorvaneTest
