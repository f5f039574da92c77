// The device web page window in the page engine against the device
// emulator: a self-signed certificate stops the load until it is accepted,
// the device account is answered once from C++ over https and never over
// plain http, a missing "/uwa/" falls back to the plain page, and an
// address holding an account is not opened.

#include <SetupDeviceRegistration.h>
#include <SetupMenuRegistration.h>

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <TestSupport.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace CorvaneTest;

// Each test gets its own directory, ports, emulator process and QML engine, while the cached
// device "web" is shared by the suite. A test starts the emulator if it needs one, opens the
// window, then judges the outcome from two sides: the window's properties and the emulator's
// journal of requests.
class DeviceWebPage : public ::testing::Test
{
protected:
    // Runs once, before any test loads QML, because the types must be registered by then. The
    // cached account belongs to the id that open() gives the window.
    static void SetUpTestSuite()
    {
        Corvane::Viewer::RegisterSetupMenuTypes();
        Corvane::Viewer::RegisterSetupDeviceTypes();
        auto event = std::make_shared<Corvane::Core::FullInfoEvent>();
        Corvane::Core::Device device;
        device.deviceID = "web";
        device.connectionInfo.user = "admin";
        device.connectionInfo.password = "emulator";
        event->devices["web"] = device;
        QCoreServiceManager::Instance()->DB()->UpdateByEvent(event);
    }

    void startEmulator(const std::vector<std::string>& extra = {})
    {
        m_port = FreeTcpPort();
        m_httpsPort = FreeTcpPort();
        std::vector<std::string> argv = {"python3", SourceDir() + "/tests/emulator/emulator.py", "--port",
                                         std::to_string(m_port), "--https-port", std::to_string(m_httpsPort),
                                         "--journal", m_dir.file("journal.jsonl")};
        argv.insert(argv.end(), extra.begin(), extra.end());
        m_emulator = std::make_unique<ChildProcess>(argv, m_dir.file("emulator.log"));
        // A failed ASSERT leaves only this helper, not the test, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE. Both ports must accept connections before a page is opened.
        ASSERT_TRUE(WaitForPort("127.0.0.1", m_port, std::chrono::seconds(15)));
        ASSERT_TRUE(WaitForPort("127.0.0.1", m_httpsPort, std::chrono::seconds(15)));
    }

    // Returns null when the QML doesn't load. The engine owns the window, so the pointer is good
    // only as long as the fixture.
    QQuickWindow* open(const QString& url, const QString& url2, bool webSocket)
    {
        m_engine.load(QUrl(QStringLiteral("qrc:/Setup/Device/DeviceListWebPage.qml")));
        if (m_engine.rootObjects().isEmpty())
            return nullptr;
        auto* window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().constLast());
        window->setProperty("deviceId", QStringLiteral("web"));
        window->setProperty("url", url);
        window->setProperty("url2", url2);
        window->setProperty("supportWebSocket", webSocket);
        // Called last, so that the device id, both addresses and the web-socket flag are in place
        // when the page opens.
        QMetaObject::invokeMethod(window, "openPage");
        return window;
    }

    // Reads the whole file again on each call, so polling sees new entries. A file that can't be
    // opened gives an empty list, and a line that doesn't parse becomes an empty object, which
    // matches no page name.
    std::vector<QJsonObject> journal() const
    {
        std::vector<QJsonObject> entries;
        QFile file(QString::fromStdString(m_dir.file("journal.jsonl")));
        if (!file.open(QIODevice::ReadOnly))
            return entries;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                entries.push_back(QJsonDocument::fromJson(line).object());
        return entries;
    }

    // Headers are stored as arrays with the name first. The comparison ignores case because HTTP
    // header names do.
    static bool hasAuthorization(const QJsonObject& entry)
    {
        for (const QJsonValue& header : entry.value(QStringLiteral("headers")).toArray())
            if (header.toArray().at(0).toString().compare(QStringLiteral("Authorization"), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    bool served(const QString& page)
    {
        for (const QJsonObject& entry : journal())
            if (entry.value(QStringLiteral("webpage")).toString() == page)
                return true;
        return false;
    }

    static QObject* authenticator(QQuickWindow* window) { return window->property("authenticator").value<QObject*>(); }

    // Members are destroyed in reverse order: the engine with its window first, then the emulator
    // process, and the directory holding its journal and log last.
    TempDir m_dir;
    int m_port = 0;
    int m_httpsPort = 0;
    std::unique_ptr<ChildProcess> m_emulator;
    QQmlApplicationEngine m_engine;
};

TEST_F(DeviceWebPage, HttpsLoadsOnceTheCertificateIsAcceptedWithOneDigestAnswer)
{
    ASSERT_NO_FATAL_FAILURE(startEmulator());
    QQuickWindow* window = open(QStringLiteral("https://127.0.0.1:%1/").arg(m_httpsPort),
                                QStringLiteral("https://127.0.0.1:%1/").arg(m_httpsPort), false);
    ASSERT_NE(window, nullptr);
    // qWaitFor keeps the event loop turning while it polls, which the page needs in order to load.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->property("pendingCertificate").value<QObject*>() != nullptr; },
                                60000));
    EXPECT_TRUE(journal().empty()); // nothing asked before the operator decides
    EXPECT_FALSE(window->property("message").toString().isEmpty());

    QMetaObject::invokeMethod(window, "acceptCertificate");
    ASSERT_TRUE(QTest::qWaitFor([&] { return served(QStringLiteral("root")); }, 60000));
    int answers = 0;
    // Digest needs the server's challenge first, so a request for "/" without the header is
    // expected and isn't counted. Requests for other paths are left out too.
    for (const QJsonObject& entry : journal())
        if (entry.value(QStringLiteral("path")).toString() == QLatin1String("/") && hasAuthorization(entry)) {
            ++answers;
            EXPECT_TRUE(entry.value(QStringLiteral("authOk")).toBool());
            EXPECT_TRUE(entry.value(QStringLiteral("tls")).toBool());
        }
    EXPECT_EQ(answers, 1);
    // The count kept on the window's side must agree with the journal's.
    EXPECT_EQ(authenticator(window)->property("answeredCount").toInt(), 1);
}

// The part after "#" stays in the browser, so the emulator is asked for "/uwa/" only.
// Authentication is off, which leaves the missing page as the one obstacle.
TEST_F(DeviceWebPage, MissingApplicationPageFallsBackToUrl2)
{
    ASSERT_NO_FATAL_FAILURE(startEmulator({"--webpage-uwa", "missing", "--auth", "none"}));
    QQuickWindow* window = open(QStringLiteral("http://127.0.0.1:%1/uwa/#/setup").arg(m_port),
                                QStringLiteral("http://127.0.0.1:%1").arg(m_port), true);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return served(QStringLiteral("root")); }, 60000))
        << ReadFile(m_dir.file("journal.jsonl")) << ReadFile(m_dir.file("emulator.log"));
    // Shows that the first address was really tried, and that the root page wasn't simply opened
    // straight away.
    EXPECT_TRUE(served(QStringLiteral("uwa-missing")));
}

TEST_F(DeviceWebPage, PlainHttpGetsNoAccount)
{
    ASSERT_NO_FATAL_FAILURE(startEmulator());
    QQuickWindow* window = open(QStringLiteral("http://127.0.0.1:%1/").arg(m_port),
                                QStringLiteral("http://127.0.0.1:%1/").arg(m_port), false);
    ASSERT_NE(window, nullptr);
    // Waiting for a refusal proves that the account was asked for. Without it, the zero count and
    // the journal loop below would also pass if nothing had loaded yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return authenticator(window)->property("refusedCount").toInt() > 0; }, 60000));
    EXPECT_EQ(authenticator(window)->property("answeredCount").toInt(), 0);
    for (const QJsonObject& entry : journal())
        EXPECT_FALSE(hasAuthorization(entry));
}

// Needs no emulator, since nothing should be requested. The message is checked without waiting, so
// openPage has to turn the address down before it returns.
TEST_F(DeviceWebPage, AddressWithAnAccountIsNotOpened)
{
    QQuickWindow* window = open(QStringLiteral("http://admin:pw@127.0.0.1:1/"), QString(), false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->property("message").toString(), QStringLiteral("Please check the URL."));
    EXPECT_NE(window->property("view").value<QObject*>()->property("url").toUrl().host(), QStringLiteral("127.0.0.1"));
}

} // namespace
