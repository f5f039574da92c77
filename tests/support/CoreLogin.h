#pragma once

// Logs a user in on a running core as its login does, for tests whose
// subject is not the login: the core answers only what the logged-in
// user's rights allow (an anonymous session may make nothing but the
// login itself), so a test of an administrator's request logs in an
// administrator first. Include only from test programs that link the core.

#include <CoreService.h>
#include <UserSession.h>
#include <database/DatabaseManager.h>

#include <Records/User.h>
#include <Records/UserGroup.h>

#include <memory>
#include <string>

namespace CorvaneTest {

// Stores `role` and `user` (replacing records with the same ids) and makes
// `user` the core's logged-in user. Returns false when a store failed.
inline bool LogInAs(Corvane::Core::CoreService& core, const Corvane::Core::User& user,
                    const Corvane::Core::UserGroup& role)
{
    bool stored = false;
    core.RunOnCommandStrandForTest([&] {
        const auto& db = core.DatabaseManagerForTest();
        Corvane::Core::UserGroup saved = role;
        if (!saved.resources)
            saved.resources.emplace();
        stored = db->SaveUserGroup(saved) == Corvane::ErrorCode::Success
                 && db->SaveUser(user) == Corvane::ErrorCode::Success;
        if (stored)
            core.SetUserSessionForTest(
                std::make_shared<Corvane::Core::UserSession>(db, core.LogManagerForTest(), user.loginID));
    });
    return stored;
}

// An owner of the installation (user type 0, as the first set-up makes
// "admin") in an administrators' group holding every right.
inline bool LogInAdministrator(Corvane::Core::CoreService& core, const std::string& loginID = "owner")
{
    Corvane::Core::UserGroup role;
    role.userGroupID = "test-administrators";
    role.name = "administrator";
    role.isAdminGroup = role.playback = role.exportVideo = role.ptzControl = role.deviceControl = true;
    role.captureLocalRecording = role.audio = role.mic = role.accessAllResource = true;
    Corvane::Core::User user;
    user.userID = "test-user-" + loginID;
    user.loginID = loginID;
    user.userGroupID = role.userGroupID;
    user.userType = 0;
    return LogInAs(core, user, role);
}

} // namespace CorvaneTest
