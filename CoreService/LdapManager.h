#pragma once

#include "LdapManagerTypes.h"

#include <ErrorCode.h>
#include <Records/LdapSetting.h>
#include <Records/User.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct ldap; // libldap's connection handle (LDAP)

namespace Corvane::Core {

class DatabaseManager;

// The core's client of a directory server (libldap, LDAP v3, simple bind):
// browsing users for the user setup screen and checking the password of an
// LDAP user at login. Runs on the core's command strand only; the calls
// block while the server answers, bounded by the time-outs below.
class LdapManager : public std::enable_shared_from_this<LdapManager>
{
public:
    // What the manager reads of the database manager's caches.
    struct Directory
    {
        std::function<std::map<std::string, User>()> users; // user id to user
        std::function<LdapSetting()> setting;               // the stored LDAP settings
    };

    struct Options
    {
        // Extra trusted certificate authorities (PEM) beside the system's.
        std::string caCertificatesFile;
        // Limit of the TCP connect to the server (whole seconds are safest:
        // the library's handshake loop counts seconds).
        std::chrono::milliseconds networkTimeout{10000};
        // Limit of each operation (StartTLS, bind, search) on the client
        // side, so a server that stops answering cannot hold the strand.
        std::chrono::milliseconds operationTimeout{30000};
    };

    // Reads the user map and the LDAP settings of the database manager,
    // which must outlive the manager (both live as long as the core).
    explicit LdapManager(DatabaseManager* database);
    explicit LdapManager(Directory directory);
    LdapManager(Directory directory, Options options);
    ~LdapManager();
    LdapManager(const LdapManager&) = delete;
    LdapManager& operator=(const LdapManager&) = delete;

    std::shared_ptr<LdapConnectResponse> LdapConnect(const std::shared_ptr<LdapConnectRequest>& request);

    // LdapSuccess: the bind as the user's DN succeeded; AuthenticationFailed:
    // wrong or empty password, or no DN; LdapFailed: anything else.
    ErrorCode LogIn(const std::string& loginId, const std::string& password);

    // The viewer's extra trusted authorities (PEM file; empty: the system's
    // only). Any thread; the next connection uses it.
    void SetCaCertificatesFile(const std::string& path);
    std::string CaCertificatesFile() const;

private:
    std::shared_ptr<LdapConnectResponse> SearchUser();
    // ldap_initialize and the options of the handle; the libldap code, and
    // no handle unless it is 0.
    int InitializeHandle(const std::string& url, ldap** handle) const;
    void CloseConnection();

    Directory m_database;
    ldap* m_ldap = nullptr;
    std::string m_searchBase;
    std::string m_searchFilter;
    const std::set<std::string> m_attributes{"displayName", "mail", "objectclass", "sAMAccountName", "uid"};
    const std::vector<std::string> m_objectClasses{"user", "person", "inetOrgPerson", "posixAccount",
                                                   "organizationalPerson"};
    Options m_options;
    mutable std::mutex m_caMutex; // guards m_options.caCertificatesFile
};

} // namespace Corvane::Core
