#pragma once

// A core link for the layout models' tests: the object cache is a set of
// plain maps the test fills, save requests are recorded and answered
// (queued, as the viewer's link answers), and events are handed to the
// subscribers by the test. It is installed as the framework's process-wide
// link for the life of a LayoutTest fixture.

#include <CoreLink/IMediaCoreLink.h>
#include <Player/CorvaneMediaPlayer.h>
#include <Requests/ServiceLayoutRequests.h>
#include <Settings/QLocalSettings.h>

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace LayoutTest {

class FakeLayoutLink : public Corvane::Media::IMediaCoreLink
{
public:
    QMetaObject::Connection SubscribeEvents(QObject* receiver, EventHandler handler) override
    {
        m_subscribers.emplace_back(receiver, std::move(handler));
        return {};
    }
    // Hands an event to every living subscriber (GUI thread).
    void Deliver(const std::shared_ptr<Corvane::EventBase>& event)
    {
        const auto subscribers = m_subscribers;
        for (const auto& [receiver, handler] : subscribers)
            if (receiver)
                handler(event);
    }
    int LivingSubscribers() const
    {
        int living = 0;
        for (const auto& subscriber : m_subscribers)
            living += subscriber.first ? 1 : 0;
        return living;
    }

    bool FindDevice(const std::string&, Corvane::Core::Device&) const override { return false; }
    bool FindChannel(const std::string&, const std::string&, Corvane::Core::DeviceChannel&) const override
    {
        return false;
    }
    bool FindChannelStatus(const std::string&, const std::string&, Corvane::Core::ChannelStatus&) const override
    {
        return false;
    }
    UserPermission GetUserPermission() const override { return {}; }
    void AddMediaResponseTime(int) override {}
    QPointer<Corvane::QLocalSettings> Settings() const override { return settings; }

    bool FindLayout(const std::string& layoutId, Corvane::Core::Layout& out) const override
    {
        const auto found = layouts.find(layoutId);
        if (found == layouts.end())
            return false;
        out = found->second;
        return true;
    }
    bool FindWebpage(const std::string& webpageId, Corvane::Core::Webpage& out) const override
    {
        const auto found = webpages.find(webpageId);
        if (found == webpages.end())
            return false;
        out = found->second;
        return true;
    }
    std::string GetLoginId() const override { return loginId; }
    bool IsLoginUserAdmin() const override { return admin; }
    void AllResourcesInGroup(const std::string& groupId, std::set<std::string>& channels,
                             std::set<std::string>& pages) const override
    {
        const auto found = groups.find(groupId);
        if (found == groups.end())
            return;
        channels.insert(found->second.first.begin(), found->second.first.end());
        pages.insert(found->second.second.begin(), found->second.second.end());
    }
    bool ItemName(int itemTypeId, const QString& itemId, const QString& subId, QString& name) const override
    {
        const auto found = names.find({itemTypeId, (itemId + "/" + subId).toStdString()});
        if (found == names.end())
            return false;
        name = QString::fromStdString(found->second);
        return true;
    }
    std::optional<std::map<std::string, int>> SignatureVerifyResults() const override { return verifyResults; }

    std::vector<std::shared_ptr<Corvane::Core::SaveLayoutRequest>> saved;
    int answered = 0;
    std::map<std::string, Corvane::Core::Layout> layouts;
    std::map<std::string, Corvane::Core::Webpage> webpages;
    // group id -> (channel keys, web page ids) of the group and its sub-groups
    std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>> groups;
    // (entry kind, "itemId/subId") -> name
    std::map<std::pair<int, std::string>, std::string> names;
    std::optional<std::map<std::string, int>> verifyResults;
    std::string loginId = "operator";
    bool admin = false;
    QPointer<Corvane::QLocalSettings> settings;

protected:
    void SendRequest(QObject* receiver, const std::shared_ptr<Corvane::RequestBase>& request, CoreCall,
                     Reply reply) override
    {
        request->userName = loginId;
        if (auto save = std::dynamic_pointer_cast<Corvane::Core::SaveLayoutRequest>(request))
            saved.push_back(save);
        QPointer<QObject> target(receiver);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, target, reply] {
                if (!target || !reply)
                    return;
                ++answered;
                reply(std::make_shared<Corvane::ResponseBase>());
            },
            Qt::QueuedConnection);
    }

private:
    std::vector<std::pair<QPointer<QObject>, EventHandler>> m_subscribers;
};

// Installs a fresh fake link as the framework's link for each test.
class LayoutFixture : public ::testing::Test
{
protected:
    void SetUp() override { Corvane::Media::CorvaneMediaPlayer::setCoreLink(link); }
    void TearDown() override { Corvane::Media::CorvaneMediaPlayer::setCoreLink(nullptr); }

    std::shared_ptr<FakeLayoutLink> link = std::make_shared<FakeLayoutLink>();
};

} // namespace LayoutTest
