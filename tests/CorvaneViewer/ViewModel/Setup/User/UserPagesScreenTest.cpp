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

#include <QuickScreens.h>

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Records/Layout.h>
#include <Records/User.h>
#include <Records/UserGroup.h>
#include <Settings/QLocalSettings.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>

namespace {

using namespace Corvane::Core;

// Loads the setup window's QML in a real engine and checks its pages as a user meets them. The
// first test seeds the shared service manager's cache, registers the QML types, sets the context
// properties and only then loads the window; it then walks from page to page with gotoSetup and a
// page number. The second test loads the window again to follow one notice on the local settings
// page. Pages and dialogs appear asynchronously, so the tests wait for an item, found by its
// object name, before they read or click it. Screenshots are taken only where windows can be
// grabbed.
bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    return CorvaneTest::WaitForGui(done, ms);
}

// The target directory is fixed at build time: QStringLiteral needs the macro to be a string
// literal.
bool Screenshot(QQuickWindow* window, const QString& name)
{
    return CorvaneTest::SaveWindowShot(window, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), name);
}

// Gives null when no item carries the name; the waits below rely on that to tell whether a page
// has been built. Editors are windows of their own, so their items are looked up in the editor's
// window.
QQuickItem* Find(QQuickWindow* window, const QString& name)
{
    return CorvaneTest::FindQuickItem(window, name);
}

// Sends a real mouse press and release to the item's centre: an item 100 by 20 at scene position
// (10, 30) is clicked at (60, 40). The event takes the window's normal delivery, so a disabled
// control does not react and an item lying on top would get the click instead.
void Click(QQuickWindow* window, QQuickItem* item)
{
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

// Builds the cache contents that the expectations below are written against: one recorder with
// three channels, one layout, two groups and three users. Records refer to each other by ID, for
// example op1 to g-play and g-play to channels of dev-a, and each map key repeats the ID inside
// its record, so a changed ID must be changed in all these places.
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
    // The chained assignments give this group each of the listed rights at once; a right added to
    // UserGroup has to be added here as well.
    admin.isAdminGroup = admin.playback = admin.exportVideo = admin.ptzControl = admin.deviceControl = true;
    admin.captureLocalRecording = admin.audio = admin.mic = admin.accessAllResource = true;
    event->userGroups["g-admin"] = admin;
    UserGroup playback;
    playback.userGroupID = "g-play";
    playback.name = "Playback2";
    playback.playback = true;
    playback.resources = UserGroupResource{};
    // Two of the recorder's three channels, so the editor's selection can be told apart from
    // access to all devices.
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
    // Starts as a copy of op1, so the email, group and user type stay the same and only the
    // identity and the directory fields differ. The login "dirk" sorts between "admin" and "op1",
    // which puts this user in row 1.
    User dir = op;
    dir.userID = "u-dir";
    dir.loginID = "dirk";
    dir.name = "Dirk";
    dir.ldapUser = true;
    dir.dn = "uid=dirk,ou=people,dc=example,dc=org";
    event->users["u-dir"] = dir;
    return event;
}

TEST(UserPagesScreen, TablesEditorsLdapLocalSettingsAndMaintenance)
{
    // Asked once. Where windows cannot be grabbed, the checks still run and only the pictures are
    // skipped, until the last lines pass the test on.
    const bool canGrab = CorvaneTest::CanGrabWindows();
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    ASSERT_NE(bridge, nullptr);
    // The cache is filled before any view model or page exists, so the tables find their records
    // on their first fill.
    bridge->DB()->UpdateByEvent(Installation());
    // The types have to be registered before the engine loads the window, because the QML imports
    // are resolved during loading.
    Corvane::Viewer::RegisterCorvaneStyle();
    Corvane::Viewer::RegisterSetupMenuTypes();
    Corvane::Viewer::RegisterSetupTreeTypes();
    Corvane::Viewer::RegisterSetupUserTypes();
    registerResourceTreeTypes();
    // Both view models are declared before the engine and so outlive it: the context properties
    // hold plain pointers and do not take ownership.
    Corvane::Viewer::LocalSettingViewModel settings(bridge->Settings().data());
    Corvane::Viewer::SystemMaintenanceViewModel maintenance(bridge);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Set before loading, so that the bindings find these names when they are first evaluated.
    engine.rootContext()->setContextProperty(QStringLiteral("localSettingViewModel"), &settings);
    engine.rootContext()->setContextProperty(QStringLiteral("systemMaintenanceViewModel"), &maintenance);
    engine.load(QUrl(QStringLiteral("qrc:/Setup/SetupMainView.qml")));
    // A QML error does not throw; load simply leaves the list of root objects empty.
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);

    // Users: by login ID, the LDAP mark on the directory user.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 2));
    // Three users fill rows 0 to 2, so the wait is for the last row before any of them is read.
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
    // The page keeps its editor in a property as a plain object; the cast gives the window that
    // the lookups and the screenshot need.
    auto* userEditor = qobject_cast<QQuickWindow*>(usersPage->property("editor").value<QObject*>());
    ASSERT_NE(userEditor, nullptr);
    ASSERT_TRUE(WaitFor([&] { return userEditor->isVisible(); }));
    EXPECT_EQ(Find(userEditor, QStringLiteral("userIdField"))->property("text").toString(), QStringLiteral("op1"));
    EXPECT_EQ(Find(userEditor, QStringLiteral("groupPicker"))->property("currentText").toString(),
              QStringLiteral("Playback2"));
    // Another user's login is refused before anything is saved.
    Find(userEditor, QStringLiteral("userIdField"))->setProperty("text", QStringLiteral("admin"));
    // The note follows the text itself: it is visible as soon as the field holds a login in use,
    // before accept is called.
    EXPECT_TRUE(Find(userEditor, QStringLiteral("userDuplicateNote"))->isVisible());
    QMetaObject::invokeMethod(userEditor, "accept");
    EXPECT_EQ(Find(userEditor, QStringLiteral("messageDialogText"))->property("text").toString(),
              QStringLiteral("Duplicate ID is not allowed."));
    // The user's own login is no duplicate, so restoring it ends the clash. The editor is then
    // closed without being accepted again, and the cache stays as seeded.
    Find(userEditor, QStringLiteral("userIdField"))->setProperty("text", QStringLiteral("op1"));
    if (canGrab) {
        EXPECT_TRUE(Screenshot(userEditor, QStringLiteral("user_editor")));
    }
    userEditor->close();

    // Groups: the administrators' group and Playback2 with its icons,
    // channels and layout.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 3));
    // Row 1 is the last of the two groups: administrator is in row 0 and Playback2 in row 1.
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
    // The condition is never true, so this is a fixed pause of 300 ms, and its result is not used.
    WaitFor([] { return false; }, 300); // the pickers select the stored keys
    // The recorder (no status yet) is listed with all its channels, and the
    // group's two channels are the picker's selection, not "All Devices".
    QQuickItem* groupChannels = Find(groupEditor, QStringLiteral("groupChannels"));
    ASSERT_NE(groupChannels, nullptr);
    // A channel's row is named after its device and channel IDs, as in treeRow_dev-a_1; the
    // selected keys below have the same form without the prefix.
    for (const char* row : {"dev-a_1", "dev-a_2", "dev-a_3"})
        EXPECT_NE(Find(groupEditor, QStringLiteral("treeRow_") + QLatin1String(row)), nullptr) << row;
    QVariant chosen;
    // The call is direct within the GUI thread, so the returned value is in place on the next
    // line.
    QMetaObject::invokeMethod(groupChannels, "selectedKeys", Q_RETURN_ARG(QVariant, chosen));
    QStringList chosenKeys = chosen.toStringList();
    // Only the set of keys matters here, so the order in which the picker returns them is evened
    // out.
    chosenKeys.sort();
    EXPECT_EQ(chosenKeys, QStringList({"dev-a_1", "dev-a_2"}));
    EXPECT_FALSE(groupChannels->property("isAll").toBool());
    if (canGrab) {
        EXPECT_TRUE(Screenshot(groupEditor, QStringLiteral("user_group_editor")));
    }
    // The rights: "Export video" only with "Playback" (unticking playback
    // unticks it), "Setup" shown but never given to this group.
    const auto box = [&](const char* name) { return Find(groupEditor, QLatin1String(name)); };
    // Looks the box up and reads it anew at each call, so it gives the state after the latest
    // click.
    const auto ticked = [&](const char* name) { return box(name)->property("checked").toBool(); };
    // box gives null for an unknown name, and the next line already dereferences the result.
    ASSERT_NE(box("permSetup"), nullptr);
    EXPECT_FALSE(box("permSetup")->isEnabled());
    EXPECT_FALSE(ticked("permSetup"));
    EXPECT_TRUE(box("permExport")->isEnabled());
    // Playback is ticked in the stored group, so export can be chosen; this tick is what the next
    // click must take away again.
    Click(groupEditor, box("permExport"));
    EXPECT_TRUE(ticked("permExport"));
    // Unticking playback has two effects on export: it loses its tick and it is disabled.
    Click(groupEditor, box("permPlayback"));
    EXPECT_FALSE(ticked("permPlayback"));
    EXPECT_FALSE(ticked("permExport"));
    EXPECT_FALSE(box("permExport")->isEnabled());
    // A click on the disabled box must change nothing; otherwise export could be given without
    // playback.
    Click(groupEditor, box("permExport"));
    EXPECT_FALSE(ticked("permExport"));
    Click(groupEditor, box("permPlayback"));
    // Ticking playback again makes export available once more.
    EXPECT_TRUE(box("permExport")->isEnabled());
    EXPECT_EQ(box("groupChannelsCaption")->property("text").toString(), QStringLiteral("Resource"));
    EXPECT_EQ(box("groupLayoutsCaption")->property("text").toString(), QStringLiteral("Shared layout"));
    EXPECT_TRUE(box("groupLayouts")->isEnabled());
    EXPECT_TRUE(box("groupChannels")->isEnabled());
    // A blank name is refused on the page.
    Find(groupEditor, QStringLiteral("groupNameField"))->setProperty("text", QStringLiteral("  "));
    Find(groupEditor, QStringLiteral("groupOk"))->setProperty("focus", true);
    // Calls the page's save directly; it runs to its end before returning, so the message can be
    // read without a wait. The name is two spaces, which counts as blank although the string is
    // not empty.
    QMetaObject::invokeMethod(Find(groupEditor, QStringLiteral("addUserGroupComponentView")), "save");
    EXPECT_EQ(Find(groupEditor, QStringLiteral("messageDialogText"))->property("text").toString(),
              QStringLiteral("Please input user group name."));
    // The message is dismissed first, because the same editor window is opened again below.
    Click(groupEditor, Find(groupEditor, QStringLiteral("messageDialogClose")));
    groupEditor->close();

    // The administrators' group: its name, rights and devices are fixed,
    // "Setup" is ticked, and its shared layouts can be chosen.
    QMetaObject::invokeMethod(groupsPage, "openEditor", Q_ARG(QVariant, QStringLiteral("g-admin")));
    ASSERT_TRUE(WaitFor([&] { return groupEditor->isVisible(); }));
    // Visibility alone is not enough, since the reused window may still show Playback2's values.
    // The changed name tells that the fields now belong to the other group.
    ASSERT_TRUE(WaitFor([&] {
        return Find(groupEditor, QStringLiteral("groupNameField"))->property("text").toString()
               == QStringLiteral("administrator");
    }));
    EXPECT_TRUE(ticked("permSetup"));
    EXPECT_FALSE(box("permSetup")->isEnabled());
    EXPECT_FALSE(box("groupNameField")->isEnabled());
    EXPECT_FALSE(box("permPlayback")->isEnabled());
    EXPECT_FALSE(box("groupChannels")->isEnabled());
    EXPECT_TRUE(box("groupLayouts")->isEnabled());
    EXPECT_EQ(box("permPtz")->property("text").toString(), QStringLiteral("PTZ Control"));
    if (canGrab) {
        EXPECT_TRUE(Screenshot(groupEditor, QStringLiteral("user_group_editor_admin")));
    }
    groupEditor->close();

    // LDAP: an incomplete form says what is missing.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 4));
    ASSERT_TRUE(WaitFor([&] { return Find(window, QStringLiteral("ldapApply")) != nullptr; }));
    // A server URL whose host is none is refused as typed.
    Find(window, QStringLiteral("ldapUrl"))->setProperty("text", QStringLiteral("ldap://300.1.1.1"));
    Click(window, Find(window, QStringLiteral("ldapApply")));
    // The message item can exist while its dialog is hidden, so the wait asks for visibility as
    // well.
    ASSERT_TRUE(WaitFor([&] { return Find(window, QStringLiteral("messageDialogText")) != nullptr
                                  && Find(window, QStringLiteral("messageDialogText"))->isVisible(); }));
    EXPECT_EQ(Find(window, QStringLiteral("messageDialogText"))->property("text").toString(),
              QStringLiteral("Please check the Server URL."));
    Click(window, Find(window, QStringLiteral("messageDialogClose")));
    // The next message is found under the same object name. Unless this one is gone first, the
    // next wait could end on the old box and read its text. A destroyed item counts as closed too.
    ASSERT_TRUE(WaitFor([&] {
        QQuickItem* text = Find(window, QStringLiteral("messageDialogText"));
        return !text || !text->isVisible();
    }));
    // With a usable host the check gets past the URL and stops at the empty Admin DN. That field
    // was already empty on the first attempt, so the URL is checked before it.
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

    // A directory that cannot be reached: the box says why and offers
    // Close, not a Cancel of nothing; closing it applies nothing. (The
    // directory's answer is handed to the page as its model hands it over:
    // no directory is run here.)
    QQuickItem* ldapPage = Find(window, QStringLiteral("ldapView"));
    ASSERT_NE(ldapPage, nullptr);
    QObject* directory = nullptr;
    // Searches all descendants of the page for the model by class name and keeps the first match.
    // A part of the name is enough, since the full class name can include a namespace or a suffix
    // added for QML types.
    for (QObject* child : ldapPage->findChildren<QObject*>())
        if (!directory && QByteArray(child->metaObject()->className()).contains("LdapUserViewModel"))
            directory = child;
    ASSERT_NE(directory, nullptr);
    // Invoking a signal by name emits it. The argument types must match its signature in order; if
    // they do not, the call returns false and the test stops here instead of waiting for a dialog
    // that cannot come.
    ASSERT_TRUE(QMetaObject::invokeMethod(directory, "connCompleted", Q_ARG(bool, false), Q_ARG(bool, false),
                                          Q_ARG(bool, false), Q_ARG(int, 0),
                                          Q_ARG(QString, QStringLiteral("Can't contact LDAP server"))));
    QQuickItem* resultText = nullptr;
    // The lambda stores the item it finds in resultText, which is then the starting point for the
    // search for the dialog.
    ASSERT_TRUE(WaitFor([&] {
        resultText = Find(window, QStringLiteral("ldapResultText"));
        return resultText && resultText->isVisible();
    }));
    // Climbs from the text through its QObject parents to the object named as the dialog, whose
    // buttons and visibility are read below. If no parent has that name, the loop ends with null
    // and the next check fails.
    QObject* failed = resultText;
    while (failed && failed->objectName() != QLatin1String("ldapResultDialog"))
        failed = failed->parent();
    ASSERT_NE(failed, nullptr);
    // Only the opening is compared, so the reason given by the directory may follow it.
    EXPECT_TRUE(Find(window, QStringLiteral("ldapResultText"))->property("text").toString().startsWith(
        QStringLiteral("Connection to LDAP server is failed.")));
    constexpr int kCancel = 0x00400000; // QPlatformDialogHelper::Cancel
    constexpr int kClose = 0x00200000;  // QPlatformDialogHelper::Close
    // The buttons are bit flags, so equality means that Close is the only one. Close together with
    // Cancel would be 0x00600000 and fail here.
    EXPECT_EQ(failed->property("standardButtons").toInt(), kClose);
    EXPECT_EQ(failed->property("standardButtons").toInt() & kCancel, 0);
    if (canGrab) {
        EXPECT_TRUE(Screenshot(window, QStringLiteral("ldap_failed")));
    }
    // The box's one button, as shown.
    QQuickItem* close = nullptr;
    // The lambda calls itself, which takes a named std::function instead of auto. It walks the
    // item tree depth first and writes its result to the captured close.
    const std::function<void(QQuickItem*)> findClose = [&](QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) {
            // The type check passes over a label inside the button that carries the same text, and
            // the null check keeps the first match while the walk goes on.
            if (!close && child->isVisible() && child->property("text").toString() == QLatin1String("Close")
                && child->inherits("QQuickAbstractButton"))
                close = child;
            findClose(child);
        }
    };
    // The search starts at the window's content item, because the dialog is shown over the page
    // and need not be among the page's own children.
    findClose(window->contentItem());
    ASSERT_NE(close, nullptr);
    Click(window, close);
    EXPECT_TRUE(WaitFor([&] { return !failed->property("visible").toBool(); }));
    EXPECT_FALSE(Find(window, QStringLiteral("ldapRight"))->isVisible());

    // Local settings: the stored values in the controls.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 11));
    ASSERT_TRUE(WaitFor([&] { return Find(window, QStringLiteral("bufferBox")) != nullptr; }));
    // Nothing in this test writes a setting, so index 1 reflects what the settings object held
    // from the start.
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

    // Comes last, so a run that cannot grab windows has been through the checks before it is
    // repeated under Xvfb. The test is named by a string that the compiler cannot verify: renaming
    // the test means changing it here too.
    if (!canGrab)
        CorvaneTest::RunThisTestUnderXvfb("UserPagesScreen.TablesEditorsLdapLocalSettingsAndMaintenance");
}

// The USB keyboard's manager reports a connection: the local settings page
// shows "Controller connected" for a moment, then fades it out.
TEST(UserPagesScreen, LocalSettingsSayWhenTheControllerConnects)
{
    // The same instance serves both tests when they run in one process. This one seeds nothing,
    // since the page it opens shows settings and not cached records.
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    ASSERT_NE(bridge, nullptr);
    // The registrations are repeated so that this test also works when it is run alone.
    Corvane::Viewer::RegisterCorvaneStyle();
    Corvane::Viewer::RegisterSetupMenuTypes();
    Corvane::Viewer::RegisterSetupTreeTypes();
    Corvane::Viewer::RegisterSetupUserTypes();
    registerResourceTreeTypes();
    Corvane::Viewer::LocalSettingViewModel settings(bridge->Settings().data());

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Stands in for the manager: only its signal reaches QML.
    QQmlComponent managerComponent(&engine);
    // The source is given as text, so the component is ready for create at once. The URL can stay
    // empty because the snippet refers to no other QML document by a relative path.
    managerComponent.setData("import QtQml 2.15\nQtObject { signal controllerConnectStatusChanged() }", QUrl());
    // create leaves ownership of the new object to its caller.
    std::unique_ptr<QObject> manager(managerComponent.create());
    // A mistake in the snippet yields null here; the component's own error text is printed with
    // the failure.
    ASSERT_NE(manager, nullptr) << managerComponent.errorString().toStdString();
    engine.rootContext()->setContextProperty(QStringLiteral("localSettingViewModel"), &settings);
    // Has to be in place before loading, so that the page finds the object whose signal it listens
    // to.
    engine.rootContext()->setContextProperty(QStringLiteral("gControllerManager"), manager.get());
    engine.load(QUrl(QStringLiteral("qrc:/Setup/SetupMainView.qml")));
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);

    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 11));
    ASSERT_TRUE(WaitFor([&] { return Find(window, QStringLiteral("controllerConnectedNotice")) != nullptr; }));
    QQuickItem* notice = Find(window, QStringLiteral("controllerConnectedNotice"));
    EXPECT_EQ(notice->property("opacity").toReal(), 0.0) << "nothing to say before the keyboard connects";
    // Shortens the time the notice stays up, before the signal starts it, so that the fade-out
    // fits well within the wait below.
    notice->setProperty("showMilliseconds", 300);

    ASSERT_TRUE(QMetaObject::invokeMethod(manager.get(), "controllerConnectStatusChanged"));
    EXPECT_EQ(notice->property("text").toString(), QStringLiteral("Controller connected"));
    // The notice has to reach full opacity first. It also starts at 0, so waiting only for 0 would
    // succeed before anything had been shown.
    ASSERT_TRUE(WaitFor([&] { return notice->property("opacity").toReal() == 1.0; }, 3000));
    ASSERT_TRUE(WaitFor([&] { return notice->property("opacity").toReal() == 0.0; }, 5000));

    // A second connection (the keyboard plugged back in) says it again.
    ASSERT_TRUE(QMetaObject::invokeMethod(manager.get(), "controllerConnectStatusChanged"));
    // The notice had faded to 0 before this signal, so reaching 1 again proves a second showing
    // and not a remainder of the first.
    EXPECT_TRUE(WaitFor([&] { return notice->property("opacity").toReal() == 1.0; }, 3000));
}

} // namespace
