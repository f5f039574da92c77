// The setup window as the viewer loads it: the home view, the menu search,
// and the device list page with live states over the object cache.

#include <CorvaneStyleRegistration.h>
#include <SetupMenuRegistration.h>
#include <SetupDeviceRegistration.h>
#include <SetupTreeRegistration.h>

#include <QuickScreens.h>

#include <Events/CoreFullInfoEvent.h>
#include <Events/DeviceStatusEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <LanguageResources.h>
#include <Locale/LanguageManager.h>
#include <Utility/VersionManager.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlContext>
#include <QStringList>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <memory>

// The window service as far as the device list page listens to it: a
// resource menu's settings entries name the devices or cameras to show.
class SetupServiceStandIn : public QObject
{
    Q_OBJECT

signals:
    void initializeTree();
    // Carries device ids in the form the cache is keyed by, such as "d1".
    void setupMainView_SelectDeviceList(QStringList devices);
    // Carries camera keys made of the device id, an underscore and the channel id: "d1_2" is
    // channel 2 of device d1, the same form that ends the row name channelRow_d1_2.
    void setupMainView_SelectDeviceListChannel(QStringList channels);
};

namespace {

using CorvaneTest::FindQuickItem;
using CorvaneTest::RunThisTestUnderXvfb;
using CorvaneTest::SaveWindowShot;
using CorvaneTest::WaitForGui;

using namespace Corvane::Core;

// Builds the snapshot that the two standard-edition tests put into the object cache: one recorder
// with two cameras, and a live state for the recorder and for the first camera. Each call makes a
// new event, so no test sees what another did to its copy.
std::shared_ptr<FullInfoEvent> Devices()
{
    auto event = std::make_shared<FullInfoEvent>();
    Device lobby;
    lobby.deviceID = "d1";
    lobby.name = "Lobby";
    lobby.modelName = "NVR-16";
    lobby.connectionInfo.host = "10.1.1.2";
    // The id is used as the map key, as channelID and as the end of the name, which gives the Cam1
    // and Cam2 that the channel panel is checked against.
    for (const char* id : {"1", "2"}) {
        DeviceChannel channel;
        channel.deviceID = "d1";
        channel.channelID = id;
        channel.name = std::string("Cam") + id;
        channel.use = true;
        lobby.channels[id] = channel;
    }
    event->devices["d1"] = lobby;
    DeviceStatus status;
    status.deviceID = "d1";
    status.status = 4;
    ChannelStatus channel;
    channel.deviceID = "d1";
    channel.channelID = "1";
    channel.status = 2;
    // Channel 2 gets no live state, so the page also has to cope with a camera that has none: the
    // first test expects its row all the same.
    status.channelStatuses["1"] = channel;
    event->devicesStatus["d1"] = status;
    return event;
}

// The set-up window as the viewer loads it, in `engine`; null when it did
// not load.
QQuickWindow* LoadSetupMainView(QQmlApplicationEngine& engine)
{
    // The types have to be registered before the load, because the document's imports are resolved
    // while it loads. This runs again for every window loaded, so the registrations are repeated
    // within one process.
    Corvane::Viewer::RegisterCorvaneStyle();
    Corvane::Viewer::RegisterSetupMenuTypes();
    Corvane::Viewer::RegisterSetupTreeTypes();
    Corvane::Viewer::RegisterSetupDeviceTypes();
    // Lets the engine find modules kept in the resources compiled into the program.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // A qrc document loads synchronously, so the root objects can be read straight after. Context
    // properties the document needs must be set by the caller before this point, since its
    // bindings are first evaluated here.
    engine.load(QUrl(QStringLiteral("qrc:/Setup/SetupMainView.qml")));
    // Null comes back both for a document that failed to load and for a root object that is not a
    // window. The engine owns the window, so the pointer is good only as long as the caller's
    // engine lives.
    return engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
}

// Takes one window through the home view, the menu search, the device list and its two panels, and
// the hiding at the end. Each part starts from the state the part before it left, so their order
// matters.
TEST(SetupMainView, HomeSearchAndDeviceList)
{
    // Every check runs on the offscreen platform too; only the window shots are left out there.
    const bool canGrab = QGuiApplication::platformName() != QLatin1String("offscreen");
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    ASSERT_NE(bridge, nullptr);
    // The cache is filled before the window is loaded, so the page finds the device there from the
    // start and does not depend on a later update.
    bridge->DB()->UpdateByEvent(Devices());
    QQmlApplicationEngine engine;
    QQuickWindow* window = LoadSetupMainView(engine);
    ASSERT_NE(window, nullptr);

    // The QML function is called by its name, which the compiler cannot check; the expectations
    // that follow are what show that the call took effect. Untyped QML parameters arrive as
    // QVariant, hence the Q_ARG(QVariant, ...) in the gotoSetup calls.
    QMetaObject::invokeMethod(window, "gotoHome");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(FindQuickItem(window, QStringLiteral("setupHomeView"))->isVisible());
    if (canGrab) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QStringLiteral("setup_home")));
    }

    // "log" in the search box leaves the Log group with its three pages.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 0));
    QQuickItem* search = FindQuickItem(window, QStringLiteral("setupMenuSearch"));
    ASSERT_NE(search, nullptr);
    search->setProperty("text", QStringLiteral("log"));
    // Lets the work queued by the text change run before the menu items are looked up.
    QCoreApplication::processEvents();
    EXPECT_NE(FindQuickItem(window, QStringLiteral("menuPage_Audit log")), nullptr);
    EXPECT_NE(FindQuickItem(window, QStringLiteral("menuMain_Log")), nullptr);
    // FindQuickItem also returns hidden items, as the check of the hidden device panel further
    // down relies on, so null means that the entry is not in the menu at all. The group has to go
    // along with its pages.
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("menuPage_Device List")), nullptr);
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("menuMain_Device")), nullptr);
    search->setProperty("text", QString());
    QCoreApplication::processEvents();
    EXPECT_NE(FindQuickItem(window, QStringLiteral("menuPage_Device List")), nullptr);

    // The device list page shows the devices with their channels.
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("deviceRow_d1")) != nullptr; }));
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("deviceRow_d1"))->property("text").toString(),
              QStringLiteral("Lobby (10.1.1.2)"));
    EXPECT_NE(FindQuickItem(window, QStringLiteral("channelRow_d1_2")), nullptr);
    // The page number is still the 0 given to gotoSetup: searching the menu and clearing the
    // search did not move to another page.
    EXPECT_EQ(window->property("currentPage").toInt(), 0);
    if (canGrab) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QStringLiteral("setup_device_list")));
    }

    // A click on the device shows its panel; a click on a channel the
    // channel panel.
    auto click = [window](QQuickItem* item) {
        // mouseClick expects window coordinates, so the middle of the item is mapped from the
        // item's own system. An item 200 wide and 40 high at (10, 60) is clicked at (110, 80).
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    };
    click(FindQuickItem(window, QStringLiteral("deviceRow_d1")));
    // The panel is filled through the event loop after the click. Once the model name has arrived
    // the panel is on this device, and the other fields can be read without waiting.
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("modelText"))->property("text") == "NVR-16"; }));
    EXPECT_TRUE(FindQuickItem(window, QStringLiteral("deviceListDeviceView"))->isVisible());
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("addressField"))->property("text").toString(), QStringLiteral("10.1.1.2"));
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("deviceNameField"))->property("text").toString(), QStringLiteral("Lobby"));
    EXPECT_TRUE(FindQuickItem(window, QStringLiteral("connectionSwitch"))->property("checked").toBool());
    if (canGrab) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QStringLiteral("setup_device_page")));
    }
    click(FindQuickItem(window, QStringLiteral("channelRow_d1_1")));
    // Both panels stay in the item tree and only their visibility changes, so the test checks that
    // one appeared and that the other went away.
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("deviceListChannelView"))->isVisible(); }));
    EXPECT_FALSE(FindQuickItem(window, QStringLiteral("deviceListDeviceView"))->isVisible());
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("channelNameField"))->property("text").toString(), QStringLiteral("Cam1"));
    EXPECT_TRUE(FindQuickItem(window, QStringLiteral("channelUseSwitch"))->property("checked").toBool());
    if (canGrab) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QStringLiteral("setup_channel_page")));
    }

    // The DDNS/P2P registration hides the window for its host.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 19));
    // The window lives in this thread, so gotoSetup has run to its end when invokeMethod returns,
    // and the result can be read without a wait.
    EXPECT_FALSE(window->isVisible());

    // An offscreen run hands the same test on to Xvfb, where the shots can be taken. The name
    // given must match the TEST line above, and the nested run must use another platform than
    // offscreen, or it would start itself again.
    if (!canGrab)
        RunThisTestUnderXvfb("SetupMainView.HomeSearchAndDeviceList");
}

// Selects through the service's signals alone, without a click, first a device and then a camera,
// and reads from the panels what was selected.
TEST(SetupMainView, AMenuSettingsEntryOpensTheDeviceListOnItsDeviceOrCamera)
{
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    ASSERT_NE(bridge, nullptr);
    bridge->DB()->UpdateByEvent(Devices());
    // Declared before the engine and so destroyed after it: the QML objects that listen to the
    // service are gone before the service is.
    SetupServiceStandIn service;
    QQmlApplicationEngine engine;
    // Has to be set before the load, as the document looks the name up while it is created. The
    // context keeps only the pointer and does not own the object.
    engine.rootContext()->setContextProperty(QStringLiteral("setupService"), &service);
    QQuickWindow* window = LoadSetupMainView(engine);
    ASSERT_NE(window, nullptr);
    // A missing item gives an empty text, so the wait conditions can ask for a field before the
    // panel has been built.
    const auto text = [window](const char* name) {
        QQuickItem* item = FindQuickItem(window, QLatin1String(name));
        return item ? item->property("text").toString() : QString();
    };
    // False for a missing item as well as for a hidden one.
    const auto shown = [window](const char* name) {
        QQuickItem* item = FindQuickItem(window, QLatin1String(name));
        return item && item->isVisible();
    };

    // The recorder's settings entry: the device list page on its device.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 0));
    // A signal is not kept for later listeners, so the page has to be open before it is emitted.
    emit service.setupMainView_SelectDeviceList({QStringLiteral("d1")});
    // Both conditions are needed, as the panel may be visible before its name field is filled.
    // When the wait times out, the message shows the name that was there.
    ASSERT_TRUE(WaitForGui([&] { return shown("deviceListDeviceView") && text("deviceNameField") == "Lobby"; }))
        << text("deviceNameField").toStdString();
    EXPECT_EQ(text("modelText"), QStringLiteral("NVR-16"));

    // A camera's: the channel panel on that camera, as the window is shown
    // again.
    window->hide();
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 0));
    // The second camera is chosen on purpose: a page that just took the first one would show Cam1.
    // The device selected earlier also has to give way to this camera.
    emit service.setupMainView_SelectDeviceListChannel({QStringLiteral("d1_2")});
    ASSERT_TRUE(WaitForGui([&] { return shown("deviceListChannelView") && text("channelNameField") == "Cam2"; }))
        << text("channelNameField").toStdString();
    EXPECT_FALSE(shown("deviceListDeviceView"));
}

// The partner edition's device panel: a partner device shows the MAC or
// serial-number choice instead of one address text, no port and no
// protocol; Apply refuses a short MAC address or serial number in words.
TEST(SetupMainView, APartnerDeviceIsAddressedByMacAddressOrSerialNumber)
{
    Corvane::Viewer::initLanguageResources();
    // The language is fixed because labels and error messages are compared word for word below.
    Corvane::LanguageManager::getInstance()->setLanguageString(QStringLiteral("English-USA"));
    // The edition is a setting of the whole process and has to be in place before the window is
    // loaded.
    Corvane::VersionManager::Instance()->setZ4Support(1);
    struct StandardAgain
    {
        // A destructor does this because a failed ASSERT leaves the test at once; the tests that
        // follow then still find the standard edition. The guard is declared ahead of the engine,
        // so it acts after the window is gone.
        ~StandardAgain() { Corvane::VersionManager::Instance()->setZ4Support(0); }
    } standardAgain;
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    ASSERT_NE(bridge, nullptr);
    auto event = std::make_shared<FullInfoEvent>();
    // Apart from id and name, the two devices differ only in the host: twelve hexadecimal digits
    // for z1, sixteen characters for z2. The form of the host therefore decides which choice the
    // panel shows.
    for (const auto& [id, host] : {std::pair<std::string, std::string>{"z1", "00166C0A0B0C"},
                                   std::pair<std::string, std::string>{"z2", "XARPU0A0B0C2K7QD"}}) {
        Device device;
        device.deviceID = id;
        device.name = "Yard " + id;
        device.modelName = "NVR-8";
        // Stored with colons, but expected in the MAC box without them, as 00166C0A0B0C.
        device.macAddress = "00:16:6C:0A:0B:0C";
        device.connectionInfo.connectionType = 4;
        device.connectionInfo.host = host;
        event->devices[id] = device;
    }
    bridge->DB()->UpdateByEvent(event);
    QQmlApplicationEngine engine;
    // Gives the document the same instance that was switched above, under the name versionManager.
    engine.rootContext()->setContextProperty(QStringLiteral("versionManager"), Corvane::VersionManager::Instance());
    QQuickWindow* window = LoadSetupMainView(engine);
    ASSERT_NE(window, nullptr);
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 0));
    const auto item = [window](const char* name) { return FindQuickItem(window, QLatin1String(name)); };
    const auto shown = [&](const char* name) { return item(name) && item(name)->isVisible(); };
    const auto click = [window](QQuickItem* at) {
        // ASSERT_NE returns from this lambda only: a missing item is recorded as a failure and not
        // clicked, while the test itself goes on.
        ASSERT_NE(at, nullptr);
        const QPointF centre = at->mapToScene(QPointF(at->width() / 2, at->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    };
    // The text counts only while the message is visible, so an empty result means that no error is
    // shown, whatever the item may still hold.
    const auto error = [&] { return shown("changeErrorText") ? item("changeErrorText")->property("text").toString() : QString(); };

    // Known by its MAC address: the MAC choice, the MAC in its box.
    // The list lays its rows out after they appear: click until the device
    // is the selected one.
    const auto select = [&](const char* id) {
        const QString row = QStringLiteral("deviceRow_") + QLatin1String(id);
        // The condition acts as well as checks: each poll clicks the row if it exists and then
        // compares the name field, which reads "Yard z1" once z1 is selected.
        return WaitForGui([&] {
            if (QQuickItem* at = FindQuickItem(window, row))
                click(at);
            QQuickItem* name = item("deviceNameField");
            return name && name->property("text").toString() == QStringLiteral("Yard ") + QLatin1String(id);
        });
    };
    ASSERT_TRUE(select("z1"));
    ASSERT_TRUE(WaitForGui([&] { return shown("macField"); }));
    EXPECT_EQ(item("ipTypeBox")->property("currentText").toString(), QStringLiteral("DDNS/SIP"));
    EXPECT_EQ(item("sipKindBox")->property("currentIndex").toInt(), 0);
    EXPECT_EQ(item("macField")->property("text").toString(), QStringLiteral("00166C0A0B0C"));
    // The first four belong to the standard address form, the last to the serial-number choice. An
    // item that does not exist counts as not shown.
    for (const char* hidden : {"addressField", "portField", "protocolBox", "dtlsSwitch", "serialField"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    // Ten digits in place of twelve: the last pair, 0C, is left off.
    item("macField")->setProperty("text", QStringLiteral("00166C0A0B"));
    click(item("applyButton"));
    ASSERT_TRUE(WaitForGui([&] { return !error().isEmpty(); }));
    EXPECT_EQ(error(), QStringLiteral("Please check MAC address."));
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QStringLiteral("setup_partner_device")));
    }
    // Escape dismisses the message. Waiting until it is gone makes sure that the next error read
    // comes from the second Apply.
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(WaitForGui([&] { return error().isEmpty(); }));

    // Known by its serial number: the serial choice, both boxes filled.
    ASSERT_TRUE(select("z2"));
    ASSERT_TRUE(WaitForGui([&] { return shown("serialField"); }));
    EXPECT_EQ(item("sipKindBox")->property("currentIndex").toInt(), 1);
    // The host of z2 holds the serial number, so the MAC box can only have been filled from the
    // device's macAddress.
    EXPECT_EQ(item("macField")->property("text").toString(), QStringLiteral("00166C0A0B0C"));
    EXPECT_EQ(item("serialField")->property("text").toString().size(), 16);
    // Eleven of the sixteen characters, so the number is too short.
    item("serialField")->setProperty("text", QStringLiteral("XARPU0A0B0C"));
    click(item("applyButton"));
    ASSERT_TRUE(WaitForGui([&] { return error() == QStringLiteral("Please check the product number."); })) << error().toStdString();
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        RunThisTestUnderXvfb("SetupMainView.APartnerDeviceIsAddressedByMacAddressOrSerialNumber");
}


// The home view's search finds the one-device registration by the edition's
// word ("P2P", or "SIP" in the partner edition): Enter hides the set-up
// window and asks its host for the registration pop-up.
TEST(SetupMainView, TheHomeSearchFindsTheRegistrationOfTheEdition)
{
    // Loads the window afresh for each edition and checks the tile's wording, then searches for it
    // and follows the request that Enter sends to the host.
    Corvane::Viewer::initLanguageResources();
    Corvane::LanguageManager::getInstance()->setLanguageString(QStringLiteral("English-USA"));
    struct StandardAgain
    {
        // Needed on every way out: the second pass leaves the partner edition switched on, and a
        // failed ASSERT can end the test in the middle of it.
        ~StandardAgain() { Corvane::VersionManager::Instance()->setZ4Support(0); }
    } standardAgain;
    // The words are in lower case and cut short, "p2p reg" for "DDNS/P2P register", so the search
    // has to ignore case and accept part of a title.
    for (const auto& [partner, word] : {std::pair<int, const char*>{0, "p2p reg"}, std::pair<int, const char*>{1, "sip reg"}}) {
        SCOPED_TRACE(word);
        Corvane::VersionManager::Instance()->setZ4Support(partner);
        QQmlApplicationEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("versionManager"), Corvane::VersionManager::Instance());
        QQuickWindow* window = LoadSetupMainView(engine);
        ASSERT_NE(window, nullptr);
        // The signal is not a member of QQuickWindow, so it can only be named as text. The spy has
        // to exist before Enter is pressed, as it records only what is emitted after it was made.
        QSignalSpy asked(window, SIGNAL(openDdnsP2pSetup(int)));
        QMetaObject::invokeMethod(window, "gotoHome");
        ASSERT_TRUE(window->isVisible());
        // The item name ends in the menu number 19, which is the same in both editions; only the
        // text differs.
        QQuickItem* tile = FindQuickItem(window, QStringLiteral("homeLink_19"));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->property("text").toString(),
                  partner ? QStringLiteral("DDNS/SIP register") : QStringLiteral("DDNS/P2P register"));
        QQuickItem* search = FindQuickItem(window, QStringLiteral("setupHomeSearch"));
        ASSERT_NE(search, nullptr);
        // Key events go to the item with the active focus, so without this Enter would not reach
        // the search box.
        search->forceActiveFocus();
        search->setProperty("text", QString::fromLatin1(word));
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(WaitForGui([&] { return asked.count() == 1; }));
        // The host gets the menu number, the same 19 that the first test hands to gotoSetup.
        EXPECT_EQ(asked.first().first().toInt(), 19);
        EXPECT_FALSE(window->isVisible());
    }
}

} // namespace

#include "SetupMainViewTest.moc"
