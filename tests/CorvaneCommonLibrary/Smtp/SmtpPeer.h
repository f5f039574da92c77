/*
 * Runs a Python SMTP server as a child process and reads back the messages it leaves in a folder.
 * The constructor turns Options into command line arguments, starts the server and waits for its
 * port; a test then sends mail to port() and calls WaitForMails. The folder is the only channel
 * for results: numbered .eml files with a .json envelope beside each, plus auth.log and peer.log.
 * CountMails looks only at file names, while Mails parses each message into a StoredMail.
 */
#pragma once

// The loopback SMTP server (smtp_peer.py on aiosmtpd) and the reader of
// what it stored. Header-only: the e-mail sender's tests use it too.

#include "TestCertificates.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace CorvaneTest {

// One received message. The fields down to encrypted come from the server's envelope file, the
// rest from the output of decode_mail.py, so a test can compare what the SMTP commands said with
// what the headers say.
struct StoredMail
{
    std::string mailFrom; // envelope
    std::vector<std::string> rcptTos;
    bool authenticated = false;
    bool encrypted = false;
    // Decoded by Python's e-mail parser.
    std::string fromAddress;
    std::string fromName;
    std::vector<std::string> to;
    std::string subject;
    std::string body;
    bool bareLf = false;
    int maxLine = 0;
};

class SmtpPeer
{
public:
    struct Options
    {
        std::string mode = "plain"; // plain, tls, starttls, starttls-optional
        std::string user;           // empty: no AUTH offered
        std::string password;
        bool onlyLogin = false;
        bool authOnlyTls = false; // no AUTH offered before TLS
        // Borrowed and read only in the constructor, so it need not outlive that call. Null leaves
        // out the certificate arguments.
        const TestCertificates* certificates = nullptr;
        std::string refuseRecipient; // answered 550 at RCPT TO
    };

    // The port is picked before the server starts and handed to it, so the test knows it without
    // reading the server's output. The folder must be one per peer: messages left by an earlier
    // one would be counted as new.
    SmtpPeer(const std::string& folder, const Options& options)
        : m_folder(folder)
        , m_port(FreeTcpPort())
    {
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         SourceDir() + "/tests/CorvaneCommonLibrary/Smtp/smtp_peer.py",
                                         "--port", std::to_string(m_port), "--mode", options.mode, "--out",
                                         folder};
        if (options.certificates) {
            argv.insert(argv.end(), {"--cert", options.certificates->certFile, "--key",
                                     options.certificates->keyFile});
        }
        // The password travels only with a user; without a user it is ignored.
        if (!options.user.empty())
            argv.insert(argv.end(), {"--user", options.user, "--password", options.password});
        if (options.onlyLogin)
            argv.push_back("--only-login");
        if (options.authOnlyTls)
            argv.push_back("--auth-only-tls");
        if (!options.refuseRecipient.empty())
            argv.insert(argv.end(), {"--refuse-rcpt", options.refuseRecipient});
        m_process = std::make_unique<ChildProcess>(argv, folder + "/peer.log");
        m_ready = WaitForPort("127.0.0.1", m_port, std::chrono::seconds(10));
        // A constructor cannot use the ASSERT macros, since they return. The failure is recorded
        // with the server's log, and the test can stop itself by checking ready().
        EXPECT_TRUE(m_ready) << ReadFile(folder + "/peer.log");
    }

    int port() const { return m_port; }
    bool ready() const { return m_ready; }

    std::string authLog() const { return ReadFile(m_folder + "/auth.log"); }

    // Waits until at least `count` messages are stored (or the time is up)
    // and returns all stored messages in arrival order.
    std::vector<StoredMail> WaitForMails(std::size_t count,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // Polls the cheap file count rather than Mails(), which would start a Python process for
        // each message on each round.
        while (CountMails() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A timeout is not a failure here: the list is then shorter than count, so callers must
        // check its size before indexing.
        return Mails();
    }

    std::size_t CountMails() const
    {
        std::size_t n = 0;
        // Files are numbered from 1 without gaps, and the first missing number ends the count.
        // With 1.eml and 2.eml present, the probe for 3.eml fails and the result is 2.
        while (FileExists(m_folder + "/" + std::to_string(n + 1) + ".eml"))
            ++n;
        return n;
    }

    std::vector<StoredMail> Mails() const
    {
        std::vector<StoredMail> mails;
        // The count is taken anew on each pass, so a message that arrives during the loop is still
        // picked up.
        for (std::size_t i = 1; i <= CountMails(); ++i) {
            const std::string base = m_folder + "/" + std::to_string(i);
            StoredMail mail;
            const QJsonObject envelope =
                QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(base + ".json"))).object();
            mail.mailFrom = envelope["mail_from"].toString().toStdString();
            for (const auto& v : envelope["rcpt_tos"].toArray())
                mail.rcptTos.push_back(v.toString().toStdString());
            mail.authenticated = envelope["authenticated"].toBool();
            mail.encrypted = envelope["encrypted"].toBool();
            std::string decoded;
            RunCommand("/usr/bin/python3 " + SourceDir() + "/tests/CorvaneCommonLibrary/Smtp/decode_mail.py "
                           + base + ".eml",
                       &decoded);
            const QJsonObject m = QJsonDocument::fromJson(QByteArray::fromStdString(decoded)).object();
            // Missing or broken decoder output parses to an empty object. The message is reported
            // but still appended, which keeps mails[0] matched to 1.eml, mails[1] to 2.eml and so
            // on.
            EXPECT_FALSE(m.isEmpty()) << "undecodable message " << base << ".eml";
            mail.fromAddress = m["from_address"].toString().toStdString();
            mail.fromName = m["from_name"].toString().toStdString();
            for (const auto& v : m["to"].toArray())
                mail.to.push_back(v.toString().toStdString());
            mail.subject = m["subject"].toString().toStdString();
            mail.body = m["body"].toString().toStdString();
            mail.bareLf = m["bare_lf"].toBool();
            mail.maxLine = m["max_line"].toInt();
            mails.push_back(mail);
        }
        return mails;
    }

private:
    static bool FileExists(const std::string& path)
    {
        return ::access(path.c_str(), F_OK) == 0;
    }

    std::string m_folder;
    int m_port;
    bool m_ready = false;
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace CorvaneTest
