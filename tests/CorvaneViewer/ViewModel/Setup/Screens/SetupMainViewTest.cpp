// The setup window as the viewer loads it: the home view, the menu search,
// and the device list page with live states over the object cache.

#include <CorvaneStyleRegistration.h>
#include <SetupMenuRegistration.h>
#include <SetupDeviceRegistration.h>
#include <SetupTreeRegistration.h>

#include <Events/CoreFullInfoEvent.h>
#include <Events/DeviceStatusEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace Corvane::Core;

bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Saves a frame of `window`; true when it shows more than a plain fill.
bool Screenshot(QQuickWindow* window, const QString& name)
{
    WaitFor([window] { return window->isExposed(); });
    bool swapped = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
    window->update();
    WaitFor([&swapped] { return swapped; });
    QObject::disconnect(connection);
    const QImage image = window->grabWindow();
    if (image.isNull())
        return false;
    QDir().mkpath(QStringLiteral(CORVANE_SETUP_SCREENSHOTS));
    image.save(QStringLiteral(CORVANE_SETUP_SCREENSHOTS "/") + name + QStringLiteral(".png"));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    return colours.size() > 8;
}

// Walks the visual tree: delegates made by repeaters have no object parent.
QQuickItem* FindItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindItem(child, name))
            return found;
    return nullptr;
}

QQuickItem* Find(QQuickWindow* window, const QString& name)
{
    return FindItem(window->contentItem(), name);
}

std::shared_ptr<FullInfoEvent> Devices()
{
    auto event = std::make_shared<FullInfoEvent>();
    Device lobby;
    lobby.deviceID = "d1";
    lobby.name = "Lobby";
    lobby.modelName = "NVR-16";
    lobby.connectionInfo.host = "10.1.1.2";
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
    status.channelStatuses["1"] = channel;
    event->devicesStatus["d1"] = status;
    return event;
}

// The offscreen platform cannot grab windows; the same test runs again
// under Xvfb, where it saves the screenshots.
void RunUnderXvfb(const char* test)
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    // Mesa and D-Bus keep allocations to the end of the process; the leak
    // check is the offscreen run's.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"),
                                           QStringLiteral("-screen 0 1600x1000x24"),
                                           QCoreApplication::applicationFilePath(),
                                           QStringLiteral("--gtest_filter=") + QLatin1String(test)});
    ASSERT_TRUE(run.waitForFinished(240000));
    const std::string output = run.readAll().toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output;
    EXPECT_NE(output.find(std::string("[       OK ] ") + test), std::string::npos) << output;
}

TEST(SetupMainView, HomeSearchAndDeviceList)
{
    const bool canGrab = QGuiApplication::platformName() != QLatin1String("offscreen");
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    ASSERT_NE(bridge, nullptr);
    bridge->DB()->UpdateByEvent(Devices());
    Corvane::Viewer::RegisterCorvaneStyle();
    Corvane::Viewer::RegisterSetupMenuTypes();
    Corvane::Viewer::RegisterSetupTreeTypes();
    Corvane::Viewer::RegisterSetupDeviceTypes();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Setup/SetupMainView.qml")));
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);

    QMetaObject::invokeMethod(window, "gotoHome");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Find(window, QStringLiteral("setupHomeView"))->isVisible());
    if (canGrab)
        EXPECT_TRUE(Screenshot(window, QStringLiteral("setup_home")));

    // "log" in the search box leaves the Log group with its three pages.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 0));
    QQuickItem* search = Find(window, QStringLiteral("setupMenuSearch"));
    ASSERT_NE(search, nullptr);
    search->setProperty("text", QStringLiteral("log"));
    QCoreApplication::processEvents();
    EXPECT_NE(Find(window, QStringLiteral("menuPage_Audit log")), nullptr);
    EXPECT_NE(Find(window, QStringLiteral("menuMain_Log")), nullptr);
    EXPECT_EQ(Find(window, QStringLiteral("menuPage_Device List")), nullptr);
    EXPECT_EQ(Find(window, QStringLiteral("menuMain_Device")), nullptr);
    search->setProperty("text", QString());
    QCoreApplication::processEvents();
    EXPECT_NE(Find(window, QStringLiteral("menuPage_Device List")), nullptr);

    // The device list page shows the devices with their channels.
    ASSERT_TRUE(WaitFor([&] { return Find(window, QStringLiteral("deviceRow_d1")) != nullptr; }));
    EXPECT_EQ(Find(window, QStringLiteral("deviceRow_d1"))->property("text").toString(),
              QStringLiteral("Lobby (10.1.1.2)"));
    EXPECT_NE(Find(window, QStringLiteral("channelRow_d1_2")), nullptr);
    EXPECT_EQ(window->property("currentPage").toInt(), 0);
    if (canGrab)
        EXPECT_TRUE(Screenshot(window, QStringLiteral("setup_device_list")));

    // A click on the device shows its panel; a click on a channel the
    // channel panel.
    auto click = [window](QQuickItem* item) {
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    };
    click(Find(window, QStringLiteral("deviceRow_d1")));
    ASSERT_TRUE(WaitFor([&] { return Find(window, QStringLiteral("modelText"))->property("text") == "NVR-16"; }));
    EXPECT_TRUE(Find(window, QStringLiteral("deviceListDeviceView"))->isVisible());
    EXPECT_EQ(Find(window, QStringLiteral("addressField"))->property("text").toString(), QStringLiteral("10.1.1.2"));
    EXPECT_EQ(Find(window, QStringLiteral("deviceNameField"))->property("text").toString(), QStringLiteral("Lobby"));
    EXPECT_TRUE(Find(window, QStringLiteral("connectionSwitch"))->property("checked").toBool());
    if (canGrab)
        EXPECT_TRUE(Screenshot(window, QStringLiteral("setup_device_page")));
    click(Find(window, QStringLiteral("channelRow_d1_1")));
    ASSERT_TRUE(WaitFor([&] { return Find(window, QStringLiteral("deviceListChannelView"))->isVisible(); }));
    EXPECT_FALSE(Find(window, QStringLiteral("deviceListDeviceView"))->isVisible());
    EXPECT_EQ(Find(window, QStringLiteral("channelNameField"))->property("text").toString(), QStringLiteral("Cam1"));
    EXPECT_TRUE(Find(window, QStringLiteral("channelUseSwitch"))->property("checked").toBool());
    if (canGrab)
        EXPECT_TRUE(Screenshot(window, QStringLiteral("setup_channel_page")));

    // The DDNS/P2P registration hides the window for its host.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 19));
    EXPECT_FALSE(window->isVisible());

    if (!canGrab)
        RunUnderXvfb("SetupMainView.HomeSearchAndDeviceList");
}

} // namespace
