#pragma once

// Shared by the usage-statistics tests: the scripted HTTPS peer of
// tests/peers standing in for both the identity service and the JSON
// database, with a test CA trusted through SSL_CERT_FILE, and the settings
// that point the upload at it.

#include "../CorvaneCommonLibrary/Cloud/CloudPeerRig.h"

#include <Statistics/StatisticsSettings.h>

#include <TestSupport.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneTest::Statistics {

using namespace std::chrono_literals;
using CorvaneTest::Cloud::TestCa;
using CorvaneTest::Partner::PeerScript;

inline const char* SignInKey = "POST /v1/accounts:signInWithPassword";
inline const char* SignedIn = R"({"kind": "identitytoolkit#VerifyPasswordResponse", "idToken": "tok-8c1f"})";

class StatisticsPeer
{
public:
    StatisticsPeer(const TestCa& ca, const std::string& script)
        : m_port(FreeTcpPort())
    {
        WriteFile(m_dir.file("script.json"), "{" + script + "}");
        m_peer = std::make_unique<ChildProcess>(
            std::vector<std::string>{"python3", PeerScript("cloud_https_peer.py"), "--port", std::to_string(m_port),
                                     "--cert", ca.file("server.pem"), "--key", ca.file("server.key"), "--script",
                                     m_dir.file("script.json"), "--record", m_dir.file("requests.jsonl")},
            m_dir.file("peer.log"));
        m_up = WaitForPort("127.0.0.1", m_port, 15s);
    }
    bool up() const { return m_up; }
    QString base() const { return QStringLiteral("https://localhost:%1").arg(m_port); }

    // Every request the peer received: method, path (with query), body.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> out;
        for (const QByteArray& line : QByteArray::fromStdString(ReadFile(m_dir.file("requests.jsonl"))).split('\n')) {
            if (!line.trimmed().isEmpty())
                out.append(QJsonDocument::fromJson(line).object());
        }
        return out;
    }

    // Settings naming this peer as identity service and both databases.
    Corvane::StatisticsSettings settings() const
    {
        Corvane::StatisticsSettings settings;
        settings.apiKey = QStringLiteral("AIzaProdKey_0123456789abcdefghijklmnopq");
        settings.testApiKey = QStringLiteral("AIzaTestKey_0123456789abcdefghijklmnopq");
        settings.email = QStringLiteral("stats@example.org");
        settings.password = QStringLiteral("Pw9secret");
        settings.identityUrl = base();
        settings.databaseUrl = base() + QStringLiteral("/prod/");
        settings.testDatabaseUrl = base() + QStringLiteral("/test/");
        return settings;
    }

private:
    TempDir m_dir;
    int m_port;
    std::unique_ptr<ChildProcess> m_peer;
    bool m_up = false;
};

} // namespace CorvaneTest::Statistics
