/*
 * Looks up users in an LDAP directory, lists them in a checkable table and saves the checked ones
 * as users of the core. checkLdapServerUrl sends the connection data and keeps the people found in
 * m_fetched, without showing them. updateLdapSetting stores the settings and, if the server
 * changed, asks for the removal of the earlier LDAP users; showLdapUsers then turns m_fetched into
 * rows. registerLdapUser works on the checked rows, so it comes last. m_serverChanged is set
 * during the check and read by the update, which ties these two calls to that order.
 */
#include "LdapUserViewModel.h"

#include <ErrorCodeText.h>
#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Records/LdapSetting.h>
#include <Records/User.h>
#include <Records/UserGroup.h>
#include <Requests/ServiceAccountRequests.h>
#include <Responses/ServiceAccountResponses.h>
#include <Utility/AddressInput.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace Corvane::Viewer {

namespace {

// Returns true only when the member was really changed, which is the condition for each setter's
// signal.
template <class T>
bool assign(T& member, const T& value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

// The server as the stored settings and the page name it: user information
// and host, without scheme, port or path.
QString serverOf(QUrl url)
{
    // Port -1 means "no port" to QUrl, so "host:389" and "host:636" both become "host". The scheme
    // is not part of the authority either, so going from ldap to ldaps on one host does not count
    // as a new server.
    url.setPort(-1);
    return url.authority();
}

} // namespace

LdapUserViewModel::LdapUserViewModel(QObject* parent)
    : LdapUserViewModel(QCoreServiceManager::Instance(), parent)
{
}

// Five headers are given, while showLdapUsers puts six values into each row; the last one,
// RegisteredCell, only serves the duplicate checks.
LdapUserViewModel::LdapUserViewModel(QCoreServiceManager* bridge, QObject* parent)
    : SetupCheckTableModel({QStringLiteral("Check"), QStringLiteral("ID"), QStringLiteral("Name"),
                            QStringLiteral("Email"), QStringLiteral("DN")},
                           CheckCell, CellCount, parent)
    , m_bridge(bridge)
{
}

void LdapUserViewModel::setServerUrl(const QUrl& value)
{
    if (assign(m_serverUrl, value))
        emit serverUrlChanged();
}

void LdapUserViewModel::setAdminDN(const QString& value)
{
    if (assign(m_adminDN, value))
        emit adminDNChanged();
}

void LdapUserViewModel::setPassword(const QString& value)
{
    if (assign(m_password, value))
        emit passwordChanged();
}

void LdapUserViewModel::setSearchBase(const QString& value)
{
    if (assign(m_searchBase, value))
        emit searchBaseChanged();
}

void LdapUserViewModel::setSearchFilter(const QString& value)
{
    if (assign(m_searchFilter, value))
        emit searchFilterChanged();
}

// `dataRow` indexes rows() directly and must be in range; isDuplicateID, in contrast, takes a row
// number that dataRowOf translates first.
bool LdapUserViewModel::isCheckable(int dataRow) const
{
    // The directory's own administrator is never imported.
    return rows()[static_cast<std::size_t>(dataRow)][IdCell].toString() != QLatin1String("admin");
}

// Returns the reason a URL is refused, or an empty string if it may be used. The specific cases
// come first, so that a user name in the URL or a wrong scheme gets its own message and not the
// general one at the end.
QString LdapUserViewModel::urlProblem(const QUrl& url)
{
    if (!url.userInfo().isEmpty())
        return QCoreApplication::translate("CorvaneLinguist",
                                           "The server URL must not hold a user name or password.");
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("ldap") && scheme != QLatin1String("ldaps"))
        return QCoreApplication::translate("CorvaneLinguist", "The server URL must begin with ldap:// or ldaps://.");
    if (!AddressInput::IsUrl(url.toString(), {QStringLiteral("ldap"), QStringLiteral("ldaps")}))
        return QCoreApplication::translate("CorvaneLinguist", "Please check the Server URL.");
    return {};
}

bool LdapUserViewModel::isServerUrl(const QString& text) const
{
    return AddressInput::IsUrl(text, {QStringLiteral("ldap"), QStringLiteral("ldaps")});
}

// Takes over the stored settings except the bind password: m_password keeps what was typed. The
// members are written directly, so no change signal is emitted.
void LdapUserViewModel::loadLdapSetting()
{
    if (!m_bridge || !m_bridge->DB())
        return;
    const Core::LdapSetting setting = m_bridge->DB()->GetLdapSetting();
    m_serverUrl = QUrl(QString::fromStdString(setting.serverUrl));
    m_adminDN = QString::fromStdString(setting.adminDN);
    m_searchBase = QString::fromStdString(setting.searchBase);
    m_searchFilter = QString::fromStdString(setting.searchFilter);
}

QStringList LdapUserViewModel::getUserGroupList() const
{
    if (!m_bridge || !m_bridge->DB())
        return {};
    QStringList names;
    for (const auto& [id, group] : m_bridge->DB()->GetUserGroups())
        names << QString::fromStdString(group.name);
    std::sort(names.begin(), names.end());
    // The sort puts capitals before small letters, so "Guards", "administrator", "night" is
    // already in order; the move makes it "administrator", "Guards", "night". Index 0 needs no
    // move and -1 means there is no such group.
    const int admin = names.indexOf(QStringLiteral("administrator"));
    if (admin > 0)
        names.move(admin, 0);
    return names;
}

void LdapUserViewModel::checkLdapServerUrl()
{
    if (!m_bridge || !m_bridge->DB())
        return;
    const Core::LdapSetting stored = m_bridge->DB()->GetLdapSetting();
    // Compared only when a server is stored; without one the flag keeps its value.
    if (!stored.serverUrl.empty())
        m_serverChanged = serverOf(QUrl(QString::fromStdString(stored.serverUrl))) != serverOf(m_serverUrl);
    // Rows and found users of the previous check go first, so a refused URL leaves no old result
    // behind.
    clear();
    m_fetched.clear();

    const QString problem = urlProblem(m_serverUrl);
    if (!problem.isEmpty()) {
        // Nothing leaves this computer; the page's wait ends with the reason.
        CLOG_INFO(LogTag::None, "LdapUserViewModel::checkLdapServerUrl refused: {}", problem.toStdString());
        emit connCompleted(false, false, m_serverChanged, 0, problem);
        return;
    }
    auto request = std::make_shared<Core::LdapConnectRequest>();
    request->ldapSetting.serverUrl = m_serverUrl.toString().toStdString();
    request->ldapSetting.adminDN = m_adminDN.toStdString();
    request->ldapSetting.adminPassword = m_password.toStdString();
    request->ldapSetting.searchBase = m_searchBase.toStdString();
    request->ldapSetting.searchFilter = m_searchFilter.toStdString();
    // Encryption follows from the scheme alone, which urlProblem has limited to ldap or ldaps.
    request->isSsl = m_serverUrl.scheme() == QLatin1String("ldaps");
    request->isServerChanged = false;
    CLOG_INFO(LogTag::None, "LdapUserViewModel::checkLdapServerUrl {} changed={}", request->ldapSetting.serverUrl,
              m_serverChanged);
    m_bridge->RequestToCoreService(&Core::ICoreService::LdapConnect, this, request,
                                   [this](const QCoreServiceReplyPtr& reply) {
                                       const auto response = reply->As<Core::LdapConnectResponse>();
                                       if (reply->errorCode() != ErrorCode::Success || !response)
                                           return;
                                       const QString error = QString::fromStdString(response->errorMessage);
                                       // A successful search reports connected, searched and the
                                       // number of users. Otherwise connSuccess tells a failed
                                       // search on a working connection (true, false) from a
                                       // failed connection (false, false), both with a count of 0.
                                       if (response->searchSuccess) {
                                           emit connCompleted(true, true, m_serverChanged,
                                                              static_cast<int>(response->ldapUsers.size()), error);
                                           m_fetched.clear();
                                           m_fetched.reserve(response->ldapUsers.size());
                                           for (const Core::LdapUser& user : response->ldapUsers)
                                               m_fetched.push_back(
                                                   {user.accountName, user.displayName, user.email, user.dn});
                                       } else {
                                           emit connCompleted(response->connSuccess, false, m_serverChanged, 0,
                                                              error);
                                       }
                                   });
}

// Shared by the replies to the settings update and to the user removal. Each success rebuilds the
// table, so the registered marks are worked out again from the user cache.
void LdapUserViewModel::answerResult(int code)
{
    if (code == 0) {
        emit resultMessage(true, QStringLiteral("Success"));
        showLdapUsers();
    } else {
        emit resultMessage(false, QString::fromStdString(ErrorCodeToString(static_cast<ErrorCode>(code))));
    }
}

void LdapUserViewModel::updateLdapSetting()
{
    if (!m_bridge)
        return;
    const QString problem = urlProblem(m_serverUrl);
    if (!problem.isEmpty()) {
        emit resultMessage(false, problem);
        return;
    }
    auto request = std::make_shared<Core::UpdateLdapSettingRequest>();
    request->ldapSetting.serverUrl = m_serverUrl.toString().toStdString();
    request->ldapSetting.adminDN = m_adminDN.toStdString();
    request->ldapSetting.searchBase = m_searchBase.toStdString();
    request->ldapSetting.searchFilter = m_searchFilter.toStdString();
    // The bind password is never part of the stored settings.
    request->ldapSetting.adminPassword.clear();
    CLOG_INFO(LogTag::None, "LdapUserViewModel::updateLdapSetting {} changed={}", request->ldapSetting.serverUrl,
              m_serverChanged);
    m_bridge->RequestToCoreService(&Core::ICoreService::UpdateLdapSetting, this, request,
                                   [this](const QCoreServiceReplyPtr& reply) {
                                       answerResult(static_cast<int>(reply->errorCode()));
                                   });
    // Without a server change the table is filled at once, before the reply arrives; a successful
    // reply then fills it again.
    if (!m_serverChanged) {
        showLdapUsers();
        return;
    }
    // Users imported from the old server cannot log in against the new one.
    auto removal = std::make_shared<Core::RemoveUsersRequest>();
    // Only users marked as LDAP users are collected, so local accounts stay. The request is sent
    // even when the list is empty, and its reply gives a second resultMessage beside that of the
    // update.
    if (m_bridge->DB())
        for (const auto& [id, user] : m_bridge->DB()->GetUsers())
            if (user.ldapUser)
                removal->ids.push_back(user.userID);
    CLOG_INFO(LogTag::None, "LdapUserViewModel::updateLdapSetting removes {} LDAP user(s)", removal->ids.size());
    m_bridge->RequestToCoreService(&Core::ICoreService::RemoveUsers, this, removal,
                                   [this](const QCoreServiceReplyPtr& reply) {
                                       answerResult(static_cast<int>(reply->errorCode()));
                                   });
}

void LdapUserViewModel::showLdapUsers()
{
    if (!m_bridge || !m_bridge->DB())
        return;
    // The login IDs are gathered once into a set, so each found user needs one lookup and not a
    // pass over all users.
    std::set<std::string> logins;
    for (const auto& [id, user] : m_bridge->DB()->GetUsers())
        logins.insert(user.loginID);
    std::vector<Row> rows;
    for (const FoundUser& user : m_fetched) {
        if (user.id == "admin")
            continue;
        // Rows start unchecked. The last value tells whether the login ID already exists, for LDAP
        // and local users alike.
        rows.push_back({false, QString::fromStdString(user.id), QString::fromStdString(user.name),
                        QString::fromStdString(user.email), QString::fromStdString(user.dn),
                        logins.count(user.id) > 0});
    }
    // The rows may change only between these two calls, since attached views drop their indexes
    // and selections on a reset.
    beginResetModel();
    replaceRows(std::move(rows));
    endResetModel();
}

void LdapUserViewModel::clear()
{
    beginResetModel();
    clearRows();
    endResetModel();
}

// A negative result of dataRowOf means no data row, and the answer is then false.
bool LdapUserViewModel::isDuplicateID(int rowNum) const
{
    const int row = dataRowOf(rowNum);
    return row >= 0 && rows()[static_cast<std::size_t>(row)][RegisteredCell].toBool();
}

// True as soon as one checked row has a login ID that exists already; registered rows left
// unchecked do not count.
bool LdapUserViewModel::checkDuplicateUser() const
{
    return std::any_of(rows().begin(), rows().end(),
                       [](const Row& row) { return row[CheckCell].toBool() && row[RegisteredCell].toBool(); });
}

void LdapUserViewModel::registerLdapUser(const QString& userGroupName)
{
    if (!m_bridge || !m_bridge->DB())
        return;
    // A copy taken before the first request, so all rows are compared with the same state.
    const auto users = m_bridge->DB()->GetUsers();
    std::map<std::string, std::string> knownIds; // login ID -> user identifier
    for (const Row& row : rows()) {
        if (!row[CheckCell].toBool())
            continue;
        const std::string login = row[IdCell].toString().toStdString();
        for (const auto& [id, user] : users)
            if (user.loginID == login)
                knownIds[login] = user.userID;
    }
    std::string groupId;
    bool adminGroup = false;
    const std::string groupName = userGroupName.toStdString();
    // The name is resolved to the identifier and administrator flag here, once for all rows. An
    // unknown name leaves the identifier empty and the flag false.
    for (const auto& [id, group] : m_bridge->DB()->GetUserGroups()) {
        if (group.name == groupName) {
            groupId = group.userGroupID;
            adminGroup = group.isAdminGroup;
        }
    }
    for (const Row& row : rows()) {
        if (!row[CheckCell].toBool())
            continue;
        auto request = std::make_shared<Core::SaveUserRequest>();
        Core::User& user = request->user;
        user.loginID = row[IdCell].toString().toStdString();
        const auto known = knownIds.find(user.loginID);
        // A known login ID keeps its identifier, so the request names the existing user and does
        // not add a second one with the same login ID.
        user.userID = known != knownIds.end() ? known->second : QCoreServiceManager::newUuidStd();
        // No local password: the core asks the directory for every login of
        // an LDAP user.
        user.password.clear();
        user.userGroupID = groupId;
        user.name = row[NameCell].toString().toStdString();
        // The same values as in the user editor: 1 for an administrator group, 2 for others. 0 is
        // not given here.
        user.userType = adminGroup ? 1 : 2;
        user.email = row[EmailCell].toString().toStdString();
        user.ldapUser = true;
        user.dn = row[DnCell].toString().toStdString();
        CLOG_INFO(LogTag::None, "LdapUserViewModel::registerLdapUser {} {} group {}", user.userID, user.loginID,
                  groupId);
        // One request per checked row, so three checked users can give three resultMessage
        // signals, and one may fail while the others succeed.
        m_bridge->RequestToCoreService(&Core::ICoreService::SaveUser, this, request,
                                       [this](const QCoreServiceReplyPtr& reply) {
                                           const ErrorCode code = reply->errorCode();
                                           if (code == ErrorCode::Success)
                                               emit resultMessage(true, QStringLiteral("Success"));
                                           else
                                               emit resultMessage(
                                                   false, QString::fromStdString(ErrorCodeToString(code)));
                                       });
    }
}

} // namespace Corvane::Viewer
