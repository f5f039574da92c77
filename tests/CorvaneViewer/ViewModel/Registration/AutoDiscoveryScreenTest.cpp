// The automatic discovery page driven by object name, offscreen, over the
// view model with a recording core stand-in: found devices listed, checked
// and registered; IP setting asks before a password goes out in the clear;
// the automatic registration's confirmation dialog.

#include "FakeRegistrationBackend.h"

#include <AutoDiscoveryViewModel.h>
#include <RegistrationQmlRegistration.h>

#include <support/ViewerCoreRig.h>

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Corvane::Core;
using namespace Corvane::Viewer;
using namespace CorvaneTest;
using namespace std::chrono_literals;

namespace {

// Runs the discovery page in a real window, bound to an AutoDiscoveryViewModel whose backend is a
// fake that records every request. The fixture shows the page, which starts a discovery, and
// ListDevices answers it through the recorded callback with one device that takes an encrypted
// password and one that does not. From there the tests act as the operator, clicking and typing by
// object name, and as the core, calling the replies kept in the fake. Results are read from the
// recorded requests, the model's rows and QML properties, so a test has to list devices before it
// can check any.
DiscoveryDeviceInfo Found(const std::string& mac, const std::string& ip, bool encryption, bool reset = false)
{
    DiscoveryDeviceInfo d;
    d.model = "MVX-N04P";
    d.macAddress = mac;
    d.ipAddress = ip;
    d.httpPort = 80;
    d.supportPasswordEncryption = encryption;
    d.nonce = encryption ? "n1" : "";
    d.passwordReset = reset;
    return d;
}

class AutoDiscoveryScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRegistrationQml();
        m_model = std::make_unique<AutoDiscoveryViewModel>(m_fake.backend());
        m_model->setTiming({200, 20});
        m_view = std::make_unique<QQuickView>();
        // The page follows the window's 1200 x 640, so items get a real size and can be clicked.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1200, 640);
        m_view->setSource(QUrl(QStringLiteral("qrc:/Registration/AutoDiscoveryPageView.qml")));
        // Leaves SetUp if the QML did not load; rootObject() is used right after this, and a fatal
        // failure here keeps the test body from running.
        ASSERT_EQ(m_view->status(), QQuickView::Ready);
        // Hidden while the view model is attached and the window comes up, so that the page turns
        // visible just once with everything in place. That change starts the one discovery
        // ListDevices counts on.
        m_view->rootObject()->setVisible(false);
        m_view->rootObject()->setProperty("viewModel", QVariant::fromValue<QObject*>(m_model.get()));
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->rootObject()->setVisible(true); // the page shows: reset and discover
    }

    // Searches the QObject tree, so it also finds objects that are not shown. A miss is recorded
    // as a failure at once and callers use the result straight away: the object must already
    // exist, and a WaitFor may poll its property but not wait for it to be created.
    QObject* Find(const char* name) const
    {
        auto* object = m_view->rootObject()->findChild<QObject*>(QString::fromLatin1(name));
        EXPECT_TRUE(object) << name;
        return object;
    }
    // Table cells are items of the table, not QObject children of the page;
    // every cell of a row holds a check box, only the check column's shows.
    static QQuickItem* FindItem(QQuickItem* from, const QString& name)
    {
        // Depth first, an item before its children. A hidden item with the right name does not end
        // the search, so of several boxes called rowCheck0 the one on show is returned.
        if (from->objectName() == name && from->isVisible())
            return from;
        for (QQuickItem* child : from->childItems())
            if (QQuickItem* found = FindItem(child, name))
                return found;
        return nullptr;
    }
    // Sends a true mouse click to the middle of the named item. Cells and dialogs may appear or
    // get their size later, hence the wait of up to 5 seconds for a visible item with a width. A
    // failed wait leaves only this helper; the calling test goes on.
    void Click(const char* name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QQuickItem* item = nullptr;
        ASSERT_TRUE(ViewerCoreRig::WaitFor(
            [&] {
                item = FindItem(m_view->contentItem(), QString::fromLatin1(name)); // dialogs are in its overlay
                return item && item->isVisible() && item->width() > 0;
            },
            5s))
            << name;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, modifiers, centre.toPoint());
    }
    // Checked and Ip ask the model, not the screen, and count rows in the current sort order:
    // after a sort the same row number may mean another device.
    bool Checked(int row) const { return m_model->data(m_model->index(row, AutoDiscoveryViewModel::AutoDiscoveryCheck)).toBool(); }
    QString Ip(int row) const { return m_model->data(m_model->index(row, AutoDiscoveryViewModel::AutoDiscoveryIp)).toString(); }
    // Empties the field, then sends one key event per character to whatever has the focus, so the
    // field's own input handling takes part. The text has to be Latin-1, since toLatin1 gives 0
    // for other characters.
    void Type(const char* field, const QString& text)
    {
        auto* item = qobject_cast<QQuickItem*>(Find(field));
        item->setProperty("text", QString());
        item->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(m_view.get(), c.toLatin1());
    }
    void Screenshot(const QString& name)
    {
        // The window's content item, so that open dialogs (in its overlay) show.
        const QSharedPointer<QQuickItemGrabResult> grab = m_view->contentItem()->grabToImage();
        ASSERT_TRUE(grab);
        bool ready = false;
        // The grab finishes later, when the scene is rendered, so the flag is set by the signal
        // and the event loop has to run until then.
        QObject::connect(grab.data(), &QQuickItemGrabResult::ready, [&] { ready = true; });
        ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return ready; }, 10s));
        const QImage image = grab->image();
        ASSERT_FALSE(image.isNull());
        // Looks at every fourth pixel in both directions, 300 x 160 = 48000 samples for a 1200 x
        // 640 image, and counts distinct colours. An empty window would have just a few.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 8) << "the screen looks blank";
        // QImage::save does not create directories, so the target has to be there first.
        QDir().mkpath(QStringLiteral(REGISTRATION_SCREENSHOT_DIR));
        image.save(QStringLiteral(REGISTRATION_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
    }
    // Answers the discovery begun in SetUp, so it works once per test and before any other
    // discovery. Row 0 takes an encrypted password and has passwordReset set; row 1 has neither.
    // The tests below build on that difference.
    void ListDevices()
    {
        ASSERT_EQ(m_fake.discoveries.size(), 1u) << "showing the page starts a discovery";
        auto response = std::make_shared<DiscoverDevicesResponse>();
        response->devices = {Found("00:16:6C:00:00:01", "10.0.0.1", true, true),
                             Found("00:16:6C:00:00:02", "10.0.0.2", false)};
        m_fake.discoveries[0].second(response);
        ASSERT_EQ(m_model->rowCount(), 2);
    }

    // Members are destroyed from the last to the first: the view goes while the model its page
    // points to still exists, and the model goes before the fake. Keep this order.
    FakeRegistrationBackend m_fake;
    std::unique_ptr<AutoDiscoveryViewModel> m_model;
    std::unique_ptr<QQuickView> m_view;
};

} // namespace

TEST_F(AutoDiscoveryScreen, FoundDevicesAreCheckedAndRegistered)
{
    ListDevices();
    EXPECT_TRUE(ViewerCoreRig::WaitFor(
        [&] { return Find("warningLine")->property("text").toString().contains("1 devices that require"); }, 5s));
    Click("checkAllBox");
    EXPECT_EQ(m_model->selectedRowCount(), 2);
    Type("autoIdField", "admin");
    Type("autoPasswordField", "pw");
    Click("autoRegisterButton");
    ASSERT_EQ(m_fake.added.size(), 2u);
    EXPECT_EQ(m_fake.added[0].request->connectionInfo.user, "admin");
    // Only the first request is answered, so the second is still open when the picture is taken.
    m_fake.added[0].reply(FakeRegistrationBackend::Connect(ErrorCode::Success));
    Screenshot(QStringLiteral("auto_discovery_registering"));
}

TEST_F(AutoDiscoveryScreen, IpSettingAsksBeforeSendingAPlainPassword)
{
    ListDevices();
    Click("checkAllBox");
    Click("ipConfigurationButton");
    EXPECT_TRUE(ViewerCoreRig::WaitFor([&] { return Find("ipConfigurationDialog")->property("opened").toBool(); }, 5s));
    EXPECT_EQ(Find("ipStartField")->property("text").toString(), "10.0.0.1");
    EXPECT_EQ(Find("ipGatewayField")->property("text").toString(), "10.0.0.1");
    Type("ipIdField", "admin");
    Type("ipPasswordField", "pw");
    Click("ipConfigurationOkButton");
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return Find("plainPasswordDialog")->property("opened").toBool(); }, 5s));
    EXPECT_TRUE(m_fake.ipSettings.empty());
    Screenshot(QStringLiteral("auto_discovery_plain_password"));
    Click("plainPasswordSendButton");
    // The nonce refresh, then the spaced requests.
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return m_fake.discoveries.size() == 2; }, 5s));
    auto nonces = std::make_shared<DiscoverDevicesResponse>();
    // Only the encrypting device is in the answer. The other one needs no nonce, and its request
    // is still expected below.
    nonces->devices = {Found("00:16:6C:00:00:01", "10.0.0.1", true)};
    m_fake.discoveries[1].second(nonces);
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return m_fake.ipSettings.size() == 2; }, 5s));
    EXPECT_FALSE(m_fake.ipSettings[1].request->ipSetting.supportPasswordEncryption);
    EXPECT_EQ(m_fake.ipSettings[1].request->ipSetting.password, "pw");
}

TEST_F(AutoDiscoveryScreen, AutomaticRegistrationIsConfirmedInADialog)
{
    QQmlComponent component(m_view->engine(), QUrl(QStringLiteral("qrc:/Registration/AutoRegisterConfirmDialog.qml")));
    // Creation is split in two so that parent and viewModel are set before completeCreate finishes
    // the object; code that runs on completion then finds both.
    std::unique_ptr<QObject> dialog(component.beginCreate(m_view->rootContext()));
    ASSERT_TRUE(dialog) << component.errorString().toStdString();
    dialog->setProperty("parent", QVariant::fromValue<QObject*>(m_view->contentItem()));
    dialog->setProperty("viewModel", QVariant::fromValue<QObject*>(m_model.get()));
    component.completeCreate();
    m_model->startDiscoveryAndRegister("Nvr", "admin", "pw");
    auto response = std::make_shared<DiscoverDevicesResponse>();
    response->devices = {Found("00:16:6C:00:00:03", "10.0.0.3", true)};
    // SetUp's own discovery is still in the list as the first entry, so the new one is taken from
    // the back.
    m_fake.discoveries.back().second(response);
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return dialog->property("opened").toBool(); }, 5s));
    EXPECT_TRUE(m_fake.added.empty());
    auto* confirm = dialog->findChild<QQuickItem*>(QStringLiteral("autoRegisterConfirmButton"));
    ASSERT_TRUE(confirm);
    // Emits the button's signal directly, which runs its handler without needing a position on the
    // screen.
    QMetaObject::invokeMethod(confirm, "clicked");
    ASSERT_EQ(m_fake.added.size(), 1u);
    EXPECT_EQ(m_fake.added[0].request->mac, "00:16:6C:00:00:03");
}

// A check cell toggles its row and highlights it with the keys held; the
// check-all box loses its tick when a row is unchecked. A column title sorts,
// and a second click turns the order round.
TEST_F(AutoDiscoveryScreen, CheckCellsPassTheirKeysAndTitlesToggleTheOrder)
{
    ListDevices();
    Click("rowCheck0");
    EXPECT_TRUE(Checked(0));
    EXPECT_FALSE(Checked(1));
    EXPECT_EQ(m_model->getHighlightRows(), std::vector<int>{0});
    Screenshot(QStringLiteral("auto_discovery_one_checked"));
    // The boxes show the cells.
    EXPECT_TRUE(FindItem(m_view->contentItem(), QStringLiteral("rowCheck0"))->property("checked").toBool());
    EXPECT_FALSE(FindItem(m_view->contentItem(), QStringLiteral("rowCheck1"))->property("checked").toBool());
    Click("rowCheck1", Qt::ControlModifier);
    EXPECT_TRUE(Checked(1));
    EXPECT_EQ(m_model->getHighlightRows(), (std::vector<int>{0, 1})) << "Ctrl adds to the highlight";
    Click("checkAllBox");
    EXPECT_TRUE(Find("checkAllBox")->property("checked").toBool());
    // Both rows were checked before this click, so one checked row remains: the upper box stands
    // for all rows, not for some.
    Click("rowCheck0");
    EXPECT_FALSE(Checked(0));
    EXPECT_FALSE(Find("checkAllBox")->property("checked").toBool());

    // The IP column sorts numerically, the larger address first when ascending.
    Click("autoColumnTitle3");
    EXPECT_EQ(Ip(0), "10.0.0.2");
    Click("autoColumnTitle3");
    EXPECT_EQ(Ip(0), "10.0.0.1");
    // A third click gives the first order again: the title switches between two orders, with no
    // unsorted state in between.
    Click("autoColumnTitle3");
    EXPECT_EQ(Ip(0), "10.0.0.2");
}

TEST_F(AutoDiscoveryScreen, PartnerEditionHasNoIpVersionChoice)
{
    auto* ipv4 = qobject_cast<QQuickItem*>(Find("ipv4Radio"));
    auto* ipv6 = qobject_cast<QQuickItem*>(Find("ipv6Radio"));
    ASSERT_TRUE(ipv4 && ipv6);
    // Both are shown to begin with, so their vanishing below is the work of the property alone.
    EXPECT_TRUE(ipv4->isVisible());
    EXPECT_TRUE(ipv6->isVisible());
    m_view->rootObject()->setProperty("partnerEdition", true);
    EXPECT_FALSE(ipv4->isVisible());
    EXPECT_FALSE(ipv6->isVisible());
}

// A start address that is not four dotted numbers: the page says so and
// nothing is sent, not even the nonce refresh.
TEST_F(AutoDiscoveryScreen, IpSettingWithAStartThatIsNoAddressSendsNothing)
{
    ListDevices();
    Click("rowCheck0"); // the device that takes the hashed password
    // With only the encrypting device checked, no question about a plain password comes between
    // the OK button and the address check.
    ASSERT_TRUE(Checked(0));
    ASSERT_FALSE(Checked(1));
    Click("ipConfigurationButton");
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return Find("ipConfigurationDialog")->property("opened").toBool(); }, 5s));
    Type("ipStartField", "192.168.1");
    Type("ipIdField", "admin");
    Type("ipPasswordField", "pw");
    Click("ipConfigurationOkButton");
    EXPECT_TRUE(ViewerCoreRig::WaitFor(
        [&] { return Find("autoMessageText")->property("text").toString() == "Please check IP address."; }, 5s));
    // Gives a delayed request time to show up. The one discovery counted next is the one from
    // SetUp.
    QTest::qWait(100);
    EXPECT_EQ(m_fake.discoveries.size(), 1u);
    EXPECT_TRUE(m_fake.ipSettings.empty());
    Screenshot(QStringLiteral("auto_discovery_bad_start_address"));
}
