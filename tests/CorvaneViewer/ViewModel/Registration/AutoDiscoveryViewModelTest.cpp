// The automatic discovery table and what it does with the checked devices,
// against a recording core stand-in.

#include "FakeRegistrationBackend.h"

#include <AutoDiscoveryViewModel.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Corvane::Core;
using namespace Corvane::Viewer;
using namespace CorvaneTest;
using Model = AutoDiscoveryViewModel;

namespace {

// Tests the discovery table without any user interface, against a fake backend that keeps each
// request together with its reply callback. A test starts an action on the model, checks what was
// recorded, then calls the replies itself, in any order or even after a cancel, and reads the
// outcome from cells and signals. Found and Batch build the discovery answers, while a model
// tester watches the row changes throughout. IP setting takes two stages, a discovery that renews
// the nonces and then requests sent from the event loop, so those tests must answer the first and
// process events for the second.
DiscoveryDeviceInfo Found(const std::string& mac, const std::string& ip, int httpPort = 80, bool reset = false,
                           bool encryption = true, int ipType = 0, int type = 2)
{
    DiscoveryDeviceInfo d;
    d.ipType = ipType;
    d.type = type;
    d.model = "MVX-N04P";
    d.macAddress = mac;
    d.ipAddress = ip;
    d.httpPort = httpPort;
    d.httpsPort = 443;
    d.devicePort = 4520;
    d.passwordReset = reset;
    d.supportPasswordEncryption = encryption;
    // Takes the last two characters of the MAC, so 00:16:6C:00:00:01 gives nonce-01: the nonces
    // differ per device and from a renewed one. With encryption on, the MAC needs at least two
    // characters.
    d.nonce = encryption ? "nonce-" + mac.substr(mac.size() - 2) : "";
    return d;
}

// One reply to a discovery. With isContinue true the same callback may be called again with more
// devices; false marks the last batch.
std::shared_ptr<DiscoverDevicesResponse> Batch(std::vector<DiscoveryDeviceInfo> devices, bool isContinue)
{
    auto r = std::make_shared<DiscoverDevicesResponse>();
    r->devices = std::move(devices);
    r->isContinue = isContinue;
    return r;
}

class AutoRegistration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_model = std::make_unique<Model>(m_fake.backend());
        m_model->setTiming({200, 30});
        // Checks the model's signals and indexes on each change and aborts the test program on the
        // first inconsistency, so a wrong row insert or removal shows up in whichever test causes
        // it.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // The text shown in a cell, with the row counted in the current sort order.
    QString cell(int row, int column) const { return m_model->data(m_model->index(row, column)).toString(); }
    // Lists the devices through one discovery and checks every row.
    void ListAndCheck(const std::vector<DiscoveryDeviceInfo>& devices)
    {
        // The mode passed here keeps devices of ipType 0, which is what Found gives by default;
        // others would not get a row. The reply runs inside the call, so the rows exist when they
        // are checked on the next line.
        m_model->startDiscovery(true);
        m_fake.discoveries.back().second(Batch(devices, false));
        m_model->setAllCheckState(true);
    }

    // Destroyed in reverse order: the tester before the model it watches, the model before the
    // fake it was given.
    FakeRegistrationBackend m_fake;
    std::unique_ptr<Model> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace

TEST_F(AutoRegistration, RowsConflictsAndFirstPasswords)
{
    m_fake.registeredMacs.insert("00:16:6C:00:00:09");
    QSignalSpy scanning(m_model.get(), &Model::scanningStatusChanged);
    m_model->startDiscovery(true);
    ASSERT_EQ(m_fake.discoveries.size(), 1u);
    EXPECT_FALSE(m_fake.discoveries[0].first);
    // A copy of the callback, kept so that it can be called for a second batch and once more after
    // the cancel.
    auto reply = m_fake.discoveries[0].second;
    reply(Batch({Found("00:16:6C:00:00:01", "10.0.0.5"), Found("00:16:6C:00:00:02", "10.0.0.5"),
                 Found("00:16:6C:00:00:09", "10.0.0.9")},
                true));
    // The second batch adds only the MACs ending in 03 and 04. 01 is already listed, 05 has ipType
    // 1 and 06 has type 1; together with 01 and 02 from the first batch that makes four rows.
    reply(Batch({Found("00:16:6C:00:00:01", "10.0.0.5"), Found("00:16:6C:00:00:03", "10.0.0.5", 8080, true),
                 Found("00:16:6C:00:00:04", "10.0.0.7", 80, true), Found("00:16:6C:00:00:05", "fe80::1", 80, false, true, 1),
                 Found("00:16:6C:00:00:06", "10.0.0.8", 80, false, true, 0, 1)},
                false));
    ASSERT_EQ(m_model->rowCount(), 4) << "registered, other mode, other kind and repeated MACs are left out";
    EXPECT_EQ(m_model->deviceCount(), 4);
    EXPECT_EQ(cell(0, Model::AutoDiscoveryStatus), "IpConflict");
    EXPECT_EQ(cell(1, Model::AutoDiscoveryStatus), "IpConflict");
    EXPECT_EQ(cell(2, Model::AutoDiscoveryStatus), "InitDevicePassword") << "port 8080 is no conflict";
    EXPECT_EQ(m_model->conflictIpCount(), 2);
    EXPECT_EQ(m_model->needPasswordCount(), 2);
    EXPECT_FALSE(m_model->scanningStatus());
    // One signal when the scan starts and one when it ends; the batch in between, which announces
    // more, sends none.
    EXPECT_EQ(scanning.count(), 2);

    m_model->sort(Model::AutoDiscoveryIp, Qt::AscendingOrder);
    EXPECT_EQ(cell(0, Model::AutoDiscoveryIp), "10.0.0.7") << "numeric, largest first";
    // A reply after a cancel changes nothing.
    m_model->cancelDiscovery();
    // The MAC ending in 07 is new and would make a fifth row if the old callback still counted.
    reply(Batch({Found("00:16:6C:00:00:07", "10.0.0.1")}, false));
    EXPECT_EQ(m_model->rowCount(), 4);
}

TEST_F(AutoRegistration, RegisterCheckedRowsByMac)
{
    ListAndCheck({Found("00:16:6C:00:00:01", "10.0.0.1"), Found("00:16:6C:00:00:02", "10.0.0.2")});
    // Entered only after the listing, so the device has a checked row and its registration is
    // noticed at startRegister: the row is marked and no request is made for it.
    m_fake.registeredMacs.insert("00:16:6C:00:00:02");
    QSignalSpy registering(m_model.get(), &Model::deviceRegistering);
    QSignalSpy completed(m_model.get(), &Model::deviceRegisterCompleted);
    m_model->startRegister("admin", "pw");
    ASSERT_EQ(m_fake.added.size(), 1u);
    const auto& request = *m_fake.added[0].request;
    EXPECT_EQ(request.connectionInfo.host, "10.0.0.1");
    // The connection info carries the MAC without its colons, whereas the request's own mac field
    // keeps them, as the automatic registration test shows.
    EXPECT_EQ(request.connectionInfo.macAddress, "00166C000001");
    EXPECT_EQ(request.connectionInfo.user, "admin");
    EXPECT_EQ(request.registrationMode, 0) << "registered by hand only when it connects";
    EXPECT_EQ(cell(1, Model::AutoDiscoveryStatus), "Registered");
    EXPECT_EQ(registering.count(), 1);
    // The view is re-sorted before the reply comes: the status still lands on the device's row.
    m_model->sort(Model::AutoDiscoveryIp, Qt::AscendingOrder);
    m_fake.added[0].reply(FakeRegistrationBackend::Connect(ErrorCode::AuthenticationFailed));
    EXPECT_EQ(cell(1, Model::AutoDiscoveryStatus), "Authentication failed");
    EXPECT_EQ(cell(1, Model::AutoDiscoveryIp), "10.0.0.1");
    ASSERT_EQ(completed.count(), 1);
    // The signal reports false, since the only request of this run failed.
    EXPECT_FALSE(completed[0][0].toBool());
}

// The saved credentials reach the found devices only after the operator
// confirmed the list.
TEST_F(AutoRegistration, AutomaticRegistrationWaitsForConfirmation)
{
    QSignalSpy confirm(m_model.get(), &Model::autoRegisterConfirmationNeeded);
    QSignalSpy busy(m_model.get(), &Model::monitoringPageRegistering);
    QSignalSpy failed(m_model.get(), &Model::connectFailDeviceFound);
    m_model->startDiscoveryAndRegister("Nvr", "admin", "pw");
    m_fake.discoveries.back().second(Batch({Found("00:16:6C:00:00:01", "10.0.0.1"),
                                            Found("00:16:6C:00:00:02", "10.0.0.2"),
                                            Found("00:16:6C:00:00:03", "10.0.0.3", 80, true)},
                                           false));
    ASSERT_EQ(confirm.count(), 1);
    EXPECT_EQ(confirm[0][0].toStringList().size(), 2) << "a device without a password is never auto-registered";
    EXPECT_TRUE(m_fake.added.empty());
    // The automatic run keeps its finds to itself: they are handed over for confirmation and not
    // put in the table.
    EXPECT_EQ(m_model->rowCount(), 0);
    m_model->confirmAutoRegister();
    ASSERT_EQ(m_fake.added.size(), 2u);
    EXPECT_EQ(m_fake.added[0].request->mac, "00:16:6C:00:00:01");
    EXPECT_EQ(m_fake.added[0].request->model, "MVX-N04P");
    // A device that refuses the saved password is kept by the core.
    EXPECT_EQ(m_fake.added[0].request->registrationMode, 1);
    EXPECT_EQ(m_fake.added[1].request->registrationMode, 1);
    m_fake.added[0].reply(FakeRegistrationBackend::Connect(ErrorCode::AuthenticationFailed));
    m_fake.added[1].reply(FakeRegistrationBackend::Connect(ErrorCode::NetworkError));
    // Two signals for the whole run, the last one false, once both replies are in.
    ASSERT_EQ(busy.count(), 2);
    EXPECT_FALSE(busy[1][0].toBool());
    // Both replies are failures, yet the signal comes once.
    EXPECT_EQ(failed.count(), 1);

    // Rejected: nothing is sent.
    m_model->startDiscoveryAndRegister("nvr", "admin", "pw"); // not "Nvr": kind 1
    // Here a device of type 3 is offered for confirmation, which shows that the name's case
    // matters when the kind is chosen.
    m_fake.discoveries.back().second(Batch({Found("00:16:6C:00:00:04", "10.0.0.4", 80, false, true, 0, 3)}, false));
    ASSERT_EQ(confirm.count(), 2);
    m_model->rejectAutoRegister();
    // Still the two requests of the confirmed run above.
    EXPECT_EQ(m_fake.added.size(), 2u);
}

TEST(AutoDiscoveryCalculateIp, Table)
{
    const struct {
        const char* start;
        int n;
        const char* result;
    } cases[] = {{"192.168.1.250", 10, "192.168.2.4"}, {"10.0.255.255", 1, "10.1.0.0"},
                 {"192.168.1.254", 2, "192.168.2.0"},  {"192.168.1", 1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Model::calculateIp(c.start, c.n), QString(c.result)) << c.start;
}

// The port, the subnet mask and the gateway are taken as typed or refused,
// each with its message, before anything is sent.
TEST_F(AutoRegistration, IpSettingRefusesAPortMaskOrGatewayThatIsNone)
{
    // A device that takes an encrypted password, so no consent is needed and only the typed values
    // decide.
    ListAndCheck({Found("00:16:6C:00:00:01", "10.0.0.1")});
    QSignalSpy refused(m_model.get(), &Model::ipSettingErrorMsg);
    const struct {
        const char* port;
        const char* mask;
        const char* gateway;
        bool dhcp;
        const char* message; // empty: sent
    } cases[] = {
        {"70000", "255.255.255.0", "192.168.1.1", false, "Please check port."},
        {"0", "255.255.255.0", "192.168.1.1", true, "Please check port."},
        {"8o", "255.255.255.0", "192.168.1.1", false, "Please check port."},
        {"80", "255.0.255.0", "192.168.1.1", false, "Please check the subnet mask."},
        {"80", "255.255.255.256", "192.168.1.1", false, "Please check the subnet mask."},
        {"80", "255.255.255.0", "300.1.1.1", false, "Please check the gateway."},
        {"80", "255.255.255.0", "", false, ""},
        {"80", "bad", "bad", true, ""}, // DHCP sends neither
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " " + c.mask + " " + c.gateway);
        const auto before = m_fake.discoveries.size();
        const int refusedBefore = refused.count();
        m_model->startIpSetting(c.dhcp, "admin", "pw", c.port, "192.168.1.10", c.mask, c.gateway);
        const bool sent = *c.message == '\0';
        // Sending begins with the nonce refresh, so one more discovery means the values were
        // accepted, and no new one means nothing left the model.
        EXPECT_EQ(m_fake.discoveries.size(), before + (sent ? 1u : 0u));
        // Fatal, because the last signal is read below and there has to be one.
        ASSERT_EQ(refused.count(), refusedBefore + (sent ? 0 : 1));
        if (!sent) {
            EXPECT_EQ(refused.back()[0].toString(), QString::fromLatin1(c.message));
        } else {
            // An empty final batch ends the refresh, so the next case does not start while this
            // one is waiting.
            m_fake.discoveries.back().second(Batch({}, false));
        }
    }
}

// A static range whose start is not an IPv4 address, or that runs past the
// last one, is refused before anything (the nonce refresh included) is sent.
TEST_F(AutoRegistration, IpSettingRefusesAStartThatIsNoAddress)
{
    ListAndCheck({Found("00:16:6C:00:00:01", "10.0.0.1"), Found("00:16:6C:00:00:02", "10.0.0.2")});
    QSignalSpy refused(m_model.get(), &Model::ipSettingErrorMsg);
    // Stray characters count as well: a dot at the end or a space in front makes the start
    // invalid. Under DHCP the start is not checked, so the same 192.168.1 that is refused as a
    // static start passes.
    const struct {
        const char* start;
        bool dhcp;
        bool sent;
    } cases[] = {{"192.168.1", false, false},       {"", false, false},
                 {"192.168.1.1.", false, false},    {"a.b.c.d", false, false},
                 {"192.168.1.256", false, false},   {" 192.168.1.1", false, false},
                 {"255.255.255.255", false, false}, {"192.168.1", true, true},
                 {"255.255.255.254", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        const auto before = m_fake.discoveries.size();
        const int refusedBefore = refused.count();
        m_model->startIpSetting(c.dhcp, "admin", "pw", "80", c.start, "255.255.255.0", "192.168.1.1");
        EXPECT_EQ(m_fake.discoveries.size(), before + (c.sent ? 1u : 0u));
        ASSERT_EQ(refused.count(), refusedBefore + (c.sent ? 0 : 1));
        if (!c.sent) {
            EXPECT_EQ(refused.back()[0].toString(), "Please check IP address.");
        }
        if (c.sent) // answer the nonce refresh: nothing is waited for any more
            m_fake.discoveries.back().second(Batch({}, false));
    }
    // Only the last run is still queued (a new run replaces the queue).
    const auto deadline = QDeadlineTimer(5000);
    // The requests are sent from the event loop, so it has to be kept running here; the deadline
    // ends the loop if they do not come.
    while (m_fake.ipSettings.size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(m_fake.ipSettings.size(), 2u);
    // The addresses are given out in row order, the start itself to the first device and the next
    // one to the second.
    EXPECT_EQ(m_fake.ipSettings[0].request->ipSetting.ipAddress, "255.255.255.254");
    EXPECT_EQ(m_fake.ipSettings[1].request->ipSetting.ipAddress, "255.255.255.255");
}

// IP setting refreshes the nonces first (a continuation, the GUI thread keeps
// running), then sends one request per device, spaced; a device without
// encryption gets its password in the clear only once the operator agreed.
TEST_F(AutoRegistration, IpSettingRefreshesNoncesAndNeedsConsentForPlainPasswords)
{
    ListAndCheck({Found("00:16:6C:00:00:01", "10.0.0.1"), Found("00:16:6C:00:00:02", "10.0.0.2", 80, false, false),
                  Found("00:16:6C:00:00:03", "10.0.0.3", 80, false, false)});
    EXPECT_EQ(m_model->plainPasswordDevices(), (QStringList{"00:16:6C:00:00:02", "00:16:6C:00:00:03"}));
    // Consent is given per device: 03 may get its password in the clear, 02 stays unconfirmed and
    // must be left out.
    m_model->confirmPlainPassword("00:16:6C:00:00:03");
    m_model->startIpSetting(false, "admin", "pw", "8080", "192.168.1.254", "255.255.255.0", "192.168.1.1");
    ASSERT_EQ(m_fake.discoveries.size(), 2u) << "the nonce refresh";
    EXPECT_TRUE(m_model->scanningStatus());
    auto fresh = Found("00:16:6C:00:00:01", "10.0.0.1");
    // Differs from the nonce-01 of the first listing, so the check below can tell which of the two
    // was used.
    fresh.nonce = "fresh";
    m_fake.discoveries.back().second(Batch({fresh}, true));
    // The refresh is over although the batch announced more: the one device that takes encryption
    // has its new nonce.
    EXPECT_FALSE(m_model->scanningStatus());
    const auto deadline = QDeadlineTimer(5000);
    while (m_fake.ipSettings.size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more round of events after the second request, so that a third one already due would be
    // recorded and break the count below.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    ASSERT_EQ(m_fake.ipSettings.size(), 2u);
    const auto& first = m_fake.ipSettings[0].request->ipSetting;
    EXPECT_EQ(first.macAddress, "00:16:6C:00:00:01");
    EXPECT_EQ(first.ipAddress, "192.168.1.254");
    EXPECT_TRUE(first.supportPasswordEncryption);
    EXPECT_EQ(first.nonce, "fresh");
    // The device port stays as it was discovered; the typed 8080 does not replace it.
    EXPECT_EQ(first.devicePort, 4520);
    const auto& third = m_fake.ipSettings[1].request->ipSetting;
    EXPECT_EQ(third.macAddress, "00:16:6C:00:00:03");
    EXPECT_EQ(third.ipAddress, "192.168.2.0") << "the unconfirmed device still uses up its address";
    EXPECT_FALSE(third.supportPasswordEncryption);
    EXPECT_EQ(cell(1, Model::AutoDiscoveryStatus), "Plain password not confirmed");
    m_fake.ipSettings[0].reply(FakeRegistrationBackend::Plain(ErrorCode::Success));
    EXPECT_EQ(cell(0, Model::AutoDiscoveryIp), "192.168.1.254");
    EXPECT_EQ(cell(0, Model::AutoDiscoveryStatus), "Success");
}

TEST_F(AutoRegistration, InitialPasswordPerCheckedDevice)
{
    ListAndCheck({Found("00:16:6C:00:00:01", "10.0.0.1", 80, true), Found("00:16:6C:00:00:02", "10.0.0.2")});
    // One checked device that still needs its first password is enough for true; the second row
    // does not.
    EXPECT_TRUE(m_model->checkInitDeviceSelect());
    m_model->startInitPasswordSetting("N3w-pass");
    // Every checked row gets a request, including the device that was not reported as needing a
    // password.
    ASSERT_EQ(m_fake.initPasswords.size(), 2u);
    EXPECT_EQ(m_fake.initPasswords[0].request->password, "N3w-pass");
    EXPECT_EQ(cell(0, Model::AutoDiscoveryStatus), "InitDevicePasswordChanging");
    // Answered in reverse order, to show that each result lands on the row of its own device and
    // not on the next one waiting.
    m_fake.initPasswords[1].reply(FakeRegistrationBackend::Plain(ErrorCode::InvalidRequest));
    m_fake.initPasswords[0].reply(FakeRegistrationBackend::Plain(ErrorCode::Success));
    EXPECT_EQ(cell(0, Model::AutoDiscoveryStatus), "Success");
    EXPECT_EQ(cell(1, Model::AutoDiscoveryStatus), "Invalid request");
}
