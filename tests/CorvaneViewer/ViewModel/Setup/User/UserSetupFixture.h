/*
 * Gives each test a QCoreServiceManager over a fake core, with its database already filled from
 * one FullInfoEvent. SetUp points the "public" environment variable at a temporary folder before
 * the bridge is built, and TearDown restores it once bridge and core are gone. In between, a test
 * feeds events in through Deliver, lets outgoing calls finish with Settle and reads back what was
 * asked with LastRequest.
 */
#pragma once

// A bridge over the bridge tests' stand-in core with a seeded object cache:
// the administrators' group (no resources yet, as the first run leaves it),
// a group "Viewers" with two channels and a layout, a group "solo" with one
// channel of a recorder, the owner "admin", a local user "op" and an LDAP
// user "dirk".

#include "FakeCoreService.h"

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Records/User.h>
#include <Records/UserGroup.h>
#include <Settings/QLocalSettings.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace UserSetupTest {

using namespace Corvane;
using namespace Corvane::Core;

// Runs several short rounds instead of one, so that events posted by the handlers of one round are
// still handled in the next.
inline void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Name and password are derived or fixed: login "op" gives the name "op name", and all users made
// here share the same password text. The defaults describe a local user of type 2; the seeded
// owner passes 0.
inline User MakeUser(const std::string& id, const std::string& login, const std::string& group, int type = 2,
                     bool ldap = false)
{
    User user;
    user.userID = id;
    user.loginID = login;
    user.userGroupID = group;
    user.userType = type;
    user.ldapUser = ldap;
    user.name = login + " name";
    user.password = std::string(64, 'a');
    return user;
}

class UserSetupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // qgetenv gives a null array when the variable is not set, and TearDown relies on that to
        // choose between unsetting it and writing the old value back.
        m_savedPublic = qgetenv("public");
        qputenv("public", m_home.path().toLocal8Bit());
        m_core = std::make_shared<BridgeTest::FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        auto event = std::make_shared<FullInfoEvent>();
        UserGroup admin;
        admin.userGroupID = "g-admin";
        admin.name = "administrator";
        admin.isAdminGroup = admin.playback = admin.exportVideo = admin.ptzControl = admin.deviceControl = true;
        admin.captureLocalRecording = admin.audio = admin.mic = admin.accessAllResource = true;
        event->userGroups[admin.userGroupID] = admin;
        UserGroup viewers;
        viewers.userGroupID = "g-viewers";
        viewers.name = "Viewers";
        viewers.playback = viewers.audio = true;
        // The resources need a value before the lines below can reach into them with ->.
        viewers.resources = UserGroupResource{};
        viewers.resources->devices["rec"] = {"1", "2"};
        viewers.resources->layouts = {"lay-1"};
        event->userGroups[viewers.userGroupID] = viewers;
        UserGroup solo;
        solo.userGroupID = "g-solo";
        solo.name = "solo";
        solo.resources = UserGroupResource{};
        // Channel "2" is also in the list of "Viewers", so the two groups overlap in one channel
        // and differ in "1".
        solo.resources->devices["rec"] = {"2"};
        event->userGroups[solo.userGroupID] = solo;
        event->users["u-admin"] = MakeUser("u-admin", "admin", "g-admin", 0);
        event->users["u-op"] = MakeUser("u-op", "op", "g-viewers");
        event->users["u-dirk"] = MakeUser("u-dirk", "dirk", "g-solo", 2, true);
        Core::Device recorder;
        recorder.deviceID = "rec";
        recorder.name = "Recorder";
        for (int i = 1; i <= 2; ++i) {
            DeviceChannel channel;
            channel.channelID = std::to_string(i);
            channel.name = "Cam " + std::to_string(i);
            recorder.channels[channel.channelID] = channel;
        }
        event->devices["rec"] = recorder;
        m_bridge->DB()->UpdateByEvent(event);
    }

    void TearDown() override
    {
        // Pending events run while bridge and core still exist. The bridge is dropped before the
        // core it was built on, and the second Pump handles whatever their destruction posted.
        Pump();
        m_bridge.reset();
        m_core.reset();
        Pump();
        if (m_savedPublic.isNull())
            qunsetenv("public");
        else
            qputenv("public", m_savedPublic);
    }

    void Deliver(const std::shared_ptr<EventBase>& event)
    {
        m_bridge->onCoreServiceEvent(event);
        Pump();
    }

    // The count is compared with the whole call list, so it is a total that includes earlier
    // calls, not the number of new ones.
    void Settle(std::size_t count)
    {
        BridgeTest::WaitFor([&] { return m_core->Calls().size() >= count; });
        m_core->Drain();
        Pump();
    }

    // Null when the operation was not called. The cast is not checked at run time, so Request has
    // to be the type that the named operation takes.
    template <class Request>
    std::shared_ptr<Request> LastRequest(const std::string& operation) const
    {
        const auto calls = m_core->CallsOf(operation);
        return calls.empty() ? nullptr : std::static_pointer_cast<Request>(calls.back().request);
    }

    QTemporaryDir m_home;
    QByteArray m_savedPublic;
    std::shared_ptr<BridgeTest::FakeCoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
};

} // namespace UserSetupTest
