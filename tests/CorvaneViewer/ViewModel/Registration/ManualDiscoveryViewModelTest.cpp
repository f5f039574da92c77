// The manual registration table against a recording core stand-in: which
// rows appear, which AddDevice requests go out, and what each reply shows.

#include "FakeRegistrationBackend.h"

#include <ManualDiscoveryViewModel.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTranslator>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <set>

using namespace Corvane;
using namespace Corvane::Viewer;
using namespace CorvaneTest;

namespace {

// The English names the translation files give to a few source texts.
class EnglishTexts : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(context) == "CorvaneLinguist" && QByteArray(source) == "Already Registered")
            return QStringLiteral("Duplicated device");
        return {};
    }
    bool isEmpty() const override { return false; }
};

class ManualRegistration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::installTranslator(&m_texts);
        m_model = std::make_unique<ManualDiscoveryViewModel>(m_fake.backend());
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        m_tester.reset();
        m_model.reset();
        QCoreApplication::removeTranslator(&m_texts);
    }

    QString cell(int row, int column) const { return m_model->data(m_model->index(row, column)).toString(); }
    QStringList statuses() const
    {
        QStringList out;
        for (int row = 0; row < m_model->rowCount(); ++row)
            out << cell(row, ManualDiscoveryViewModel::ManualRegisterStatus);
        return out;
    }

    EnglishTexts m_texts;
    FakeRegistrationBackend m_fake;
    std::unique_ptr<ManualDiscoveryViewModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace

TEST_F(ManualRegistration, Ipv4RangeRegistersEachAddress)
{
    QSignalSpy registering(m_model.get(), &ManualDiscoveryViewModel::deviceRegistering);
    QSignalSpy completed(m_model.get(), &ManualDiscoveryViewModel::deviceRegisterCompleted);
    m_model->startRegister("IPv4", " admin ", " secret ", " 192.168.1.10 ", "192.168.1.12", "8080", false);

    ASSERT_EQ(m_model->rowCount(), 3);
    EXPECT_EQ(statuses(), (QStringList{"Registering", "Registering", "Registering"}));
    EXPECT_EQ(cell(2, 0), "192.168.1.12");
    EXPECT_EQ(m_model->data(m_model->index(0, 1)).toInt(), 8080);
    EXPECT_EQ(registering.count(), 1);
    ASSERT_EQ(m_fake.added.size(), 3u);
    std::set<std::string> ids;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& request = *m_fake.added[i].request;
        ids.insert(request.deviceID);
        EXPECT_EQ(request.deviceID.size(), 36u);
        EXPECT_EQ(request.connectionInfo.host, "192.168.1." + std::to_string(10 + i));
        EXPECT_EQ(request.connectionInfo.connectionType, 0);
        EXPECT_EQ(request.connectionInfo.httpPort, 8080);
        EXPECT_FALSE(request.connectionInfo.isSSL);
        EXPECT_EQ(request.connectionInfo.httpsPort, 443);
        EXPECT_EQ(request.connectionInfo.user, "admin");
        EXPECT_EQ(request.connectionInfo.password, "secret");
        EXPECT_TRUE(request.connectionInfo.usageDtlsMode);
    }
    EXPECT_EQ(ids.size(), 3u) << "every request has its own id";

    m_fake.added[0].reply(FakeRegistrationBackend::Connect(ErrorCode::Success));
    m_fake.added[2].reply(FakeRegistrationBackend::Connect(ErrorCode::NetworkError));
    EXPECT_EQ(completed.count(), 0);
    m_fake.added[1].reply(FakeRegistrationBackend::Connect(ErrorCode::Success));
    EXPECT_EQ(statuses(), (QStringList{"Success", "Success", "Network error"}));
    ASSERT_EQ(completed.count(), 1);
    EXPECT_FALSE(completed[0][0].toBool());
}

TEST_F(ManualRegistration, RegisteredAddressIsShownAsDuplicateAndNotSent)
{
    m_fake.registeredAddresses.insert({"10.0.0.2", 80});
    QSignalSpy registering(m_model.get(), &ManualDiscoveryViewModel::deviceRegistering);
    QSignalSpy completed(m_model.get(), &ManualDiscoveryViewModel::deviceRegisterCompleted);
    m_model->startRegister("IPv4", "admin", "pw", "10.0.0.1", "10.0.0.2", "80", true);
    EXPECT_EQ(statuses(), (QStringList{"Registering", "Duplicated device"}));
    ASSERT_EQ(m_fake.added.size(), 1u);
    EXPECT_EQ(m_fake.added[0].request->connectionInfo.host, "10.0.0.1");
    m_fake.added[0].reply(FakeRegistrationBackend::Connect(ErrorCode::Success));
    ASSERT_EQ(completed.count(), 1);
    EXPECT_TRUE(completed[0][0].toBool());

    // Only duplicates: nothing is sent and no run starts.
    m_fake.registeredAddresses.insert({"10.0.0.1", 80});
    m_model->startRegister("IPv4", "admin", "pw", "10.0.0.1", "10.0.0.2", "80", true);
    EXPECT_EQ(statuses(), (QStringList{"Duplicated device", "Duplicated device"}));
    EXPECT_EQ(m_fake.added.size(), 1u);
    EXPECT_EQ(registering.count(), 1);
}

TEST_F(ManualRegistration, RefusedInputTable)
{
    struct Case {
        const char* name;
        QString type, host, endIp;
        QString error; // empty: silently nothing
    };
    const Case cases[] = {
        {"backwards range", "IPv4", "192.168.1.12", "192.168.1.10", ""},
        {"start is no address", "IPv4", "192.168.1", "192.168.1.10", "Please check IP address."},
        {"end is no address", "IPv4+SSL", "192.168.1.1", "x", "Please check IP address."},
        {"non-ASCII URL", "URL", QString::fromUtf8("kamera.exämple.com"), "", "Please check the URL."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy errors(m_model.get(), &ManualDiscoveryViewModel::registerErrorMsg);
        QSignalSpy registering(m_model.get(), &ManualDiscoveryViewModel::deviceRegistering);
        m_model->startRegister(c.type, "admin", "pw", c.host, c.endIp, "80", true);
        EXPECT_EQ(m_model->rowCount(), 0);
        EXPECT_TRUE(m_fake.added.empty());
        EXPECT_EQ(registering.count(), 0);
        ASSERT_EQ(errors.count(), c.error.isEmpty() ? 0 : 1);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(errors[0][0].toString(), c.error);
        }
    }
}

TEST_F(ManualRegistration, SingleAddressTypesTable)
{
    struct Case {
        QString type, host;
        int connectionType;
        bool ssl;
        std::string sentHost;
        bool dtls;
    };
    const Case cases[] = {
        {"IPv6", "fe80::1", 3, false, "fe80::1", true},
        {"IPv6+SSL", "2001:db8::5", 3, true, "2001:db8::5", true},
        {"URL", "cam.example.com", 2, false, "cam.example.com", false},
        {"URL+SSL", "cam.example.com", 2, true, "cam.example.com", false},
        {"DDNS/P2P", "prod-id", 1, false, "prod-id", false},
        {"DDNS/SIP", "00a1b2c3d4e5", 4, false, "00A1B2C3D4E5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        m_fake.added.clear();
        m_model->startRegister(c.type, "admin", "pw", c.host, "", "8443", false);
        ASSERT_EQ(m_model->rowCount(), 1);
        ASSERT_EQ(m_fake.added.size(), 1u);
        const auto& info = m_fake.added[0].request->connectionInfo;
        EXPECT_EQ(info.connectionType, c.connectionType);
        EXPECT_EQ(info.host, c.sentHost);
        EXPECT_EQ(info.isSSL, c.ssl);
        EXPECT_EQ(info.httpsPort, c.ssl ? 8443 : 443);
        EXPECT_EQ(info.usageDtlsMode, c.dtls);
        EXPECT_EQ(cell(0, 1), c.connectionType == 1 ? QString() : QString("8443"));
    }
}

// Replies find their row by the request they answer: a new registration or a
// reset in between leaves the new rows alone.
TEST_F(ManualRegistration, RepliesOfAnEarlierTableChangeNothing)
{
    QSignalSpy completed(m_model.get(), &ManualDiscoveryViewModel::deviceRegisterCompleted);
    m_model->startRegister("IPv4", "admin", "pw", "10.0.0.1", "10.0.0.1", "80", true);
    auto oldReply = m_fake.added[0].reply;
    m_model->startRegister("IPv4", "admin", "pw", "10.0.0.7", "10.0.0.7", "80", true);
    oldReply(FakeRegistrationBackend::Connect(ErrorCode::NetworkError));
    EXPECT_EQ(statuses(), (QStringList{"Registering"}));
    EXPECT_EQ(completed.count(), 0);
    m_model->reset();
    m_fake.added[1].reply(FakeRegistrationBackend::Connect(ErrorCode::Success));
    EXPECT_EQ(m_model->rowCount(), 0);
    EXPECT_EQ(completed.count(), 0);
}

TEST_F(ManualRegistration, RelayModeIsReportedAfterCompletion)
{
    std::vector<std::string> order;
    QObject::connect(m_model.get(), &ManualDiscoveryViewModel::deviceRegisterCompleted,
                     [&](bool) { order.push_back("completed"); });
    QObject::connect(m_model.get(), &ManualDiscoveryViewModel::connectFailDeviceRelayModeManual,
                     [&] { order.push_back("relay"); });
    m_model->startRegister("DDNS/P2P", "admin", "pw", "prod", "", "", true);
    m_fake.added[0].reply(FakeRegistrationBackend::Connect(ErrorCode::Success, 4));
    EXPECT_EQ(order, (std::vector<std::string>{"completed", "relay"}));
}

TEST_F(ManualRegistration, SortsAsTextAndHighlights)
{
    m_model->startRegister("IPv4", "admin", "pw", "10.0.0.8", "10.0.0.10", "80", true);
    m_model->sort(0, Qt::AscendingOrder);
    EXPECT_EQ(cell(0, 0), "10.0.0.10"); // text order
    EXPECT_EQ(cell(2, 0), "10.0.0.9");
    QSignalSpy highlight(m_model.get(), &ManualDiscoveryViewModel::highlightRowChanged);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    m_model->setHighlightRow(0, 0);
    m_model->setHighlightRow(2, Qt::ShiftModifier);
    EXPECT_EQ(highlight.count(), 2);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[1][0].toModelIndex(), m_model->index(0, 0));
    EXPECT_EQ(changed[1][1].toModelIndex(), m_model->index(2, 2));
    EXPECT_TRUE(m_model->data(m_model->index(1, 0), 256).toBool());
    EXPECT_FALSE(m_model->data(m_model->index(1, 0), 257).isValid()) << "no hovered row on this page";
    QSignalSpy afterReset(m_model.get(), &ManualDiscoveryViewModel::highlightRowChanged);
    m_model->reset();
    EXPECT_EQ(afterReset.count(), 0);
    EXPECT_EQ(m_model->highlightRow(), -1);
}

// The pop-ups' single registrations: what is sent, and what each outcome
// tells the screens. Every start is followed by exactly one end, whatever the
// answer, so the monitoring view's indicator never stays on.
TEST_F(ManualRegistration, SingleRegistrationsSendOneDeviceAndTellHowItEnded)
{
    struct Case
    {
        const char* what;
        bool partner;    // startZ4Register, else startP2pRegister
        bool sip;
        std::shared_ptr<ResponseBase> answer; // null: no answer at all
        int connectionType;
        std::string host;
        bool dtls;
        QStringList told; // the signals, in order
    };
    using F = FakeRegistrationBackend;
    const std::vector<Case> cases = {
        {"P2P, direct", false, false, F::Connect(ErrorCode::Success, 3), 1, "xarpu_0a0b0c", false,
         {"registering(true)", "registering(false)"}},
        {"P2P, relay", false, false, F::Connect(ErrorCode::Success, 4), 1, "xarpu_0a0b0c", false,
         {"registering(true)", "relayMode", "registering(false)"}},
        {"P2P, refused", false, false, F::Connect(ErrorCode::AuthenticationFailed), 1, "xarpu_0a0b0c", false,
         {"registering(true)", "fail(Authentication failed)", "registering(false)"}},
        {"P2P, no answer", false, false, nullptr, 1, "xarpu_0a0b0c", false,
         {"registering(true)", "fail(No response)", "registering(false)"}},
        // The partner's DDNS takes the serial in capitals; no relay warning there.
        {"partner DDNS, relay", true, false, F::Connect(ErrorCode::Success, 4), 4, "XARPU_0A0B0C", true,
         {"registering(true)", "registering(false)"}},
        {"partner SIP keeps the case", true, true, F::Connect(ErrorCode::DdnsError), 5, "xarpu_0a0b0c", true,
         {"registering(true)", "fail(DDNS Error)", "registering(false)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_fake.added.clear();
        QStringList told;
        QObject context;
        QObject::connect(m_model.get(), &ManualDiscoveryViewModel::monitoringPageRegistering, &context,
                         [&](bool on) { told << QStringLiteral("registering(%1)").arg(on ? "true" : "false"); });
        QObject::connect(m_model.get(), &ManualDiscoveryViewModel::connectFailDevice, &context,
                         [&](const QString& msg) { told << "fail(" + msg + ")"; });
        QObject::connect(m_model.get(), &ManualDiscoveryViewModel::connectFailDeviceRelayMode, &context,
                         [&] { told << "relayMode"; });
        if (c.partner)
            m_model->startZ4Register(" xarpu_0a0b0c ", " admin ", " pw ", c.sip);
        else
            m_model->startP2pRegister(" xarpu_0a0b0c ", " admin ", " pw ", false);
        ASSERT_EQ(m_fake.added.size(), 1u);
        const auto& info = m_fake.added[0].request->connectionInfo;
        EXPECT_EQ(info.connectionType, c.connectionType);
        EXPECT_EQ(info.host, c.host);
        EXPECT_EQ(info.user, "admin");
        EXPECT_EQ(info.password, "pw");
        EXPECT_EQ(info.usageDtlsMode, c.dtls);
        EXPECT_EQ(m_model->rowCount(), 0);
        m_fake.added[0].reply(c.answer);
        EXPECT_EQ(told, c.told);
    }
}
