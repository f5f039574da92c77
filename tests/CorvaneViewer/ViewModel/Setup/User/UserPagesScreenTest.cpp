// The user, user group, LDAP, local settings and maintenance pages as the
// setup window loads them, over a seeded object cache, with screenshots of
// both editors and both tables.

#include <CorvaneStyleRegistration.h>
#include <LocalSettingViewModel.h>
#include <ResourceTreeRegistration.h>
#include <SetupMenuRegistration.h>
#include <SetupTreeRegistration.h>
#include <SetupUserRegistration.h>
#include <SystemMaintenanceViewModel.h>

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Records/Layout.h>
#include <Records/User.h>
#include <Records/UserGroup.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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

void Click(QQuickWindow* window, QQuickItem* item)
{
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

std::shared_ptr<FullInfoEvent> Installation()
{
    auto event = std::make_shared<FullInfoEvent>();
    Device recorder;
    recorder.deviceID = "dev-a";
    recorder.name = "Recorder";
    recorder.modelName = "NVR-A";
    recorder.connectionInfo.host = "10.1.1.2";
    for (const char* id : {"1", "2", "3"}) {
        DeviceChannel channel;
        channel.deviceID = "dev-a";
        channel.channelID = id;
        channel.name = std::string("Camera ") + id;
        channel.use = true;
        recorder.channels[id] = channel;
    }
    event->devices["dev-a"] = recorder;
    Layout lobby;
    lobby.layoutID = "lay-1";
    lobby.name = "Lobby";
    event->layouts["lay-1"] = lobby;
    UserGroup admin;
    admin.userGroupID = "g-admin";
    admin.name = "administrator";
    admin.isAdminGroup = admin.playback = admin.exportVideo = admin.ptzControl = admin.deviceControl = true;
    admin.captureLocalRecording = admin.audio = admin.mic = admin.accessAllResource = true;
    event->userGroups["g-admin"] = admin;
    UserGroup playback;
    playback.userGroupID = "g-play";
    playback.name = "Playback2";
    playback.playback = true;
    playback.resources = UserGroupResource{};
    playback.resources->devices["dev-a"] = {"1", "2"};
    playback.resources->layouts = {"lay-1"};
    event->userGroups["g-play"] = playback;
    User owner;
    owner.userID = "u-admin";
    owner.loginID = "admin";
    owner.userGroupID = "g-admin";
    owner.userType = 0;
    event->users["u-admin"] = owner;
    User op;
    op.userID = "u-op1";
    op.loginID = "op1";
    op.name = "Operator One";
    op.email = "op1@example.org";
    op.userGroupID = "g-play";
    op.userType = 2;
    event->users["u-op1"] = op;
    User dir = op;
    dir.userID = "u-dir";
    dir.loginID = "dirk";
    dir.name = "Dirk";
    dir.ldapUser = true;
    dir.dn = "uid=dirk,ou=people,dc=example,dc=org";
    event->users["u-dir"] = dir;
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

TEST(UserPagesScreen, TablesEditorsLdapLocalSettingsAndMaintenance)
{
    const bool canGrab = QGuiApplication::platformName() != QLatin1String("offscreen");
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    ASSERT_NE(bridge, nullptr);
    bridge->DB()->UpdateByEvent(Installation());
    Corvane::Viewer::RegisterCorvaneStyle();
    Corvane::Viewer::RegisterSetupMenuTypes();
    Corvane::Viewer::RegisterSetupTreeTypes();
    Corvane::Viewer::RegisterSetupUserTypes();
    registerResourceTreeTypes();
    Corvane::Viewer::LocalSettingViewModel settings(bridge->Settings().data());
    Corvane::Viewer::SystemMaintenanceViewModel maintenance(bridge);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.rootContext()->setContextProperty(QStringLiteral("localSettingViewModel"), &settings);
    engine.rootContext()->setContextProperty(QStringLiteral("systemMaintenanceViewModel"), &maintenance);
    engine.load(QUrl(QStringLiteral("qrc:/Setup/SetupMainView.qml")));
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);

    // Users: by login ID, the LDAP mark on the directory user.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 2));
    ASSERT_TRUE(WaitFor([&] { return Find(window, QStringLiteral("userLogin_2")) != nullptr; }));
    EXPECT_EQ(Find(window, QStringLiteral("userLogin_0"))->property("text").toString(), QStringLiteral("admin"));
    EXPECT_EQ(Find(window, QStringLiteral("userLogin_2"))->property("text").toString(), QStringLiteral("op1"));
    EXPECT_TRUE(Find(window, QStringLiteral("userLdap_1"))->isVisible());
    EXPECT_FALSE(Find(window, QStringLiteral("userLdap_2"))->isVisible());
    if (canGrab) {
        EXPECT_TRUE(Screenshot(window, QStringLiteral("user_list")));
    }
    QQuickItem* usersPage = Find(window, QStringLiteral("userListView"));
    ASSERT_NE(usersPage, nullptr);
    QMetaObject::invokeMethod(usersPage, "openEditor", Q_ARG(QVariant, QStringLiteral("u-op1")));
    auto* userEditor = qobject_cast<QQuickWindow*>(usersPage->property("editor").value<QObject*>());
    ASSERT_NE(userEditor, nullptr);
    ASSERT_TRUE(WaitFor([&] { return userEditor->isVisible(); }));
    EXPECT_EQ(Find(userEditor, QStringLiteral("userIdField"))->property("text").toString(), QStringLiteral("op1"));
    EXPECT_EQ(Find(userEditor, QStringLiteral("groupPicker"))->property("currentText").toString(),
              QStringLiteral("Playback2"));
    // Another user's login is refused before anything is saved.
    Find(userEditor, QStringLiteral("userIdField"))->setProperty("text", QStringLiteral("admin"));
    EXPECT_TRUE(Find(userEditor, QStringLiteral("userDuplicateNote"))->isVisible());
    QMetaObject::invokeMethod(userEditor, "accept");
    EXPECT_EQ(Find(userEditor, QStringLiteral("messageDialogText"))->property("text").toString(),
              QStringLiteral("Duplicate ID is not allowed."));
    Find(userEditor, QStringLiteral("userIdField"))->setProperty("text", QStringLiteral("op1"));
    if (canGrab) {
        EXPECT_TRUE(Screenshot(userEditor, QStringLiteral("user_editor")));
    }
    userEditor->close();

    // Groups: the administrators' group and Playback2 with its icons,
    // channels and layout.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 3));
    ASSERT_TRUE(WaitFor([&] { return Find(window, QStringLiteral("groupName_1")) != nullptr; }));
    EXPECT_EQ(Find(window, QStringLiteral("groupName_1"))->property("text").toString(), QStringLiteral("Playback2"));
    if (canGrab) {
        EXPECT_TRUE(Screenshot(window, QStringLiteral("user_groups")));
    }
    QQuickItem* groupsPage = Find(window, QStringLiteral("userGroupView"));
    ASSERT_NE(groupsPage, nullptr);
    QMetaObject::invokeMethod(groupsPage, "openEditor", Q_ARG(QVariant, QStringLiteral("g-play")));
    auto* groupEditor = qobject_cast<QQuickWindow*>(groupsPage->property("editor").value<QObject*>());
    ASSERT_NE(groupEditor, nullptr);
    ASSERT_TRUE(WaitFor([&] { return groupEditor->isVisible(); }));
    EXPECT_EQ(Find(groupEditor, QStringLiteral("groupNameField"))->property("text").toString(),
              QStringLiteral("Playback2"));
    EXPECT_TRUE(Find(groupEditor, QStringLiteral("permPlayback"))->property("checked").toBool());
    EXPECT_FALSE(Find(groupEditor, QStringLiteral("permExport"))->property("checked").toBool());
    WaitFor([] { return false; }, 300); // the pickers select the stored keys
    if (canGrab) {
        EXPECT_TRUE(Screenshot(groupEditor, QStringLiteral("user_group_editor")));
    }
    // A blank name is refused on the page.
    Find(groupEditor, QStringLiteral("groupNameField"))->setProperty("text", QStringLiteral("  "));
    Find(groupEditor, QStringLiteral("groupOk"))->setProperty("focus", true);
    QMetaObject::invokeMethod(Find(groupEditor, QStringLiteral("addUserGroupComponentView")), "save");
    EXPECT_EQ(Find(groupEditor, QStringLiteral("messageDialogText"))->property("text").toString(),
              QStringLiteral("Please input user group name."));
    groupEditor->close();

    // LDAP: an incomplete form says what is missing.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 4));
    ASSERT_TRUE(WaitFor([&] { return Find(window, QStringLiteral("ldapApply")) != nullptr; }));
    Find(window, QStringLiteral("ldapUrl"))->setProperty("text", QStringLiteral("ldap://dir.example.org"));
    Click(window, Find(window, QStringLiteral("ldapApply")));
    ASSERT_TRUE(WaitFor([&] { return Find(window, QStringLiteral("messageDialogText")) != nullptr
                                  && Find(window, QStringLiteral("messageDialogText"))->isVisible(); }));
    EXPECT_EQ(Find(window, QStringLiteral("messageDialogText"))->property("text").toString(),
              QStringLiteral("Please enter the Admin DN."));
    if (canGrab) {
        EXPECT_TRUE(Screenshot(window, QStringLiteral("ldap_missing_dn")));
    }
    Click(window, Find(window, QStringLiteral("messageDialogClose")));

    // Local settings: the stored values in the controls.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 11));
    ASSERT_TRUE(WaitFor([&] { return Find(window, QStringLiteral("bufferBox")) != nullptr; }));
    EXPECT_EQ(Find(window, QStringLiteral("bufferBox"))->property("currentIndex").toInt(), 1);
    if (canGrab) {
        EXPECT_TRUE(Screenshot(window, QStringLiteral("local_settings")));
    }

    // Maintenance: no update information, so "-".
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 13));
    ASSERT_TRUE(WaitFor([&] { return Find(window, QStringLiteral("latestVersion")) != nullptr; }));
    EXPECT_EQ(Find(window, QStringLiteral("latestVersion"))->property("text").toString(), QStringLiteral("-"));
    if (canGrab) {
        EXPECT_TRUE(Screenshot(window, QStringLiteral("system_maintenance")));
    }

    if (!canGrab)
        RunUnderXvfb("UserPagesScreen.TablesEditorsLdapLocalSettingsAndMaintenance");
}

} // namespace
