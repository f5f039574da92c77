#pragma once

// A link to a stand-in core for the media controls' tests: the object
// cache, rights and settings are plain values the test sets; requests go to
// the bridge tests' stand-in core (which records them and answers on a
// thread of its own) and the answers come back queued to the receiver, as
// the viewer's link delivers them; events are handed in by the test.

#include "FakeCoreService.h"

#include <CoreLink/IMediaCoreLink.h>
#include <Settings/QLocalSettings.h>

#include <QPointer>
#include <QThread>

#include <map>
#include <utility>

namespace MediaControlTest {

using namespace BridgeTest;

class FakeMediaCoreLink : public Corvane::Media::IMediaCoreLink
{
public:
    FakeMediaCoreLink()
        : core(std::make_shared<FakeCoreService>())
    {
    }

    QMetaObject::Connection SubscribeEvents(QObject* receiver, EventHandler handler) override
    {
        m_subscribers.emplace_back(receiver, std::move(handler));
        return {};
    }
    // Delivers an event to every living subscriber (GUI thread).
    void Deliver(const std::shared_ptr<EventBase>& event)
    {
        for (auto& [receiver, handler] : m_subscribers)
            if (receiver)
                handler(event);
    }

    bool FindDevice(const std::string& deviceId, Corvane::Core::Device& out) const override
    {
        auto found = devices.find(deviceId);
        if (found == devices.end())
            return false;
        out = found->second;
        return true;
    }
    bool FindChannel(const std::string& deviceId, const std::string& channelId, Corvane::Core::DeviceChannel& out) const override
    {
        auto found = channels.find(deviceId + "/" + channelId);
        if (found == channels.end())
            return false;
        out = found->second;
        return true;
    }
    bool FindChannelStatus(const std::string& deviceId, const std::string& channelId,
                           Corvane::Core::ChannelStatus& out) const override
    {
        auto found = statuses.find(deviceId + "/" + channelId);
        if (found == statuses.end())
            return false;
        out = found->second;
        return true;
    }
    UserPermission GetUserPermission() const override { return permission; }
    void AddMediaResponseTime(int milliseconds) override { responseTimes.push_back(milliseconds); }
    QPointer<Corvane::QLocalSettings> Settings() const override { return settings; }

    // A connected camera channel "1" of `deviceId` with both streams.
    // `hostAddress` is the address the device's connection uses.
    void AddChannel(const std::string& deviceId, int status = 4, const std::string& hostAddress = "192.0.2.7")
    {
        Corvane::Core::Device device;
        device.deviceID = deviceId;
        device.deviceName = "Lobby";
        device.connectionInfo.ip = hostAddress;
        devices[deviceId] = device;
        Corvane::Core::DeviceChannel channel;
        channel.deviceID = deviceId;
        channel.channelID = "1";
        channel.name = "Door";
        channel.supportLive = channel.supportPlayback = true;
        channel.highProfileID = "1";
        channel.lowProfileID = "2";
        channels[deviceId + "/1"] = channel;
        Corvane::Core::ChannelStatus channelStatus;
        channelStatus.deviceID = deviceId;
        channelStatus.channelID = "1";
        channelStatus.status = status;
        statuses[deviceId + "/1"] = channelStatus;
    }

    template <class Request>
    std::vector<std::shared_ptr<Request>> Sent(const std::string& operation) const
    {
        std::vector<std::shared_ptr<Request>> out;
        for (const auto& call : core->CallsOf(operation))
            if (auto typed = std::dynamic_pointer_cast<Request>(call.request))
                out.push_back(typed);
        return out;
    }

    std::shared_ptr<FakeCoreService> core;
    std::map<std::string, Corvane::Core::Device> devices;
    std::map<std::string, Corvane::Core::DeviceChannel> channels;
    std::map<std::string, Corvane::Core::ChannelStatus> statuses;
    UserPermission permission{true, true, true, true, true, true, true};
    std::vector<int> responseTimes;
    QPointer<Corvane::QLocalSettings> settings;

protected:
    void SendRequest(QObject* receiver, const std::shared_ptr<RequestBase>& request, CoreCall call,
                     Reply reply) override
    {
        request->userName = "operator";
        QPointer<QObject> target(receiver);
        QObject* thread = receiver ? receiver->thread() : nullptr;
        call(*core, [target, thread, reply](const std::shared_ptr<ResponseBase>& response) {
            if (!reply || !thread)
                return;
            // The answer comes on the stand-in core's thread, where the
            // receiver may be going at this very moment: it is queued to the
            // receiver's thread, and only there is the receiver looked at.
            QMetaObject::invokeMethod(
                thread, [target, reply, response] {
                    if (target)
                        reply(response);
                },
                Qt::QueuedConnection);
        });
    }

private:
    std::vector<std::pair<QPointer<QObject>, EventHandler>> m_subscribers;
};

} // namespace MediaControlTest
