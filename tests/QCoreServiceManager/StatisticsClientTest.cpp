#include "StatisticsPeerRig.h"

#include <StatisticsClient.h>

#include <SilentServer.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <string>

using Corvane::StatisticsClient;
using Corvane::StatisticsSettings;
using CorvaneTest::Cloud::Entry;
using CorvaneTest::Cloud::TestCa;
using CorvaneTest::Cloud::TrustFile;
using namespace CorvaneTest::Statistics;

namespace {

const QByteArray Summary = R"({"execution_count": 3})";

struct Upload
{
    QStringList reports;
    qint64 elapsedMs = 0;
};

Upload RunUpload(const StatisticsSettings& settings, bool test, int timeoutMs = StatisticsClient::DefaultTimeoutMs)
{
    Upload upload;
    {
        StatisticsClient client;
        client.setLogHook([&](const QString& text) { upload.reports << text; });
        client.setSettings(settings);
        client.setTimeoutMs(timeoutMs);
        client.setStatistics(QStringLiteral("9f3a77"), QStringLiteral("10500"), test);
        QElapsedTimer timer;
        timer.start();
        client.webRequest(Summary);
        upload.elapsedMs = timer.elapsed();
    }
    // An aborted TLS exchange is torn down by Qt's network thread after the
    // client has gone; let that finish, so that the leak check at exit sees
    // the connection's TLS state freed rather than in flight.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return upload;
}

} // namespace

// Signed in with the account, the summary is written under the version and
// the machine's pseudonym with the token; the test flag takes the test key
// and the test database. No report carries the password or the token.
TEST(StatisticsClientTest, SignsInThenWritesTheSummary)
{
    TestCa ca;
    ASSERT_TRUE(ca.ok());
    TrustFile trust(ca.file("ca.pem"));
    for (const bool test : {false, true}) {
        SCOPED_TRACE(test ? "test database" : "production database");
        StatisticsPeer peer(ca, Entry(SignInKey, 200, SignedIn) + ", " +
                                    Entry("PUT /prod/10500/9f3a77.json", 200, Summary.toStdString()) + ", " +
                                    Entry("PUT /test/10500/9f3a77.json", 200, Summary.toStdString()));
        ASSERT_TRUE(peer.up());
        const Upload upload = RunUpload(peer.settings(), test);

        const auto requests = peer.requests();
        ASSERT_EQ(requests.size(), 2) << upload.reports.join('\n').toStdString();
        const QString key = test ? peer.settings().testApiKey : peer.settings().apiKey;
        EXPECT_EQ(requests[0]["method"].toString(), "POST");
        EXPECT_EQ(requests[0]["path"].toString(), "/v1/accounts:signInWithPassword?key=" + key);
        const QJsonObject signIn = QJsonDocument::fromJson(requests[0]["body"].toString().toUtf8()).object();
        EXPECT_EQ(signIn["email"].toString(), "stats@example.org");
        EXPECT_EQ(signIn["password"].toString(), "Pw9secret");
        EXPECT_TRUE(signIn["returnSecureToken"].toBool());
        EXPECT_EQ(requests[0]["headers"].toObject()["Content-Type"].toString(), "application/json");

        EXPECT_EQ(requests[1]["method"].toString(), "PUT");
        EXPECT_EQ(requests[1]["path"].toString(),
                  QString(test ? "/test" : "/prod") + "/10500/9f3a77.json?auth=tok-8c1f");
        EXPECT_EQ(requests[1]["body"].toString().toUtf8(), Summary);

        EXPECT_TRUE(upload.reports.contains("StatisticsClient::networkReplyReadyRead - User signed in successfully"));
        EXPECT_EQ(upload.reports.contains("StatisticsClient::webRequest request to test URL"), test);
        EXPECT_EQ(upload.reports.contains("StatisticsClient::performAuthenticatedDatabaseCall request to test URL"),
                  test);
        EXPECT_TRUE(upload.reports.last().startsWith("StatisticsClient::networkReplyReadyRead - Response : "));
        const QString all = upload.reports.join('\n');
        EXPECT_FALSE(all.contains("Pw9secret"));
        EXPECT_FALSE(all.contains("tok-8c1f"));
        EXPECT_FALSE(all.contains(key));
    }
}

// Uploads that must end without writing anything: each ends with its report
// and returns well before the exit could be said to hang.
TEST(StatisticsClientTest, FailedUploadsEndWithoutAWrite)
{
    TestCa ca;
    ASSERT_TRUE(ca.ok());
    const std::string put = Entry("PUT /prod/10500/9f3a77.json", 200, "{}");
    const std::string huge = R"({"kind": "x", "idToken": "t", "pad": ")" + std::string(1100 * 1024, 'a') + "\"}";
    struct Case
    {
        const char* name;
        std::string script;
        std::string trust; // CA file to trust instead of the peer's CA
        const char* report;
        int requests;
    };
    const Case cases[] = {
        {"sign-in refused", Entry(SignInKey, 400, R"({"error": {"code": 400, "message": "INVALID_PASSWORD"}})") +
                                ", " + put,
         "", "StatisticsClient::networkReplyReadyRead - Error occured! ", 1},
        {"write refused", Entry(SignInKey, 200, SignedIn) + ", " +
                              Entry("PUT /prod/10500/9f3a77.json", 401, R"({"error": "Permission denied"})"),
         "", "StatisticsClient::networkReplyReadyRead - Error occured! ", 2},
        {"sign-in not JSON", Entry(SignInKey, 502, "<html>bad gateway</html>") + ", " + put, "",
         "StatisticsClient::networkReplyReadyRead - Response : ", 1},
        {"reply over 1 MiB", Entry(SignInKey, 200, huge) + ", " + put, "",
         "StatisticsClient::networkReplyReadyRead - reply larger than 1048576 bytes: dropped", 1},
        {"untrusted peer", Entry(SignInKey, 200, SignedIn) + ", " + put, ca.file("other.pem"),
         "StatisticsClient::networkReplyReadyRead - Response : ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatisticsPeer peer(ca, c.script);
        ASSERT_TRUE(peer.up());
        TrustFile trust(c.trust.empty() ? ca.file("ca.pem") : c.trust);
        const Upload upload = RunUpload(peer.settings(), false);
        EXPECT_EQ(peer.requests().size(), c.requests);
        EXPECT_TRUE(upload.reports.last().startsWith(c.report)) << upload.reports.join('\n').toStdString();
        EXPECT_LT(upload.elapsedMs, 8000);
    }
}

// A peer that accepts and never answers ends the upload at the time-out.
TEST(StatisticsClientTest, SilentPeerEndsAtTheTimeout)
{
    CorvaneTest::SilentServer silent;
    StatisticsSettings settings;
    settings.apiKey = settings.testApiKey = QStringLiteral("k");
    settings.email = QStringLiteral("a@b.c");
    settings.password = QStringLiteral("p");
    settings.identityUrl = QStringLiteral("https://127.0.0.1:%1").arg(silent.port());
    settings.databaseUrl = settings.identityUrl + QStringLiteral("/db/");
    const Upload upload = RunUpload(settings, false, 400);
    EXPECT_EQ(upload.reports.last(), "StatisticsClient::webRequest no answer within 400 ms: the upload ends")
        << upload.reports.join('\n').toStdString();
    EXPECT_LT(upload.elapsedMs, 8000);
}

// Without a complete HTTPS configuration nothing leaves the machine and the
// call returns at once.
TEST(StatisticsClientTest, IncompleteSettingsSendNothing)
{
    CorvaneTest::SilentServer silent;
    StatisticsSettings complete;
    complete.apiKey = complete.testApiKey = QStringLiteral("k");
    complete.email = QStringLiteral("a@b.c");
    complete.password = QStringLiteral("p");
    complete.identityUrl = QStringLiteral("https://127.0.0.1:%1").arg(silent.port());
    complete.databaseUrl = complete.identityUrl + QStringLiteral("/db/");
    struct Case
    {
        const char* name;
        StatisticsSettings settings;
        bool test;
    };
    StatisticsSettings plainHttp = complete;
    plainHttp.identityUrl.replace("https:", "http:");
    StatisticsSettings noPassword = complete;
    noPassword.password.clear();
    const Case cases[] = {
        {"defaults", StatisticsSettings{}, false},
        {"plain http", plainHttp, false},
        {"no password", noPassword, false},
        {"no test database", complete, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Upload upload = RunUpload(c.settings, c.test, 5000);
        EXPECT_TRUE(upload.reports.last().contains("not configured: nothing is sent"));
        EXPECT_FALSE(upload.reports.join('\n').contains("end 1"));
        EXPECT_LT(upload.elapsedMs, 1000);
    }
    EXPECT_EQ(StatisticsSettings{}.passphrase.size(), 10);
}
