#pragma once

#include "MimeMessage.h"

#include <QString>

#include <chrono>
#include <memory>
#include <string>

namespace Corvane {

// A blocking SMTP client carried by libcurl: connect, optional login, one
// or more messages, quit. TLS sessions verify the server's certificate
// chain and its host name or address; an unverifiable server, or one that
// will not start TLS when asked to, is a connect failure, never a silent
// fall-back to clear text. Credentials travel in clear only on a
// TcpConnection, which the operator chose.
class SmtpClient
{
public:
    enum ConnectionType {
        TcpConnection = 0, // clear text, chosen explicitly by the operator
        SslConnection = 1, // TLS from the first byte (implicit TLS)
        TlsConnection = 2, // STARTTLS; a server that refuses it is a failure
    };

    SmtpClient(const QString& host = QStringLiteral("localhost"), int port = 25,
               ConnectionType connectionType = TcpConnection);
    ~SmtpClient();
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    void setUser(const QString& user);
    void setPassword(const QString& password);
    // Extra certificate authorities (PEM file) trusted beside the system's.
    void setCaCertificatesFile(const QString& path);
    // connectTimeout bounds the TCP connect; the greeting, TLS and login
    // exchange get one ioTimeout more. ioTimeout bounds each later reply
    // and a stalled upload.
    void setTimeouts(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds ioTimeout);

    // Each returns true on success; after a failure the connection is closed
    // and lastError() says which step failed (never with a secret in it).
    bool connectToHost();
    // The strongest mechanism both sides know (PLAIN before LOGIN); a server
    // that offers no AUTH fails the login.
    bool login();
    bool sendMail(const MimeMessage& message);
    void quit();

    // Ends a blocking connect, read or write from another thread.
    void abort();

    // Why the last step failed, as the operator is told (None after a
    // success).
    enum class Failure {
        None = 0,
        InvalidAddress,        // no server name, or a port outside 1 to 65535
        Unreachable,           // no such host, or nothing listens there
        TimedOut,              // the server did not answer in time
        ClearTextServer,       // TLS from the start was asked, the server greets in clear text
        CertificateNotTrusted, // its certificate chain or its name does not verify
        TlsFailed,             // any other TLS failure
        LoginRefused,          // the server refused the account
        NoLoginOffered,        // the server offers no AUTH
        MailRefused,           // sender, recipient or message refused
        Aborted,
        Other,
    };

    QString lastError() const;
    Failure failure() const;
    bool isEncrypted() const;

    // The operator's text of a failure: English, to be translated in the
    // context "CorvaneLinguist".
    static const char* failureText(Failure failure);
    // Its stable name, as logs keep it ("ClearTextServer"), and back;
    // an unknown name is Other.
    static const char* failureName(Failure failure);
    static Failure failureFromName(const std::string& name);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Corvane
