#pragma once

// A recording stand-in for the core: every request is kept with its reply
// callback, and the test answers when and how it likes.

#include <RegistrationBackend.h>

#include <Records/DeviceConnectResponse.h>
#include <Responses/ServiceDeviceResponses.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneTest {

struct FakeRegistrationBackend {
    template <class Request>
    struct Sent {
        std::shared_ptr<Request> request;
        Corvane::Viewer::RegistrationBackend::Reply reply;
    };

    std::vector<Sent<Corvane::Core::AddDeviceRequest>> added;
    std::vector<std::pair<bool, Corvane::Viewer::RegistrationBackend::Reply>> discoveries;
    std::vector<Sent<Corvane::Core::IpSettingDeviceRequest>> ipSettings;
    std::vector<Sent<Corvane::Core::InitDevicePasswordRequest>> initPasswords;
    std::set<std::pair<std::string, int>> registeredAddresses;
    std::set<std::string> registeredMacs;
    int uuids = 0;

    Corvane::Viewer::RegistrationBackend backend()
    {
        Corvane::Viewer::RegistrationBackend b;
        b.addDevice = [this](const auto& request, auto reply) { added.push_back({request, reply}); };
        b.discover = [this](bool ipv6, const auto&, auto reply) { discoveries.emplace_back(ipv6, reply); };
        b.ipSetting = [this](const auto& request, auto reply) { ipSettings.push_back({request, reply}); };
        b.initPassword = [this](const auto& request, auto reply) { initPasswords.push_back({request, reply}); };
        b.isRegisteredAddress = [this](const std::string& host, int port) {
            return registeredAddresses.count({host, port}) > 0;
        };
        b.isRegisteredMac = [this](const std::string& mac) { return registeredMacs.count(mac) > 0; };
        b.newUuid = [this] {
            char text[40];
            std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", ++uuids);
            return std::string(text);
        };
        return b;
    }

    static std::shared_ptr<Corvane::Core::DeviceConnectResponse> Connect(Corvane::ErrorCode code, int connectedType = 0)
    {
        auto response = std::make_shared<Corvane::Core::DeviceConnectResponse>();
        response->errorCode = code;
        response->device.connectionInfo.connectedType = connectedType;
        return response;
    }
    static std::shared_ptr<Corvane::ResponseBase> Plain(Corvane::ErrorCode code)
    {
        auto response = std::make_shared<Corvane::ResponseBase>();
        response->errorCode = code;
        return response;
    }
};

} // namespace CorvaneTest
