#include "SmtpClient.h"

#include <QSysInfo>
#include <QtGlobal>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <mutex>
#include <set>
#include <string>

namespace Corvane {

namespace {

// libcurl's global set-up is not thread-safe in every build; a function
// static runs it once, whichever thread sends the first mail. It is never
// undone: clients may live until the process ends.
bool CurlReady()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// A name for EHLO: the host name when it is a plain domain, else a literal.
std::string HeloName()
{
    const QByteArray name = QSysInfo::machineHostName().toLatin1();
    if (name.isEmpty() || name.size() > 253)
        return "[127.0.0.1]";
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                        || c == '-' || c == '.';
        if (!ok)
            return "[127.0.0.1]";
    }
    return name.toStdString();
}

long CeilSeconds(std::chrono::milliseconds ms)
{
    return std::max<long>(1, static_cast<long>((ms.count() + 999) / 1000));
}

// The failure of a transfer that ended with `code` in a step other than
// the login's refusal or the TLS handshake, which the steps tell apart.
SmtpClient::Failure TransferFailure(CURLcode code, SmtpClient::Failure otherwise)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return SmtpClient::Failure::Unreachable;
    case CURLE_OPERATION_TIMEDOUT:
        return SmtpClient::Failure::TimedOut;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return SmtpClient::Failure::CertificateNotTrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
        return SmtpClient::Failure::TlsFailed;
    case CURLE_LOGIN_DENIED:
        return SmtpClient::Failure::LoginRefused;
    case CURLE_ABORTED_BY_CALLBACK:
        return SmtpClient::Failure::Aborted;
    default:
        return otherwise;
    }
}

struct SlistDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

} // namespace

// libcurl runs the SMTP dialogue (greeting, EHLO, STARTTLS, AUTH, MAIL,
// RCPT, DATA with dot-stuffing, QUIT) one transfer at a time; this class
// keeps the step-by-step interface on top of it. libcurl logs in only while
// it sets up a connection, so connectToHost() checks the server with a NOOP
// on a connection without credentials, login() opens a second connection
// that authenticates, and sendMail() goes over whichever of the two matches
// (libcurl reuses a cached connection only for the same credentials). The
// multi handle holds at most one idle connection, so the first one is
// closed once the logged-in one is kept.
struct SmtpClient::Impl
{
    std::string host;
    int port = 25;
    ConnectionType type = TcpConnection;
    QString user;
    QString password;
    QString caFile;
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds ioTimeout{30000};

    std::atomic<bool> aborted{false};
    std::mutex mutex; // guards multi and sockets against abort() from another thread
    CURLM* multi = nullptr;
    std::set<curl_socket_t> sockets;

    CURL* easy = nullptr;
    bool connected = false;
    bool loggedIn = false;
    bool authSent = false; // an AUTH command went out in the current transfer
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray upload;
    qsizetype uploaded = 0;
    QString lastError;
    Failure failure = Failure::None;

    ~Impl() { close(); }

    bool fail(Failure why, const std::string& text)
    {
        failure = aborted ? Failure::Aborted : why;
        lastError = QString::fromStdString(text);
        close();
        return false;
    }

    // Whether the server greets in clear text ("220 ..."): what a plain
    // SMTP relay or a STARTTLS port does where TLS from the first byte was
    // asked for. Only the greeting is read; nothing is sent.
    bool greetsInClearText()
    {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const std::string portText = std::to_string(port);
        if (getaddrinfo(host.c_str(), portText.c_str(), &hints, &found) != 0 || !found)
            return false;
        bool clearText = false;
        // The greeting that broke the handshake came at once; a TLS server
        // says nothing first, so the wait stays short.
        const int timeoutMs = static_cast<int>(std::min<long long>((connectTimeout + ioTimeout).count(), 3000));
        for (addrinfo* at = found; at && !clearText && !aborted; at = at->ai_next) {
            const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at->ai_protocol);
            if (fd < 0)
                continue;
            {
                std::lock_guard<std::mutex> lock(mutex);
                sockets.insert(fd);
            }
            pollfd watched{fd, POLLOUT, 0};
            const bool connecting = ::connect(fd, at->ai_addr, at->ai_addrlen) == 0 || errno == EINPROGRESS;
            if (connecting && ::poll(&watched, 1, timeoutMs) == 1 && (watched.revents & POLLOUT)) {
                int error = 0;
                socklen_t length = sizeof error;
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
                    watched = {fd, POLLIN, 0};
                    char greeting[4] = {};
                    if (::poll(&watched, 1, timeoutMs) == 1 && ::recv(fd, greeting, sizeof greeting, MSG_PEEK) == 4)
                        clearText = greeting[0] >= '2' && greeting[0] <= '5' && greeting[1] >= '0' && greeting[1] <= '9'
                                    && greeting[2] >= '0' && greeting[2] <= '9'
                                    && (greeting[3] == ' ' || greeting[3] == '-');
                }
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                sockets.erase(fd);
            }
            ::close(fd);
        }
        freeaddrinfo(found);
        return clearText;
    }

    // Closes every connection (a cached one says QUIT first, bounded by the
    // reply time-out, or at once after abort() shut its socket down).
    void close()
    {
        CURLM* oldMulti = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            std::swap(oldMulti, multi);
        }
        if (oldMulti)
            curl_multi_cleanup(oldMulti);
        if (easy) {
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        connected = false;
        loggedIn = false;
        upload.clear();
    }

    std::string where() const { return host + ":" + std::to_string(port); }

    std::string describe(CURLcode code) const
    {
        if (code == CURLE_ABORTED_BY_CALLBACK || aborted)
            return "aborted";
        return errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
    }

    static curl_socket_t OpenSocket(void* clientp, curlsocktype, curl_sockaddr* address)
    {
        auto* d = static_cast<Impl*>(clientp);
        if (d->aborted)
            return CURL_SOCKET_BAD;
        const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd >= 0) {
            std::lock_guard<std::mutex> lock(d->mutex);
            d->sockets.insert(fd);
        }
        return fd;
    }

    static int CloseSocket(void* clientp, curl_socket_t fd)
    {
        auto* d = static_cast<Impl*>(clientp);
        std::lock_guard<std::mutex> lock(d->mutex);
        d->sockets.erase(fd);
        return ::close(fd);
    }

    static size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

    static size_t ReadBody(char* buffer, size_t size, size_t count, void* userdata)
    {
        auto* d = static_cast<Impl*>(userdata);
        const size_t n = std::min(size * count, static_cast<size_t>(d->upload.size() - d->uploaded));
        std::memcpy(buffer, d->upload.constData() + d->uploaded, n);
        d->uploaded += static_cast<qsizetype>(n);
        return n;
    }

    // Sees which commands go out, only to learn whether AUTH was sent;
    // nothing is logged (the line carries the credentials).
    static int Trace(CURL*, curl_infotype type, char* data, size_t size, void* userp)
    {
        if (type == CURLINFO_HEADER_OUT && size >= 5 && strncasecmp(data, "AUTH ", 5) == 0)
            static_cast<Impl*>(userp)->authSent = true;
        return 0;
    }

    // Extra authorities are added to the store libcurl already filled with
    // the system's, so that both are trusted.
    static CURLcode AddCaFile(CURL*, void* sslCtx, void* userp)
    {
        const QByteArray path = static_cast<Impl*>(userp)->caFile.toLocal8Bit();
        if (SSL_CTX_load_verify_locations(static_cast<SSL_CTX*>(sslCtx), path.constData(), nullptr) != 1)
            return CURLE_SSL_CACERT_BADFILE;
        return CURLE_OK;
    }

    std::string url(std::string& error) const
    {
        CURLU* u = curl_url();
        if (!u) {
            error = "out of memory";
            return {};
        }
        // The host goes in as a host only: a stored value cannot add a
        // user, a path or another port to the URL.
        const std::string hostPart = host.find(':') != std::string::npos && host.front() != '['
                                         ? "[" + host + "]" : host;
        const std::string portText = std::to_string(port);
        const std::string path = "/" + HeloName(); // libcurl's EHLO name
        char* full = nullptr;
        if (curl_url_set(u, CURLUPART_SCHEME, type == SslConnection ? "smtps" : "smtp", 0) != CURLUE_OK
            || curl_url_set(u, CURLUPART_HOST, hostPart.c_str(), 0) != CURLUE_OK
            || curl_url_set(u, CURLUPART_PORT, portText.c_str(), 0) != CURLUE_OK
            || curl_url_set(u, CURLUPART_PATH, path.c_str(), CURLU_URLENCODE) != CURLUE_OK
            || curl_url_get(u, CURLUPART_URL, &full, 0) != CURLUE_OK)
            error = "invalid server address " + host;
        std::string result = full ? full : "";
        curl_free(full);
        curl_url_cleanup(u);
        return result;
    }

    bool setUp()
    {
        if (!CurlReady())
            return fail(Failure::Other, "cannot initialise libcurl");
        std::string error;
        const std::string address = url(error);
        if (!error.empty())
            return fail(Failure::InvalidAddress, error);
        easy = curl_easy_init();
        CURLM* newMulti = curl_multi_init();
        {
            std::lock_guard<std::mutex> lock(mutex);
            multi = newMulti;
        }
        if (!easy || !multi)
            return fail(Failure::Other, "cannot initialise libcurl");
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 1L);

        CURL* e = easy;
        curl_easy_setopt(e, CURLOPT_URL, address.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        curl_easy_setopt(e, CURLOPT_PROXY, ""); // mail goes straight to the server
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Discard);
        curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
        curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &CloseSocket);
        curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, this);
        curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Trace);
        curl_easy_setopt(e, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(e, CURLOPT_SASL_IR, 1L);

        // Implicit TLS comes from the smtps scheme; STARTTLS must succeed or
        // the session ends before anything else is said in clear text.
        curl_easy_setopt(e, CURLOPT_USE_SSL, type == TcpConnection ? CURLUSESSL_NONE : CURLUSESSL_ALL);
        curl_easy_setopt(e, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty()) {
            curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L); // the store is changed per connection
            curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &AddCaFile);
            curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, this);
        }

        // The TCP connect and the whole greeting, TLS and login exchange
        // fit in the connect limit plus one reply; each later reply in the
        // reply limit; an upload that stalls for that long ends too.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>((connectTimeout + ioTimeout).count()));
        curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, CeilSeconds(ioTimeout));
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, CeilSeconds(ioTimeout));
        return true;
    }

    void setCredentials(bool on)
    {
        const QByteArray u = user.toUtf8();
        const QByteArray p = password.toUtf8();
        curl_easy_setopt(easy, CURLOPT_USERNAME, on ? u.constData() : nullptr);
        curl_easy_setopt(easy, CURLOPT_PASSWORD, on ? p.constData() : nullptr);
    }

    // Runs one transfer to its end, checking for abort() between waits.
    CURLcode perform()
    {
        errorBuffer[0] = '\0';
        authSent = false;
        if (curl_multi_add_handle(multi, easy) != CURLM_OK)
            return CURLE_FAILED_INIT;
        CURLcode result = CURLE_FAILED_INIT;
        for (;;) {
            if (aborted) {
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
            bool done = false;
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    result = message->data.result;
                    done = true;
                }
            }
            if (done || running == 0)
                break;
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Removing a transfer still under way drops its connection unsaid.
        curl_multi_remove_handle(multi, easy);
        return result;
    }
};

SmtpClient::SmtpClient(const QString& host, int port, ConnectionType connectionType)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->host = host.toStdString();
    m_impl->port = port;
    m_impl->type = connectionType;
}

SmtpClient::~SmtpClient() = default;

void SmtpClient::setUser(const QString& user) { m_impl->user = user; }
void SmtpClient::setPassword(const QString& password) { m_impl->password = password; }
void SmtpClient::setCaCertificatesFile(const QString& path) { m_impl->caFile = path; }

void SmtpClient::setTimeouts(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds ioTimeout)
{
    m_impl->connectTimeout = connectTimeout;
    m_impl->ioTimeout = ioTimeout;
}

bool SmtpClient::connectToHost()
{
    Impl& d = *m_impl;
    d.close();
    d.lastError.clear();
    d.failure = Failure::None;
    if (d.aborted)
        return d.fail(Failure::Aborted, "aborted");
    if (d.host.empty() || d.port <= 0 || d.port > 65535)
        return d.fail(Failure::InvalidAddress, "invalid server address or port");
    if (!d.setUp())
        return false;
    d.setCredentials(false);
    curl_easy_setopt(d.easy, CURLOPT_CUSTOMREQUEST, "NOOP");
    const CURLcode result = d.perform();
    if (result != CURLE_OK) {
        Failure why = TransferFailure(result, Failure::Other);
        // A handshake that fails at once against a server greeting in clear
        // text: a plain relay or a STARTTLS port.
        if (result == CURLE_SSL_CONNECT_ERROR && d.type == SslConnection && !d.aborted && d.greetsInClearText())
            why = Failure::ClearTextServer;
        return d.fail(why, "cannot connect to " + d.where() + ": " + d.describe(result));
    }
    d.connected = true;
    return true;
}

bool SmtpClient::login()
{
    Impl& d = *m_impl;
    if (!d.connected)
        return d.fail(Failure::Other, "not connected");
    d.setCredentials(true);
    curl_easy_setopt(d.easy, CURLOPT_CUSTOMREQUEST, "NOOP");
    const CURLcode result = d.perform();
    if (result != CURLE_OK)
        return d.fail(TransferFailure(result, Failure::LoginRefused),
                      "login to " + d.where() + " failed: " + d.describe(result));
    // libcurl skips AUTH when the server offers none; that is no login.
    if (!d.authSent)
        return d.fail(Failure::NoLoginOffered, "server offers no login (AUTH)");
    d.loggedIn = true;
    return true;
}

bool SmtpClient::sendMail(const MimeMessage& message)
{
    Impl& d = *m_impl;
    if (!d.connected)
        return d.fail(Failure::Other, "not connected");
    const std::vector<EmailAddress> recipients = message.getAllRecipients();
    if (!message.getSender().isValid())
        return d.fail(Failure::MailRefused, "invalid sender address");
    if (recipients.empty())
        return d.fail(Failure::MailRefused, "no recipient");
    Slist rcpt;
    for (const EmailAddress& recipient : recipients) {
        if (!recipient.isValid())
            return d.fail(Failure::MailRefused, "invalid recipient address");
        curl_slist* grown = curl_slist_append(rcpt.get(), ("<" + recipient.getAddress().toStdString() + ">").c_str());
        if (!grown)
            return d.fail(Failure::Other, "out of memory");
        rcpt.release();
        rcpt.reset(grown);
    }
    const std::string from = "<" + message.getSender().getAddress().toStdString() + ">";

    // The message already has CRLF line ends; libcurl adds the dot-stuffing
    // and the final "." line.
    d.upload = message.toString();
    d.uploaded = 0;
    CURL* e = d.easy;
    d.setCredentials(d.loggedIn);
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &Impl::ReadBody);
    curl_easy_setopt(e, CURLOPT_READDATA, &d);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(d.upload.size()));
    const CURLcode result = d.perform();
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(e, CURLOPT_UPLOAD, 0L);
    d.upload.clear();
    if (result != CURLE_OK)
        return d.fail(TransferFailure(result, Failure::MailRefused),
                      "sending to " + d.where() + " failed: " + d.describe(result));
    return true;
}

void SmtpClient::quit() { m_impl->close(); }

void SmtpClient::abort()
{
    m_impl->aborted = true;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    for (const curl_socket_t fd : m_impl->sockets)
        ::shutdown(fd, SHUT_RDWR);
    if (m_impl->multi)
        curl_multi_wakeup(m_impl->multi);
}

QString SmtpClient::lastError() const { return m_impl->lastError; }

SmtpClient::Failure SmtpClient::failure() const { return m_impl->failure; }

namespace {

struct FailureEntry
{
    SmtpClient::Failure failure;
    const char* name;
    const char* text;
};

const FailureEntry kFailures[] = {
    {SmtpClient::Failure::None, "None", ""},
    {SmtpClient::Failure::InvalidAddress, "InvalidAddress",
     QT_TRANSLATE_NOOP("CorvaneLinguist", "The server address or port is not valid.")},
    {SmtpClient::Failure::Unreachable, "Unreachable",
     QT_TRANSLATE_NOOP("CorvaneLinguist", "The server cannot be reached at this address and port.")},
    {SmtpClient::Failure::TimedOut, "TimedOut",
     QT_TRANSLATE_NOOP("CorvaneLinguist", "The server did not answer in time.")},
    {SmtpClient::Failure::ClearTextServer, "ClearTextServer",
     QT_TRANSLATE_NOOP("CorvaneLinguist", "The server answers without encryption (a plain SMTP relay or a STARTTLS "
                                          "port): the server must use TLS from the start (SMTPS).")},
    {SmtpClient::Failure::CertificateNotTrusted, "CertificateNotTrusted",
     QT_TRANSLATE_NOOP("CorvaneLinguist", "The server's certificate is not trusted: its authority must be in the "
                                          "system's or in the program's trusted CA file.")},
    {SmtpClient::Failure::TlsFailed, "TlsFailed",
     QT_TRANSLATE_NOOP("CorvaneLinguist", "The encrypted connection to the server failed.")},
    {SmtpClient::Failure::LoginRefused, "LoginRefused",
     QT_TRANSLATE_NOOP("CorvaneLinguist", "The server refused the ID or the password.")},
    {SmtpClient::Failure::NoLoginOffered, "NoLoginOffered",
     QT_TRANSLATE_NOOP("CorvaneLinguist", "The server offers no login.")},
    {SmtpClient::Failure::MailRefused, "MailRefused",
     QT_TRANSLATE_NOOP("CorvaneLinguist", "The server refused the sender, the recipient or the message.")},
    {SmtpClient::Failure::Aborted, "Aborted", QT_TRANSLATE_NOOP("CorvaneLinguist", "The sending was stopped.")},
    {SmtpClient::Failure::Other, "Other", QT_TRANSLATE_NOOP("CorvaneLinguist", "The server could not be used.")},
};

const FailureEntry& EntryOf(SmtpClient::Failure failure)
{
    for (const FailureEntry& entry : kFailures)
        if (entry.failure == failure)
            return entry;
    return kFailures[std::size(kFailures) - 1];
}

} // namespace

const char* SmtpClient::failureText(Failure failure) { return EntryOf(failure).text; }

const char* SmtpClient::failureName(Failure failure) { return EntryOf(failure).name; }

SmtpClient::Failure SmtpClient::failureFromName(const std::string& name)
{
    for (const FailureEntry& entry : kFailures)
        if (name == entry.name)
            return entry.failure;
    return Failure::Other;
}

bool SmtpClient::isEncrypted() const { return m_impl->connected && m_impl->type != TcpConnection; }

} // namespace Corvane
