// A directory server's search results come from outside. A directory on
// loopback, speaking LDAP over TLS, answers the bind and then the user
// search with what the input makes of it: entries built from the input
// (names, attribute types, any number of values of any bytes) and a result
// code, or the input's bytes as they are; then it closes the connection.
// Whatever it answers, the user
// list must hold only people of the known object classes, read from the
// entries sent, and the manager must come back.
#include "LdapManager.h"

#include <lber.h>
#include <ldap.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <spdlog/spdlog.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane;
using namespace Corvane::Core;

namespace {

// The input read front to back; past its end every read gives zeros.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::string text()
    {
        const size_t length = byte();
        const size_t take = std::min(length, m_size - std::min(m_at, m_size));
        std::string out(reinterpret_cast<const char*>(m_data) + m_at, take);
        m_at += take;
        return out;
    }
    std::string rest() { return m_at < m_size ? std::string(reinterpret_cast<const char*>(m_data) + m_at, m_size - m_at) : std::string(); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

std::string Encoded(BerElement* ber)
{
    berval* value = nullptr;
    std::string out;
    if (ber_flatten(ber, &value) == 0 && value) {
        out.assign(value->bv_val, value->bv_len);
        ber_bvfree(value);
    }
    ber_free(ber, 1);
    return out;
}

std::string Result(int messageId, ber_tag_t tag, int code)
{
    BerElement* ber = ber_alloc_t(LBER_USE_DER);
    ber_printf(ber, "{it{ess}}", messageId, tag, code, "", "");
    return Encoded(ber);
}

// What the directory answers to the search, from the input.
std::string SearchAnswer(const uint8_t* data, size_t size, size_t* entriesSent)
{
    Reader in(data, size);
    const uint8_t mode = in.byte();
    *entriesSent = 0;
    if (mode & 1)
        return in.rest(); // as it is
    static const char* const kTypes[] = {"uid", "sAMAccountName", "displayName", "mail", "objectclass", "objectClass", "cn"};
    static const char* const kClasses[] = {"user", "person", "inetOrgPerson", "posixAccount", "organizationalPerson", "top"};
    const int messageId = (mode & 2) ? 9 : 2; // now and then an id the client never asked with
    std::string out;
    const int entries = in.byte() % 6;
    for (int e = 0; e < entries; ++e) {
        BerElement* ber = ber_alloc_t(LBER_USE_DER);
        const std::string dn = in.text();
        ber_printf(ber, "{it{s{", messageId, LDAP_RES_SEARCH_ENTRY, dn.c_str());
        const int attributes = in.byte() % 6;
        for (int a = 0; a < attributes; ++a) {
            const uint8_t pick = in.byte();
            const std::string type = pick % 8 < 7 ? std::string(kTypes[pick % 8]) : in.text();
            ber_printf(ber, "{s[", type.c_str());
            const int values = in.byte() % 4;
            for (int v = 0; v < values; ++v) {
                const uint8_t choice = in.byte();
                const std::string value = choice < 64 ? std::string(kClasses[choice % 6]) : in.text();
                ber_printf(ber, "o", value.data(), static_cast<ber_len_t>(value.size()));
            }
            ber_printf(ber, "]N}");
        }
        ber_printf(ber, "N}N}N}");
        out += Encoded(ber);
        ++*entriesSent;
    }
    return out + Result(messageId, LDAP_RES_SEARCH_RESULT, in.byte() % 4 == 0 ? LDAP_SUCCESS : in.byte());
}

// A one-connection-at-a-time LDAP server over TLS on loopback.
class Directory
{
public:
    Directory(const std::string& certificate, const std::string& key)
    {
        m_context = SSL_CTX_new(TLS_server_method());
        if (!m_context || SSL_CTX_use_certificate_chain_file(m_context, certificate.c_str()) != 1
            || SSL_CTX_use_PrivateKey_file(m_context, key.c_str(), SSL_FILETYPE_PEM) != 1)
            std::abort();
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 4) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    int port() const { return m_port; }
    void answerWith(std::string search)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_search = std::move(search);
    }

private:
    // One LDAP message: its tag, length and content, or false at the end.
    static bool ReadMessage(SSL* tls, int* messageTag)
    {
        unsigned char head[2];
        if (SSL_read(tls, head, 2) != 2 || head[0] != 0x30)
            return false;
        size_t length = head[1];
        if (head[1] & 0x80) {
            const int bytes = head[1] & 0x7f;
            if (bytes < 1 || bytes > 4)
                return false;
            unsigned char more[4];
            if (SSL_read(tls, more, bytes) != bytes)
                return false;
            length = 0;
            for (int i = 0; i < bytes; ++i)
                length = (length << 8) | more[i];
        }
        std::vector<unsigned char> body(length);
        size_t got = 0;
        while (got < length) {
            const int n = SSL_read(tls, body.data() + got, static_cast<int>(length - got));
            if (n <= 0)
                return false;
            got += static_cast<size_t>(n);
        }
        // INTEGER message id, then the operation's tag.
        if (length < 3 || body[0] != 0x02 || 2u + body[1] >= length)
            return false;
        *messageTag = body[2 + body[1]];
        return true;
    }

    void serve()
    {
        for (;;) {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            std::string search;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                search = m_search;
            }
            SSL* tls = SSL_new(m_context);
            SSL_set_fd(tls, connection);
            int tag = 0;
            if (SSL_accept(tls) == 1 && ReadMessage(tls, &tag) && tag == 0x60) { // bind
                const std::string bound = Result(1, LDAP_RES_BIND, LDAP_SUCCESS);
                SSL_write(tls, bound.data(), static_cast<int>(bound.size()));
                // The answer to the search, then the end of the connection:
                // a client still waiting for more hears that at once.
                if (ReadMessage(tls, &tag) && tag == 0x63 && !search.empty())
                    SSL_write(tls, search.data(), static_cast<int>(search.size()));
            }
            SSL_shutdown(tls);
            SSL_free(tls);
            ::close(connection);
            ERR_clear_error();
        }
    }

    SSL_CTX* m_context = nullptr;
    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::string m_search;
    std::thread m_thread;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = "/tmp/fuzz_ldap_results." + std::to_string(::getpid());
    static Directory* directory = nullptr;
    static std::shared_ptr<LdapManager> manager;
    if (!directory) {
        spdlog::set_level(spdlog::level::off);
        // The directory writes to connections the client may have closed.
        std::signal(SIGPIPE, SIG_IGN);
        const std::string made = "mkdir -p '" + folder + "' && cd '" + folder
                                 + "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes"
                                   " -keyout key.pem -out cert.pem -days 30 -subj /CN=localhost"
                                   " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 >/dev/null 2>&1";
        if (std::system(made.c_str()) != 0)
            std::abort();
        directory = new Directory(folder + "/cert.pem", folder + "/key.pem");
        LdapManager::Options options;
        options.caCertificatesFile = folder + "/cert.pem";
        options.networkTimeout = std::chrono::milliseconds(5000);
        options.operationTimeout = std::chrono::milliseconds(5000);
        manager = std::make_shared<LdapManager>(LdapManager::Directory{}, options);
    }
    size_t entriesSent = 0;
    directory->answerWith(SearchAnswer(data, size, &entriesSent));

    auto request = std::make_shared<LdapConnectRequest>();
    request->ldapSetting.serverUrl = "ldaps://127.0.0.1:" + std::to_string(directory->port());
    request->ldapSetting.adminDN = "cn=admin,dc=example";
    request->ldapSetting.adminPassword = "secret";
    request->ldapSetting.searchBase = "dc=example";
    const auto response = manager->LdapConnect(request);
    if (!response)
        std::abort();
    if (response->searchSuccess && !response->connSuccess)
        std::abort();
    static const std::vector<std::string> kKnown = {"user", "person", "inetOrgPerson", "posixAccount",
                                                   "organizationalPerson"};
    for (const LdapUser& user : response->ldapUsers)
        if (std::find(kKnown.begin(), kKnown.end(), user.objectClass) == kKnown.end())
            std::abort();
    if ((data && size && !(data[0] & 1)) && response->ldapUsers.size() > entriesSent)
        std::abort();
    return 0;
}
