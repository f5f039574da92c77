// UserSession::HasRight: the device-operation rights of the logged-in
// user's role, the same flags the viewer reads to show or hide controls.

#include "UserSession.h"
#include "UserSessionSupport.h"

#include "database/DatabaseManager.h"

namespace Corvane::Core {

bool UserSession::HasRight(UserRight right) const
{
    if (!m_user || !m_databaseManager)
        return false;
    const auto& roles = m_databaseManager->GetUserGroups();
    const auto role = roles.find(m_user->userGroupID);
    if (role == roles.end())
        return false;
    switch (right) {
    case UserRight::PtzControl:
        return role->second.ptzControl;
    case UserRight::DeviceControl:
        return role->second.deviceControl;
    case UserRight::Microphone:
        return role->second.mic;
    }
    return false;
}

bool SessionSupport::MayArrangeResources(const UserSession& session)
{
    const std::optional<User>& user = session.GetUser();
    if (!user)
        return true;
    return user->userType == 0 || user->userType == 1;
}

} // namespace Corvane::Core
