/*
 * Holds the editable state of one user and moves it between the cached records and the core
 * service. readUser fills the members through setters that signal only real changes, or prepares
 * an empty user under a fresh identifier. saveUser checks the login ID and name, derives the user
 * type from the login ID and the chosen group, and sends the record. The outcome of a check or of
 * the request arrives through resultMessage. Events about groups, users and layouts run readUser
 * again.
 */
#include "AddUserViewModel.h"

#include <Crypto/PasswordDigest.h>
#include <ErrorCodeText.h>
#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Records/User.h>
#include <Records/UserGroup.h>
#include <Requests/ServiceAccountRequests.h>
#include <Utility/StoredNames.h>

#include <map>
#include <memory>
#include <string>

namespace Corvane::Viewer {

namespace {

// Reports whether the value really changed, so a setter emits once per change and not when a
// binding writes back what it has just read.
template <class T>
bool assign(T& member, const T& value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

AddUserViewModel::AddUserViewModel(QObject* parent)
    : AddUserViewModel(QCoreServiceManager::Instance(), parent)
{
}

AddUserViewModel::AddUserViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
{
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &AddUserViewModel::onCoreServiceEventTriggered);
}

void AddUserViewModel::onCoreServiceEventTriggered(const QCoreServiceEventPtr& event)
{
    if (!event || !event->eventData)
        return;
    const int type = event->eventData->EventTypeId();
    // Both ends are included; an event outside the range leaves the edited values untouched.
    if (type >= 10002 && type <= 10007) // groups, users or layouts saved or removed
        readUser(m_userGuid);
}

void AddUserViewModel::setUserGuid(const QString& value)
{
    CLOG_DEBUG(LogTag::None, "AddUserViewModel::setUserGuid {}", value.toStdString());
    if (assign(m_userGuid, value))
        emit userGuidChanged();
}

void AddUserViewModel::setLoginId(const QString& value)
{
    CLOG_DEBUG(LogTag::None, "AddUserViewModel::setLoginId {}", value.toStdString());
    if (assign(m_loginId, value))
        emit loginIdChanged();
}

void AddUserViewModel::setPassword(const QString& value)
{
    CLOG_DEBUG(LogTag::None, "AddUserViewModel::setPassword");
    if (assign(m_password, value))
        emit passwordChanged();
}

void AddUserViewModel::setName(const QString& value)
{
    CLOG_DEBUG(LogTag::None, "AddUserViewModel::setName {}", value.toStdString());
    if (assign(m_name, value))
        emit nameChanged();
}

void AddUserViewModel::setEmail(const QString& value)
{
    if (assign(m_email, value))
        emit emailChanged();
}

void AddUserViewModel::setDescription(const QString& value)
{
    if (assign(m_description, value))
        emit descriptionChanged();
}

void AddUserViewModel::setIsOwner(bool value)
{
    if (assign(m_isOwner, value))
        emit isOwnerChanged();
}

void AddUserViewModel::setGroupId(const QString& value)
{
    if (assign(m_groupId, value))
        emit groupIdChanged();
}

void AddUserViewModel::setIsLdapUser(bool value)
{
    CLOG_DEBUG(LogTag::None, "AddUserViewModel::setIsLdapUser {}", value);
    if (assign(m_isLdapUser, value))
        emit isLdapUserChanged();
}

void AddUserViewModel::setDn(const QString& value)
{
    CLOG_DEBUG(LogTag::None, "AddUserViewModel::setDn {}", value.toStdString());
    if (assign(m_dn, value))
        emit dnChanged();
}

void AddUserViewModel::readUser(const QString& userId)
{
    if (!m_bridge || !m_bridge->DB())
        return;
    const auto users = m_bridge->DB()->GetUsers();
    // An empty identifier is never looked up, so it asks for a new user just as an unknown one
    // does.
    const auto found = userId.isEmpty() ? users.end() : users.find(userId.toStdString());
    if (found == users.end()) {
        // Every field is reset, not only the identifier, because the object may still hold the
        // user shown before. Each call on this path draws another identifier.
        setUserGuid(QCoreServiceManager::newUuid());
        setLoginId(QString());
        setPassword(QString());
        setName(QString());
        setDescription(QString());
        setGroupId(QString());
        setEmail(QString());
        setDn(QString());
        setIsOwner(false);
        setIsLdapUser(false);
        return;
    }
    const Core::User& user = found->second;
    setUserGuid(QString::fromStdString(user.userID));
    setLoginId(QString::fromStdString(user.loginID));
    setPassword(QString::fromStdString(user.password));
    setName(QString::fromStdString(user.name));
    setDescription(QString::fromStdString(user.description));
    // Type 0 is the owner, the type saveUser gives to the login ID "admin".
    setIsOwner(user.userType == 0);
    setGroupId(QString::fromStdString(user.userGroupID));
    setEmail(QString::fromStdString(user.email));
    setIsLdapUser(user.ldapUser);
    setDn(QString::fromStdString(user.dn));
}

// An empty login ID is never a duplicate. The user's own record is skipped by identifier, so an
// existing user can be saved under an unchanged login ID, while a second record with the same
// login ID returns true.
bool AddUserViewModel::isDuplicateLoginId(const QString& loginId) const
{
    if (loginId.isEmpty() || !m_bridge || !m_bridge->DB())
        return false;
    const std::string login = loginId.toStdString(), self = m_userGuid.toStdString();
    for (const auto& [id, user] : m_bridge->DB()->GetUsers())
        if (user.loginID == login && user.userID != self)
            return true;
    return false;
}

void AddUserViewModel::saveUser()
{
    if (!m_bridge || !m_bridge->DB())
        return;
    // Runs before the duplicate check, because a text the database would alter could be stored as
    // something other than what was compared.
    if (!IsStorableName(m_loginId) || !IsStorableName(m_name)) {
        CLOG_INFO(LogTag::None, "AddUserViewModel::saveUser refused an ID or name the database would change");
        emit resultMessage(UnstorableNameText());
        return;
    }
    if (isDuplicateLoginId(m_loginId)) {
        CLOG_INFO(LogTag::None, "AddUserViewModel::saveUser login id {} exists", m_loginId.toStdString());
        // The text is only marked for translation and sent in its source form, so the receiver has
        // to translate it before showing it.
        emit resultMessage(QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Exist user name")));
        return;
    }
    const auto groups = m_bridge->DB()->GetUserGroups();
    // May be end(), for instance when no group is chosen; the type below then falls back to 2.
    const auto group = groups.find(m_groupId.toStdString());

    auto request = std::make_shared<Core::SaveUserRequest>();
    Core::User& user = request->user;
    user.userID = m_userGuid.toStdString();
    user.loginID = m_loginId.toStdString();
    // The digest is made from the identifier as well as the password, so it belongs to this userID
    // and must be built from the same m_userGuid.
    user.password = MakePasswordDigest(m_userGuid, m_password).toStdString();
    user.userGroupID = m_groupId.toStdString();
    user.name = m_name.toStdString();
    user.description = m_description.toStdString();
    user.email = m_email.toStdString();
    user.ldapUser = m_isLdapUser;
    user.dn = m_dn.toStdString();
    // The login ID decides first: "admin" gets 0 whatever its group. Others get 1 in an
    // administrator group and 2 otherwise. m_isOwner plays no part, so setting it does not change
    // the saved type.
    if (m_loginId == QLatin1String("admin"))
        user.userType = 0;
    else
        user.userType = group != groups.end() && group->second.isAdminGroup ? 1 : 2;
    CLOG_INFO(LogTag::None, "AddUserViewModel::saveUser {} {} type {}", user.userID, user.loginID, user.userType);

    m_bridge->RequestToCoreService(&Core::ICoreService::SaveUser, this, request,
                                   [this](const QCoreServiceReplyPtr& reply) {
                                       const ErrorCode code = reply->errorCode();
                                       CLOG_INFO(LogTag::None, "AddUserViewModel::saveUser answered {}",
                                                 static_cast<int>(code));
                                       // "Success" is a fixed word for the receiver to compare
                                       // with; other outcomes carry the error's text.
                                       emit resultMessage(code == ErrorCode::Success
                                                              ? QStringLiteral("Success")
                                                              : QString::fromStdString(ErrorCodeToString(code)));
                                   });
}

} // namespace Corvane::Viewer
