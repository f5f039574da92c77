#include "SmtpClient.h"

#include "SmtpEncoding.h"
#include "SmtpReplyReader.h"

#include <QSysInfo>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

namespace Corvane {

namespace {

// TLS writes go through write(2), which raises SIGPIPE when the server has
// gone. Block it on this thread for the write and swallow a pending one, so
// a vanished server is an error, not the end of the process.
class SigpipeGuard
{
public:
    SigpipeGuard()
    {
        sigset_t pipeSet;
        sigemptyset(&pipeSet);
        sigaddset(&pipeSet, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSet, &m_old);
    }
    ~SigpipeGuard()
    {
        if (!m_wasPending) {
            sigset_t pipeSet;
            sigemptyset(&pipeSet);
            sigaddset(&pipeSet, SIGPIPE);
            const timespec zero{0, 0};
            while (sigtimedwait(&pipeSet, nullptr, &zero) > 0) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }

private:
    sigset_t m_old{};
    bool m_wasPending = false;
};

std::string OpenSslErrorText()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return "TLS error";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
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

bool IsIpLiteral(const std::string& host)
{
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

} // namespace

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

    std::mutex fdMutex; // guards fd against abort() from another thread
    int fd = -1;
    std::atomic<bool> aborted{false};
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    SmtpReplyReader reader;
    std::vector<std::string> extensions; // EHLO lines after the greeting line
    QString lastError;

    ~Impl() { close(); }

    bool fail(const std::string& text)
    {
        lastError = QString::fromStdString(text);
        close();
        return false;
    }

    void close()
    {
        if (ssl) {
            SSL_free(ssl);
            ssl = nullptr;
        }
        if (ctx) {
            SSL_CTX_free(ctx);
            ctx = nullptr;
        }
        std::lock_guard<std::mutex> lock(fdMutex);
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        reader = SmtpReplyReader();
        extensions.clear();
    }

    bool connectTcp()
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* result = nullptr;
        const std::string service = std::to_string(port);
        const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
        if (rc != 0 || !result)
            return fail("cannot resolve " + host + ": " + gai_strerror(rc));
        std::string error = "no address";
        for (addrinfo* ai = result; ai; ai = ai->ai_next) {
            const int s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
            if (s < 0) {
                error = std::strerror(errno);
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(fdMutex);
                fd = s;
            }
            if (waitConnected(s, ai, error))
                break;
            std::lock_guard<std::mutex> lock(fdMutex);
            ::close(fd);
            fd = -1;
        }
        freeaddrinfo(result);
        if (fd < 0)
            return fail("cannot connect to " + host + ":" + service + ": " + error);
        const int flags = fcntl(fd, F_GETFL);
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        timeval tv{};
        tv.tv_sec = static_cast<time_t>(ioTimeout.count() / 1000);
        tv.tv_usec = static_cast<suseconds_t>((ioTimeout.count() % 1000) * 1000);
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        return true;
    }

    bool waitConnected(int s, const addrinfo* ai, std::string& error)
    {
        if (::connect(s, ai->ai_addr, ai->ai_addrlen) == 0)
            return true;
        if (errno != EINPROGRESS) {
            error = std::strerror(errno);
            return false;
        }
        // Short slices so that abort() is seen while connecting.
        auto left = connectTimeout;
        while (left.count() > 0 && !aborted) {
            const auto slice = std::min(left, std::chrono::milliseconds(100));
            pollfd p{s, POLLOUT, 0};
            const int n = ::poll(&p, 1, static_cast<int>(slice.count()));
            if (n > 0) {
                int soError = 0;
                socklen_t len = sizeof soError;
                getsockopt(s, SOL_SOCKET, SO_ERROR, &soError, &len);
                if (soError == 0)
                    return true;
                error = std::strerror(soError);
                return false;
            }
            if (n < 0 && errno != EINTR) {
                error = std::strerror(errno);
                return false;
            }
            left -= slice;
        }
        error = aborted ? "aborted" : "connect timed out";
        return false;
    }

    bool startTls()
    {
        ERR_clear_error();
        ctx = SSL_CTX_new(TLS_client_method());
        if (!ctx)
            return fail(OpenSslErrorText());
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
        SSL_CTX_set_default_verify_paths(ctx);
        if (!caFile.isEmpty()
            && SSL_CTX_load_verify_locations(ctx, caFile.toLocal8Bit().constData(), nullptr) != 1)
            return fail("cannot load trusted certificates: " + OpenSslErrorText());
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
        ssl = SSL_new(ctx);
        if (!ssl)
            return fail(OpenSslErrorText());
        if (IsIpLiteral(host)) {
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
        } else {
            SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            SSL_set1_host(ssl, host.c_str());
            SSL_set_tlsext_host_name(ssl, host.c_str());
        }
        SSL_set_fd(ssl, fd);
        SigpipeGuard guard;
        if (SSL_connect(ssl) != 1) {
            const long verify = SSL_get_verify_result(ssl);
            if (verify != X509_V_OK)
                return fail(std::string("server certificate rejected: ") + X509_verify_cert_error_string(verify));
            return fail("TLS handshake failed: " + OpenSslErrorText());
        }
        return true;
    }

    bool writeAll(const QByteArray& data)
    {
        SigpipeGuard guard;
        int offset = 0;
        while (offset < data.size()) {
            const int left = data.size() - offset;
            int n;
            if (ssl) {
                n = SSL_write(ssl, data.constData() + offset, left);
            } else {
                n = static_cast<int>(::send(fd, data.constData() + offset, static_cast<size_t>(left), MSG_NOSIGNAL));
                if (n < 0 && errno == EINTR)
                    continue;
            }
            if (n <= 0)
                return fail(aborted ? "aborted" : "write failed (connection lost or timed out)");
            offset += n;
        }
        return true;
    }

    bool readReply(SmtpReply& reply)
    {
        char buffer[4096];
        while (!reader.pull(reply)) {
            if (reader.failed())
                return fail("malformed reply from server");
            int n;
            if (ssl) {
                n = SSL_read(ssl, buffer, sizeof buffer);
            } else {
                n = static_cast<int>(::recv(fd, buffer, sizeof buffer, 0));
                if (n < 0 && errno == EINTR)
                    continue;
            }
            if (n <= 0)
                return fail(aborted ? "aborted" : "connection closed or timed out while waiting for a reply");
            reader.push(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    // Sends one command line (empty: only read) and expects one of the codes.
    // `shown` replaces the line in error texts (credentials).
    bool command(const QByteArray& line, std::initializer_list<int> expected, const char* shown = nullptr,
                 SmtpReply* out = nullptr)
    {
        if (fd < 0)
            return fail("not connected");
        if (!line.isEmpty() && !writeAll(line + "\r\n"))
            return false;
        SmtpReply reply;
        if (!readReply(reply))
            return false;
        if (out)
            *out = reply;
        for (const int code : expected)
            if (reply.code == code)
                return true;
        const std::string what = shown ? shown : (line.isEmpty() ? "greeting" : line.left(40).toStdString());
        return fail(what + ": server answered " + std::to_string(reply.code) + " "
                    + (reply.lines.empty() ? std::string() : reply.lines.front().substr(0, 200)));
    }

    bool hello()
    {
        const QByteArray name = QByteArray::fromStdString(HeloName());
        SmtpReply reply;
        extensions.clear();
        if (!writeAll("EHLO " + name + "\r\n") || !readReply(reply))
            return false;
        if (reply.code == 250) {
            extensions.assign(reply.lines.begin() + (reply.lines.empty() ? 0 : 1), reply.lines.end());
            return true;
        }
        return command("HELO " + name, {250});
    }

    bool hasExtension(const std::string& keyword) const
    {
        for (const std::string& line : extensions) {
            const std::string upper = QString::fromStdString(line).toUpper().toStdString();
            if (upper == keyword || upper.rfind(keyword + " ", 0) == 0)
                return true;
        }
        return false;
    }

    bool offersAuth(const std::string& mechanism) const
    {
        for (const std::string& line : extensions) {
            const QString upper = QString::fromStdString(line).toUpper();
            if (!upper.startsWith(QLatin1String("AUTH ")) && !upper.startsWith(QLatin1String("AUTH=")))
                continue;
            const QStringList words = upper.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.contains(QString::fromStdString(mechanism)))
                return true;
        }
        return false;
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
    if (d.aborted)
        return d.fail("aborted");
    if (d.host.empty() || d.port <= 0 || d.port > 65535)
        return d.fail("invalid server address or port");
    if (!d.connectTcp())
        return false;
    if (d.type == SslConnection && !d.startTls())
        return false;
    if (!d.command({}, {220}) || !d.hello())
        return false;
    if (d.type == TlsConnection) {
        // Going on in clear text would expose the login and the mail.
        if (!d.hasExtension("STARTTLS"))
            return d.fail("server does not offer STARTTLS");
        if (!d.command("STARTTLS", {220}) || !d.startTls() || !d.hello())
            return false;
    }
    return true;
}

bool SmtpClient::login()
{
    Impl& d = *m_impl;
    if (d.fd < 0)
        return d.fail("not connected");
    if (!d.ssl && d.type != TcpConnection)
        return d.fail("refusing to send credentials without encryption");
    const QByteArray user = d.user.toUtf8();
    const QByteArray password = d.password.toUtf8();
    if (d.offersAuth("PLAIN")) {
        const QByteArray token = (QByteArray(1, '\0') + user + QByteArray(1, '\0') + password).toBase64();
        return d.command("AUTH PLAIN " + token, {235}, "AUTH PLAIN");
    }
    if (d.offersAuth("LOGIN")) {
        return d.command("AUTH LOGIN", {334}) && d.command(user.toBase64(), {334}, "AUTH LOGIN user")
               && d.command(password.toBase64(), {235}, "AUTH LOGIN password");
    }
    return d.fail("server offers no supported AUTH mechanism (PLAIN, LOGIN)");
}

bool SmtpClient::sendMail(const MimeMessage& message)
{
    Impl& d = *m_impl;
    if (d.fd < 0)
        return d.fail("not connected");
    const std::vector<EmailAddress> recipients = message.getAllRecipients();
    if (!message.getSender().isValid())
        return d.fail("invalid sender address");
    if (recipients.empty())
        return d.fail("no recipient");
    for (const EmailAddress& recipient : recipients)
        if (!recipient.isValid())
            return d.fail("invalid recipient address");

    if (!d.command("MAIL FROM:<" + message.getSender().getAddress().toUtf8() + ">", {250}))
        return false;
    for (const EmailAddress& recipient : recipients)
        if (!d.command("RCPT TO:<" + recipient.getAddress().toUtf8() + ">", {250, 251}))
            return false;
    if (!d.command("DATA", {354}))
        return false;
    const QByteArray body = SmtpEncoding::DotStuff(SmtpEncoding::NormalizeLineEnds(message.toString()));
    if (!d.writeAll(body))
        return false;
    return d.command(".", {250}, "end of data");
}

void SmtpClient::quit()
{
    Impl& d = *m_impl;
    if (d.fd >= 0) {
        SmtpReply reply;
        if (d.writeAll("QUIT\r\n"))
            d.readReply(reply);
        if (d.ssl) {
            SigpipeGuard guard;
            SSL_shutdown(d.ssl);
        }
    }
    d.close();
}

void SmtpClient::abort()
{
    m_impl->aborted = true;
    std::lock_guard<std::mutex> lock(m_impl->fdMutex);
    if (m_impl->fd >= 0)
        ::shutdown(m_impl->fd, SHUT_RDWR);
}

QString SmtpClient::lastError() const { return m_impl->lastError; }

bool SmtpClient::isEncrypted() const { return m_impl->ssl != nullptr; }

} // namespace Corvane
