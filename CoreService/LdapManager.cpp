/*
 * Browses and authenticates users on an LDAP server over encrypted connections. Browsing runs from
 * LdapConnect into SearchUser and keeps its handle in m_ldap, which is closed again once the
 * search is answered; LogIn opens a handle of its own and leaves m_ldap alone. Both paths take the
 * same steps in the same order: InitializeHandle, StartTLS unless the URL is ldaps, then
 * SimpleBind. A failed step releases the handle before returning.
 */
#include "LdapManager.h"

#include "database/DatabaseManager.h"

#include <Log.h>

#include <ldap.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Corvane::Core {

namespace {

bool IsLdapsUrl(const std::string& url)
{
    std::string scheme = url.substr(0, 8);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "ldaps://";
}

timeval ToTimeval(std::chrono::milliseconds ms)
{
    timeval tv{};
    // Splits into whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 us.
    tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
    return tv;
}

void PrintError(const char* operation, int rc)
{
    std::fprintf(stderr, "%s: %s (%d)%s\n", operation, ldap_err2string(rc), rc, "");
}

void PrintAdditionalInfo(LDAP* ld)
{
    char* message = nullptr;
    // The library hands out its own allocated string, which has to go back through ldap_memfree
    // even when it is empty and nothing is printed.
    if (ld && ldap_get_option(ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &message) == LDAP_OPT_SUCCESS && message) {
        if (*message)
            std::fprintf(stderr, "\tadditional info: %s\n", message);
        ldap_memfree(message);
    }
}

int SimpleBind(LDAP* ld, const std::string& dn, const std::string& password)
{
    berval credential{};
    // berval wants a non-const pointer, but the library just reads the password. The length is
    // passed explicitly, so the password is not cut at an embedded zero byte.
    credential.bv_val = const_cast<char*>(password.c_str());
    credential.bv_len = password.size();
    return ldap_sasl_bind_s(ld, dn.c_str(), LDAP_SASL_SIMPLE, &credential, nullptr, nullptr, nullptr);
}

} // namespace

namespace {

LdapManager::Directory DirectoryOf(DatabaseManager* database)
{
    LdapManager::Directory directory;
    // With a null database both functions stay empty. LogIn tests them before calling, so it then
    // finds no user and answers AuthenticationFailed.
    if (database) {
        // The caches are read at the moment of each call, so a changed user or server setting
        // counts from the next login without rebuilding the manager.
        directory.users = [database] { return database->GetUsers(); };
        directory.setting = [database] { return database->GetLdapSetting(); };
    }
    return directory;
}

} // namespace

LdapManager::LdapManager(DatabaseManager* database)
    : LdapManager(DirectoryOf(database))
{
}

LdapManager::LdapManager(Directory directory)
    : LdapManager(std::move(directory), Options())
{
}

LdapManager::LdapManager(Directory directory, Options options)
    : m_database(std::move(directory))
    , m_options(std::move(options))
{
}

void LdapManager::SetCaCertificatesFile(const std::string& path)
{
    // InitializeHandle reads the path once per handle, so a connection already open keeps the
    // authorities it started with.
    std::lock_guard<std::mutex> lock(m_caMutex);
    m_options.caCertificatesFile = path;
}

std::string LdapManager::CaCertificatesFile() const
{
    std::lock_guard<std::mutex> lock(m_caMutex);
    return m_options.caCertificatesFile;
}

LdapManager::~LdapManager()
{
    CloseConnection();
}

void LdapManager::CloseConnection()
{
    // Setting the pointer to null makes a second call harmless, which matters because SearchUser,
    // the error paths and the destructor all come through here.
    if (m_ldap) {
        ldap_unbind_ext_s(m_ldap, nullptr, nullptr);
        m_ldap = nullptr;
    }
}

int LdapManager::InitializeHandle(const std::string& url, LDAP** handle) const
{
    *handle = nullptr;
    // A TLS session (ldaps or StartTLS) only with a certificate that
    // verifies against the trusted authorities.
    int demand = LDAP_OPT_X_TLS_DEMAND;
    // A null handle addresses the library-wide defaults, which new handles inherit, so this goes
    // before ldap_initialize. The same demand is set again on the handle itself further down.
    ldap_set_option(nullptr, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
    if (url.empty())
        return LDAP_PARAM_ERROR; // an empty URL would mean the library's defaults
    LDAP* ld = nullptr;
    // This parses the URL and allocates the handle without contacting the server. An unreachable
    // host shows up at the first real operation, StartTLS or the bind.
    const int rc = ldap_initialize(&ld, url.c_str());
    if (rc != LDAP_SUCCESS || !ld) {
        if (ld)
            ldap_unbind_ext_s(ld, nullptr, nullptr);
        // Keeps the promise that success means a handle: a success code with a null handle is
        // turned into LDAP_LOCAL_ERROR.
        return rc != LDAP_SUCCESS ? rc : LDAP_LOCAL_ERROR;
    }
    // StartTLS is an extended operation of LDAP version 3, so the version has to be set before the
    // caller starts TLS.
    const int version = LDAP_VERSION3;
    // Seconds the server is asked to spend on a search at most. The client's own limit is
    // operationTimeout below, 30 s by default, so the client normally gives up first.
    const int timeLimit = 60;
    ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    ldap_set_option(ld, LDAP_OPT_TIMELIMIT, &timeLimit);
    // Without these a directory that accepts the connection and then says
    // nothing holds the command strand for as long as the socket lives.
    const timeval network = ToTimeval(m_options.networkTimeout);
    const timeval operation = ToTimeval(m_options.operationTimeout);
    ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &network);
    ldap_set_option(ld, LDAP_OPT_TIMEOUT, &operation);
    // Keeps the library from following referrals to other servers; the answer comes from the
    // configured one alone.
    ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
    // Copied under the lock, so another thread may change the path while this handle is being set
    // up. When it is empty, the library's configured authorities stay in force.
    const std::string caFile = CaCertificatesFile();
    if (!caFile.empty())
        ldap_set_option(ld, LDAP_OPT_X_TLS_CACERTFILE, caFile.c_str());
    const int isServer = 0;
    // Builds the handle's TLS context from the options set so far, so it must come last: a CA file
    // or certificate demand set after it would not reach this context. Zero asks for a client
    // context.
    ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &isServer);
    *handle = ld;
    return LDAP_SUCCESS;
}

std::shared_ptr<LdapConnectResponse> LdapManager::LdapConnect(const std::shared_ptr<LdapConnectRequest>& request)
{
    CLOG_DEBUG(LogTag::Service, "LdapManager::LdapConnect Start");
    // The failure paths below fill in errorMessage and leave the success flags as the response was
    // constructed; SearchUser sets those flags. A null request gets the untouched response.
    auto response = std::make_shared<LdapConnectResponse>();
    if (!request)
        return response;
    const LdapSetting& setting = request->ldapSetting;
    // SearchUser takes no arguments and reads the base and filter from these members.
    m_searchBase = setting.searchBase;
    m_searchFilter = setting.searchFilter;
    // InitializeHandle starts by writing null to m_ldap, so a handle still open here would be lost
    // without being released.
    CloseConnection();

    const int initResult = InitializeHandle(setting.serverUrl, &m_ldap);
    if (initResult != LDAP_SUCCESS) {
        // No handle: nothing further may be asked of the library.
        CLOG_DEBUG(LogTag::Service, "[LdapManager] Connection to LDAP server is failed.");
        PrintError("ldap_initialize", initResult);
        response->errorMessage = ldap_err2string(initResult);
        return response;
    }
    CLOG_DEBUG(LogTag::Service, "[LdapManager] LdapConnnect ldap initialize SUCCESS");

    // StartTLS follows the URL, not the request's flag: an "ldap" URL sent
    // with the flag set would otherwise bind in clear text.
    if (!IsLdapsUrl(setting.serverUrl)) {
        const int rc = ldap_start_tls_s(m_ldap, nullptr, nullptr);
        if (rc != LDAP_SUCCESS) {
            // The administrator password is never sent unencrypted.
            CLOG_DEBUG(LogTag::Service, "[LdapManager] LdapConnect ldap_start_tls Failed");
            PrintError("ldap_start_tls_s", rc);
            // The diagnostic text is read from the handle, so it has to be printed before
            // CloseConnection frees it.
            PrintAdditionalInfo(m_ldap);
            CloseConnection();
            response->errorMessage = ldap_err2string(rc);
            return response;
        }
        CLOG_DEBUG(LogTag::Service, "[LdapManager] LdapConnect ldap_start_tls SUCCESS");
    }

    const int rc = SimpleBind(m_ldap, setting.adminDN, setting.adminPassword);
    if (rc != LDAP_SUCCESS) {
        CLOG_DEBUG(LogTag::Service, "[LdapManager] Connection to LDAP server is failed.");
        PrintError("ldap_sasl_bind_s", rc);
        PrintAdditionalInfo(m_ldap);
        CloseConnection();
        response->errorMessage = ldap_err2string(rc);
        return response;
    }
    CLOG_DEBUG(LogTag::Service, "[LdapManager] Connection to LDAP server is successfully done.");
    return SearchUser();
}

std::shared_ptr<LdapConnectResponse> LdapManager::SearchUser()
{
    CLOG_DEBUG(LogTag::Service, "[LdapManager] SearchUser()");
    auto response = std::make_shared<LdapConnectResponse>();
    if (!m_ldap) {
        response->errorMessage = ldap_err2string(LDAP_SERVER_DOWN);
        return response;
    }
    LDAPMessage* result = nullptr;
    // The null attribute list asks for all user attributes, and a null filter makes the library
    // match every object. No size limit is requested, but a server may impose its own; a result
    // cut short that way returns an error code and counts as a failed search.
    const int rc = ldap_search_ext_s(m_ldap, m_searchBase.c_str(), LDAP_SCOPE_SUBTREE,
                                     m_searchFilter.empty() ? nullptr : m_searchFilter.c_str(), nullptr, 0,
                                     nullptr, nullptr, nullptr, LDAP_NO_LIMIT, &result);
    if (rc != LDAP_SUCCESS) {
        CLOG_DEBUG(LogTag::Service, "[LdapManager] SearchUser ldapsearch failed.");
        PrintError("ldap_search_ext_s", rc);
        PrintAdditionalInfo(m_ldap);
        // The bind has already succeeded by now, so the caller can tell a wrong base or filter
        // from a server that refused the connection.
        response->connSuccess = true;
        response->searchSuccess = false;
        response->errorMessage = ldap_err2string(rc);
    } else {
        CLOG_DEBUG(LogTag::Service, "[LdapManager] ldap_search_ext_s successed. User Found : {}",
                   ldap_count_entries(m_ldap, result));
        // A directory answers thousands of people at once: one allocation
        // for the list, not one per doubling.
        const int entries = ldap_count_entries(m_ldap, result);
        response->ldapUsers.reserve(entries > 0 ? static_cast<std::size_t>(entries) : 0);
        for (LDAPMessage* entry = ldap_first_entry(m_ldap, result); entry;
             entry = ldap_next_entry(m_ldap, entry)) {
            LdapUser user;
            if (char* dn = ldap_get_dn(m_ldap, entry)) {
                user.dn = dn;
                ldap_memfree(dn);
            }
            CLOG_DEBUG(LogTag::Service, "[LdapManager] User DN : {}", user.dn);
            // The set is walked in sorted order, so "uid" comes after "sAMAccountName" and
            // overwrites it. An entry with sAMAccountName "jdoe" and uid "1042" ends up with
            // accountName "1042".
            for (const std::string& attribute : m_attributes) {
                // Attribute names are compared without regard to case, so "objectclass" also finds
                // a server's "objectClass". A missing attribute gives null and leaves the field
                // empty.
                berval** values = ldap_get_values_len(m_ldap, entry, attribute.c_str());
                if (!values)
                    continue;
                const int count = ldap_count_values_len(values);
                if (count > 0) {
                    CLOG_DEBUG(LogTag::Service, "[LdapManager] User attr : {}", attribute);
                    // Values carry a length and need not end in a zero byte, hence the
                    // two-argument constructor. For the name and mail attributes just this first
                    // value is used.
                    const std::string first(values[0]->bv_val, values[0]->bv_len);
                    if (attribute == "uid" || attribute == "sAMAccountName") {
                        user.accountName = first;
                    } else if (attribute == "displayName") {
                        user.displayName = first;
                    } else if (attribute == "mail") {
                        user.email = first;
                    } else if (attribute == "objectclass") {
                        // Takes the first value, in the server's order, that m_objectClasses
                        // lists. For "top", "person", "user" the result is "person": "top" is not
                        // listed and the loop stops before "user". The comparison is
                        // case-sensitive.
                        for (int i = 0; i < count && user.objectClass.empty(); ++i) {
                            const std::string value(values[i]->bv_val, values[i]->bv_len);
                            if (std::find(m_objectClasses.begin(), m_objectClasses.end(), value)
                                != m_objectClasses.end())
                                user.objectClass = value;
                        }
                        CLOG_DEBUG(LogTag::Service, "[LdapManager] User objectclass : {}", user.objectClass);
                    }
                }
                ldap_value_free_len(values);
            }
            // Entries without a recognised class, such as organizational units, are left out, so
            // the list can be shorter than the number of entries found.
            if (!user.objectClass.empty())
                response->ldapUsers.push_back(std::move(user));
        }
        response->connSuccess = true;
        response->searchSuccess = true;
        response->errorMessage.clear();
    }
    // The library can return a message along with an error code, so it is freed on both paths,
    // before the handle is closed.
    if (result)
        ldap_msgfree(result);
    CloseConnection();
    return response;
}

ErrorCode LdapManager::LogIn(const std::string& loginId, const std::string& password)
{
    std::string dn;
    if (m_database.users) {
        const std::map<std::string, User> users = m_database.users();
        // The map is keyed by user id, so the login ID has to be searched for. The match is exact,
        // case included.
        for (const auto& [id, user] : users) {
            if (user.loginID == loginId) {
                dn = user.dn;
                break;
            }
        }
    }
    // An unknown login ID and a user stored without a DN both end here, before the server is
    // contacted.
    if (dn.empty())
        return ErrorCode::AuthenticationFailed;
    // A simple bind with an empty password is an unauthenticated bind
    // (RFC 4513 section 5.1.2), which many servers answer with success.
    if (password.empty()) {
        CLOG_DEBUG(LogTag::Service, "LdapManager::LogIn LDAP bind refused - empty password");
        return ErrorCode::AuthenticationFailed;
    }

    // Without a settings source the URL stays empty, which InitializeHandle refuses, so the login
    // ends as LdapFailed.
    const std::string url = m_database.setting ? m_database.setting().serverUrl : std::string();
    LDAP* ld = nullptr;
    const int initResult = InitializeHandle(url, &ld);
    CLOG_DEBUG(LogTag::Service, "LdapManager::LogIn : LDAP initialize {} {}", initResult, url);
    if (initResult != LDAP_SUCCESS)
        return ErrorCode::LdapFailed;

    // LdapFailed is the starting answer, so a timeout, a lost connection or a refusal other than
    // invalid credentials is not reported as a wrong password.
    ErrorCode answer = ErrorCode::LdapFailed;
    if (!IsLdapsUrl(url)) {
        const int tls = ldap_start_tls_s(ld, nullptr, nullptr);
        if (tls != LDAP_SUCCESS) {
            // The password is never sent unencrypted.
            CLOG_DEBUG(LogTag::Service, "LdapManager::LogIn LDAP start_tls not supported.");
            ldap_unbind_ext_s(ld, nullptr, nullptr);
            return ErrorCode::LdapFailed;
        }
        CLOG_DEBUG(LogTag::Service, "LdapManager::LogIn LDAP start_tls SUCCESS.");
    }

    // The bind is the whole password check: the server compares the password, and nothing else is
    // asked over this connection.
    const int rc = SimpleBind(ld, dn, password);
    if (rc == LDAP_SUCCESS) {
        CLOG_DEBUG(LogTag::Service, "LdapManager::LogIn LDAP bind successed.");
        answer = ErrorCode::LdapSuccess;
    } else if (rc == LDAP_INVALID_CREDENTIALS) {
        CLOG_DEBUG(LogTag::Service, "LdapManager::LogIn LDAP bind failed. - wrong password");
        answer = ErrorCode::AuthenticationFailed;
    } else {
        CLOG_DEBUG(LogTag::Service, "LdapManager::LogIn : LDAP bind failed. {}", rc);
    }
    ldap_unbind_ext_s(ld, nullptr, nullptr);
    return answer;
}

} // namespace Corvane::Core
