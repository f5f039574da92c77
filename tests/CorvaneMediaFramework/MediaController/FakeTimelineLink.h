#pragma once

// A core link for the timeline models' tests: the object cache is a set of
// maps the test fills, every request is kept until the test answers it (in
// any order, or never), and events are handed to the subscribers by the
// test. Installed as the framework's link for the life of a fixture.

#include <CoreLink/IMediaCoreLink.h>
#include <Player/CorvaneMediaPlayer.h>

#include <QPointer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TimelineTest {

class FakeTimelineLink : public Corvane::Media::IMediaCoreLink
{
public:
    struct Sent
    {
        std::shared_ptr<Corvane::RequestBase> request;
        Reply reply;
        QPointer<QObject> receiver;
        bool answered = false;
    };

    QMetaObject::Connection SubscribeEvents(QObject* receiver, EventHandler handler) override
    {
        m_subscribers.emplace_back(receiver, std::move(handler));
        return {};
    }
    void Deliver(const std::shared_ptr<Corvane::EventBase>& event)
    {
        const auto subscribers = m_subscribers;
        for (const auto& [receiver, handler] : subscribers)
            if (receiver)
                handler(event);
    }

    bool FindDevice(const std::string& id, Corvane::Core::Device& out) const override
    {
        const auto found = devices.find(id);
        if (found == devices.end())
            return false;
        out = found->second;
        return true;
    }
    bool FindChannel(const std::string& device, const std::string& channel,
                     Corvane::Core::DeviceChannel& out) const override
    {
        const auto found = devices.find(device);
        if (found == devices.end() || !found->second.channels.count(channel))
            return false;
        out = found->second.channels.at(channel);
        return true;
    }
    bool FindChannelStatus(const std::string& device, const std::string& channel,
                           Corvane::Core::ChannelStatus& out) const override
    {
        const auto found = statuses.find(device);
        if (found == statuses.end() || !found->second.channelStatuses.count(channel))
            return false;
        out = found->second.channelStatuses.at(channel);
        return true;
    }
    bool FindDeviceStatus(const std::string& device, Corvane::Core::DeviceStatus& out) const override
    {
        const auto found = statuses.find(device);
        if (found == statuses.end())
            return false;
        out = found->second;
        return true;
    }
    bool FindBookmark(const std::string& id, Corvane::Device::DeviceBookmark& out) const override
    {
        const auto found = bookmarks.find(id);
        if (found == bookmarks.end())
            return false;
        out = found->second;
        return true;
    }
    std::map<std::string, Corvane::Device::DeviceBookmark> GetBookmarks() const override { return bookmarks; }
    std::map<std::string, Corvane::Core::DeviceStatus> GetDevicesStatus() const override { return statuses; }
    void DeviceGetAllBookmark(const std::string& deviceId) override { allBookmarksAsked.push_back(deviceId); }
    UserPermission GetUserPermission() const override { return permission; }
    void AddMediaResponseTime(int) override {}
    QPointer<Corvane::QLocalSettings> Settings() const override { return {}; }

    // The requests of one type, in sending order.
    template <class Request>
    std::vector<std::shared_ptr<Request>> requests() const
    {
        std::vector<std::shared_ptr<Request>> found;
        for (const auto& sent : m_sent)
            if (auto typed = std::dynamic_pointer_cast<Request>(sent.request))
                found.push_back(typed);
        return found;
    }
    // Answers the first unanswered request of a type; false when none.
    template <class Request>
    bool answer(const std::shared_ptr<Corvane::ResponseBase>& response)
    {
        for (auto& sent : m_sent) {
            if (sent.answered || !std::dynamic_pointer_cast<Request>(sent.request))
                continue;
            sent.answered = true;
            if (sent.receiver && sent.reply)
                sent.reply(response);
            return true;
        }
        return false;
    }
    int unanswered() const
    {
        int count = 0;
        for (const auto& sent : m_sent)
            count += sent.answered ? 0 : 1;
        return count;
    }
    void forget() { m_sent.clear(); }

    std::map<std::string, Corvane::Core::Device> devices;
    std::map<std::string, Corvane::Core::DeviceStatus> statuses;
    std::map<std::string, Corvane::Device::DeviceBookmark> bookmarks;
    std::vector<std::string> allBookmarksAsked;
    UserPermission permission = [] {
        UserPermission rights;
        rights.playback = true;
        return rights;
    }();

protected:
    void SendRequest(QObject* receiver, const std::shared_ptr<Corvane::RequestBase>& request, CoreCall,
                     Reply reply) override
    {
        m_sent.push_back({request, std::move(reply), receiver, false});
    }

private:
    std::vector<std::pair<QPointer<QObject>, EventHandler>> m_subscribers;
    std::vector<Sent> m_sent;
};

// Installs a fresh fake link (or none, for the stand-alone player) for each test.
// Set in the constructor, so models that are members of a derived fixture
// take it too.
class LinkFixture : public ::testing::Test
{
protected:
    LinkFixture() { Corvane::Media::CorvaneMediaPlayer::setCoreLink(link); }
    ~LinkFixture() override { Corvane::Media::CorvaneMediaPlayer::setCoreLink(nullptr); }

    std::shared_ptr<FakeTimelineLink> link = std::make_shared<FakeTimelineLink>();
};

} // namespace TimelineTest
