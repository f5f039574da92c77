// The resource panel's per-type menus over the stand-in core: each entry,
// clicked in its opened menu, sends its request to the core, raises the
// panel's signal or calls the window's action it names; entries a row does
// not offer are not there. Every menu is drawn once into the screenshots.

#include "FakeViewerActions.h"
#include "PanelTestSupport.h"

#include "../TreeTestSupport.h"

#include <ContextMenuGroupListModel.h>
#include <DeviceListModel.h>
#include <MediaControllerRegistration.h>
#include <Define/DefineQmlRegistration.h>
#include <TreeProxyModel.h>
#include <TreeSignatureVerifier.h>
#include <TreeSortSetting.h>
#include <QmlCall.h>
#include <TreeMenus.h>
#include <ViewingGridRegistration.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace TreeTest;
using CorvaneTest::ViewerCoreRig;
using PanelTest::FindItem;

// Catches what the panel asks the desktop to open (the folder of a file).
class DesktopUrlCatcher : public QObject
{
    Q_OBJECT
public:
    // URLs in the text form of QUrl::toString(). The expected values of the tests are built with
    // the same call, so the two can be compared as plain strings.
    QStringList opened;
public slots:
    // QDesktopServices calls this by its name, with the URL as the one argument, so it must stay a
    // slot with this name and signature.
    void open(const QUrl& url) { opened.append(url.toString()); }
};

namespace {

// Records which files the menus ask to verify and checks nothing itself: results() stays empty, so
// no file ever gets a verdict during a test.
class SignatureStandIn : public TreeSignatureVerifier
{
public:
    QMap<QString, int> results() const override { return {}; }
    // Only the file name is kept. The folder is a temporary one with a new path on each run, so
    // this lets the table expect a fixed text such as "verify:clip.kvx".
    void startVerify(const QString& nativePath) override { started.append(QFileInfo(nativePath).fileName()); }
    void cancelVerify(const QString&) override {}
    QStringList started;
};

// The handlers turn each signal into one line of text in `calls`, with the arguments written as
// JSON. Renaming the group, for instance, gives openRenameDialog(2,"g-1","Yard group"). For the
// export only the span to - from is written and not the two times, so the expected text does not
// depend on when the test runs. New handlers need the same form, because the tests compare the
// text exactly.
const char* const kHost = R"qml(
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/Qml/View/ResourcePanel"
Window {
    width: 380; height: 700; visible: true
    ResourceView {
        id: panel
        objectName: "panel"
        anchors.fill: parent
        property var calls: []
        function note(text) { calls = calls.concat([text]) }
        function rec(name, args) {
            note(name + "(" + Array.prototype.map.call(args, function (a) { return JSON.stringify(a) }).join(",") + ")")
        }
        function uuids() { return dragItemList.map(function (i) { return i.uuid }).join(",") }
        // What the monitoring view receives from the panel, written down.
        onAddNewGroup: rec("addNewGroup", arguments)
        onAddNewVideoChannel: rec("addNewVideoChannel", arguments)
        onAddNewWebpage: rec("addNewWebpage", arguments)
        onAddNewLocalFile: rec("addNewLocalFile", arguments)
        onAddNewItems: note("addNewItems(" + uuids() + ")")
        onOpenRenameDialog: rec("openRenameDialog", arguments)
        onAutoRegisterRequested: note("autoRegisterRequested()")
        onInitializeDeviceCredentialRequested: note("initializeDeviceCredentialRequested()")
        onExportVideoRequested: note("exportVideoRequested(" + (to - from) + "," + JSON.stringify(channelList) + ")")
        onUseAsBackground: rec("useAsBackground", arguments)
    }
})qml";

// Makes a one-byte file; its content does not matter to these tests. The assertion leaves only
// this helper, so after a failure the caller goes on with the failure recorded.
void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

class ResourcePanelMenus : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        registerResourceTreeTypes();
        Corvane::Media::RegisterViewingGridTypes();
        CorvaneViewerDefine::RegisterDefineQmlTypes();
        Corvane::Media::RegisterMediaControllerTypes();
        // The setting is one object for the whole process, so its value is kept here and put back
        // in TearDown. Otherwise the sort cases would change the start of whatever test runs next.
        m_sortByChannel = TreeSortSetting::instance()->sortByChannelNumber();
        // From here on, opening a file: URL ends in m_desktop instead of starting the system's
        // file manager. TearDown must take the handler off again, since it refers to a member of
        // this fixture.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_desktop, "open");

        ASSERT_TRUE(m_folder.isValid());
        for (const char* name : {"clip.kvx", "shot.png", "a.mp4"})
            Touch(m_folder.filePath(QString::fromLatin1(name)));
        // Has to come before reloadFileItems() below, which fills the local files branch with the
        // three files just made.
        m_bridge->Settings()->setLocalRecordingPath(m_folder.path());

        // The seed gives every menu a row to open on. d-1 has one camera outside the groups
        // (d-1_1, to be moved) and one inside g-1 (d-1_2, to be ungrouped). The second device lets
        // a selection span two devices, which must send one disconnect for each.
        auto full = FullInfo();
        full->groups["g-1"] = MakeGroup("g-1", "Yard group");
        full->devices["d-1"] = MakeDevice("d-1", {MakeChannel("d-1", "1", "Gate"), MakeChannel("d-1", "2", "Yard")});
        full->devicesStatus["d-1"] = MakeStatus("d-1", {{"1", 2}, {"2", 2}});
        full->devices["d-2"] = MakeDevice("d-2", {MakeChannel("d-2", "1", "Hall")});
        full->devicesStatus["d-2"] = MakeStatus("d-2", {{"1", 2}});
        // The key is the device and channel joined by an underscore, the same form as the uuid of
        // the camera's row.
        full->groupMappings["d-1_2"] = "g-1";
        full->webpages["w-1"] = MakeWebpage("w-1", "Intranet");
        Seed(full);
        ResourceTreeModel& tree = MakeModel();
        tree.setSignatureVerifier(&m_verifier);
        tree.initializeTree();
        tree.reloadFileItems();
        // Supplies the targets of the "move to" submenu; the group g-1 appears there as the entry
        // resourceMenuMoveTo_g-1.
        m_groups = std::make_unique<ContextMenuGroupListModel>(m_bridge.get());
        m_groups->initializeTree();
        m_deviceSwitch = std::make_unique<DeviceListModel>(m_bridge.get());
        m_proxy.setSourceModel(&tree);
        m_proxy.doSort(Qt::AscendingOrder);

        // A property map takes the place of the real rights model. It tells QML bindings about
        // each changed value, so a test can take a right away while the window is open.
        m_rights.insert(QStringLiteral("isAdmin"), true);
        m_rights.insert(QStringLiteral("playback"), true);
        m_rights.insert(QStringLiteral("exportVideo"), true);
        m_viewModel.insert(QStringLiteral("treeModel"), QVariant::fromValue<QObject*>(&tree));
        m_viewModel.insert(QStringLiteral("treeProxyModel"), QVariant::fromValue<QObject*>(&m_proxy));
        m_viewModel.insert(QStringLiteral("contextMenuGroupListSortModel"), QVariant::fromValue<QObject*>(m_groups.get()));

        // Both names must be known before the component is created, because the panel's bindings
        // look them up while it is being built.
        QQmlContext* context = m_engine.rootContext();
        context->setContextProperty(QStringLiteral("userGroupModel"), &m_rights);
        context->setContextProperty(QStringLiteral("resourceViewModel"), &m_viewModel);
        QQmlComponent host(&m_engine);
        host.setData(kHost, QUrl());
        // The cast gives null both when creation fails and when the root is not a window. The
        // assertion below then prints the QML errors.
        m_window.reset(qobject_cast<QQuickWindow*>(host.create()));
        ASSERT_TRUE(m_window) << host.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        panel()->setProperty("deviceSwitch", QVariant::fromValue<QObject*>(m_deviceSwitch.get()));
        // The window's actions, as the monitoring view hands them to the panel.
        panel()->setProperty("actions", QVariant::fromValue<QObject*>(&m_actions));
        QMetaObject::invokeMethod(panel(), "expandAll");
        // One row lies inside a group and the other in the local files, so when both are there the
        // two branches have been opened and laid out.
        ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return Row("d-1_2") && Row(File("a.mp4")); },
                                           std::chrono::seconds(10)));
    }

    void TearDown() override
    {
        // The window goes first because its items hold plain pointers to the models and recorders
        // released after it. GoogleTest runs TearDown even when SetUp stopped at an assertion, so
        // each step here also has to work with a window or model that was never made.
        m_window.reset();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        TreeSortSetting::instance()->setSortByChannelNumber(m_sortByChannel);
        // These two models were built on the base fixture's bridge, so they have to be gone before
        // the base tears down.
        m_deviceSwitch.reset();
        m_groups.reset();
        TreeFixture::TearDown();
    }

    QQuickItem* panel() { return FindItem(m_window->contentItem(), QStringLiteral("panel")); }
    // The uuid of a local file's row is its file URL. The same string therefore serves to find the
    // row and to spell out the expected result.
    QString File(const char* name) const
    {
        return QUrl::fromLocalFile(QDir(m_folder.path()).filePath(QString::fromLatin1(name))).toString();
    }
    QString LocalRoot() const { return m_model->localFileRoot()->itemInfo()->uuid(); }
    // A row that exists but is hidden counts as missing, so callers never click on a place where
    // nothing is drawn.
    QQuickItem* Row(const QString& uuid)
    {
        QQuickItem* row = FindItem(m_window->contentItem(), QStringLiteral("resourceRow_") + uuid);
        return row && row->isVisible() ? row : nullptr;
    }
    QQuickItem* Row(const char* uuid) { return Row(QString::fromLatin1(uuid)); }

    // Writes the selection straight into the panel instead of clicking with modifier keys. The two
    // properties describe the same selection and must keep the same order. If a row is missing,
    // the assertion returns before either is set, and the old selection stays.
    void Select(const QStringList& uuids)
    {
        QVariantList rows;
        for (const QString& uuid : uuids) {
            QQuickItem* row = Row(uuid);
            ASSERT_NE(row, nullptr) << uuid.toStdString();
            rows.append(QVariant::fromValue<QObject*>(row));
        }
        panel()->setProperty("selectedRows", rows);
        panel()->setProperty("selectedUuids", uuids);
    }

    // Right-clicks the last of `uuids` with all of them selected; the menu
    // that opens.
    QObject* OpenMenu(const QStringList& uuids)
    {
        m_window->grabWindow(); // rows just opened are placed once a frame is drawn
        Select(uuids);
        QQuickItem* row = Row(uuids.last());
        if (!row)
            return nullptr;
        // The mouse event takes window coordinates, so the point inside the row is mapped to the
        // scene first. It is the last row of the selection that receives the click.
        QTest::mouseClick(m_window.get(), Qt::RightButton, Qt::NoModifier,
                          row->mapToScene(QPointF(60, 12)).toPoint());
        QObject* opened = nullptr;
        // The result of the wait is dropped on purpose: if no menu opens, `opened` is still null
        // after three seconds, and that is the answer. A test that expects no menu therefore takes
        // the full three seconds.
        ViewerCoreRig::WaitFor(
            [&] {
                for (const char* name : {"rootMenu", "groupMenu", "cameraMenu", "webpageMenu", "localFileRootMenu",
                                         "localFileMenu", "multiItemMenu", "multiChannelMenu"}) {
                    // The menus are found by name on each pass, so one that is created only when
                    // it is needed is found as well.
                    QObject* menu = panel()->findChild<QObject*>(QString::fromLatin1(name));
                    if (menu && menu->property("opened").toBool())
                        opened = menu;
                }
                return opened != nullptr;
            },
            std::chrono::seconds(3));
        return opened;
    }

    // Finds an entry of a menu, or gives null, which callers must check. findChild() follows
    // QObject ownership; an item that belongs to the menu only through the visual tree is not
    // reached that way, so the second search starts from the menu's content item.
    static QQuickItem* Entry(QObject* menu, const QString& name)
    {
        if (auto* entry = menu->findChild<QQuickItem*>(name))
            return entry;
        return FindItem(qvariant_cast<QQuickItem*>(menu->property("contentItem")), name);
    }

    // The frame drawn first settles the layout. Without it the centre could be worked out from the
    // position an item had before its menu was laid out, and the click would land on a neighbour.
    void Click(QQuickItem* item)
    {
        m_window->grabWindow();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // What the panel raised to the monitoring view.
    QStringList ServiceCalls() { return panel()->property("calls").toStringList(); }

    QTemporaryDir m_folder;
    SignatureStandIn m_verifier;
    DesktopUrlCatcher m_desktop;
    // The sort setting as it was before the test; see TearDown.
    bool m_sortByChannel = false;
    std::unique_ptr<ContextMenuGroupListModel> m_groups;
    std::unique_ptr<DeviceListModel> m_deviceSwitch;
    TreeProxyModel m_proxy;
    QQmlPropertyMap m_rights;
    QQmlPropertyMap m_viewModel;
    // Declared after the proxy and the two maps that its QML reads, so that it is destroyed before
    // them.
    QQmlEngine m_engine;
    PanelTest::FakeViewerActions m_actions;
    std::unique_ptr<QQuickWindow> m_window;
};

// One line of the table below: where to click, and the complete text that the recorders must give
// afterwards.
struct MenuCase
{
    QStringList rows;        // selected; the menu opens on the last
    const char* menu;        // the menu that must open
    const char* submenu;     // opened first, or nullptr
    const char* entry;       // clicked
    // Parts start with "core:", "verify:" or "desktop:", or are the recorded call itself. Several
    // parts would be joined by semicolons.
    std::string expected;    // what it did
};

// Each case notes how long every recorder is, makes the clicks, and joins whatever was added into
// one string. As the whole string is compared, an entry that does its own work and something else
// besides fails too.
TEST_F(ResourcePanelMenus, EveryEntryDoesWhatItSays)
{
    const QString kvx = File("clip.kvx");
    const QString png = File("shot.png");
    const QString mp4 = File("a.mp4");
    const QString nil = QString::fromStdString(NilId);
    // The window and tree are set up once for the whole table, and later cases click on rows that
    // earlier ones asked to delete: g-1 is renamed after its delete entry was clicked. This works
    // only because the recorded requests leave the seeded tree as it is. An operation named twice
    // was sent twice: ungrouping d-1_2 and w-1 together gives RemoveGroupMapping two times.
    const std::vector<MenuCase> cases = {
        // The resource root.
        {{nil}, "rootMenu", nullptr, "resourceMenuAddGroup", "core:SaveGroup"},
        {{nil}, "rootMenu", nullptr, "resourceMenuAddDevice", "openAddDevice()"},
        {{nil}, "rootMenu", nullptr, "resourceMenuAddWebpage", "addWebpage()"},
        {{nil}, "rootMenu", "resourceMenuSort", "resourceMenuSortByChannel", "sortByChannelNumber=true"},
        {{nil}, "rootMenu", "resourceMenuSort", "resourceMenuSortByName", "sortByChannelNumber=false"},
        {{nil}, "rootMenu", nullptr, "resourceMenuAutoRegister", "autoRegisterRequested()"},
        {{nil}, "rootMenu", nullptr, "resourceMenuInitialPassword", "initializeDeviceCredentialRequested()"},
        {{nil}, "rootMenu", nullptr, "resourceMenuDdnsP2pRegister", "openDdnsP2pRegister()"},
        {{nil}, "rootMenu", nullptr, "resourceMenuExpandAll", "allExpanded=true"},
        {{nil}, "rootMenu", nullptr, "resourceMenuCollapseAll", "allExpanded=false"},
        // A group.
        {{"g-1"}, "groupMenu", nullptr, "resourceMenuOpen", "addNewGroup(\"g-1\")"},
        {{"g-1"}, "groupMenu", nullptr, "resourceMenuOpenNewWindow", "openItemsInNewWindow(1)"},
        {{"g-1"}, "groupMenu", nullptr, "resourceMenuDelete", "core:RemoveGroups"},
        {{"g-1"}, "groupMenu", nullptr, "resourceMenuRename", "openRenameDialog(2,\"g-1\",\"Yard group\")"},
        {{"g-1"}, "groupMenu", nullptr, "resourceMenuAddSubGroup", "core:SaveGroup"},
        {{"g-1"}, "groupMenu", "resourceMenuSort", "resourceMenuSortByChannel", "sortByChannelNumber=true"},
        {{"g-1"}, "groupMenu", nullptr, "resourceMenuExpandAll", "allExpanded=true"},
        // A camera.
        {{"d-1_1"}, "cameraMenu", nullptr, "resourceMenuOpen", "addNewVideoChannel(\"d-1\",\"1\")"},
        {{"d-1_1"}, "cameraMenu", nullptr, "resourceMenuOpenNewWindow",
         "openMediaInNewWindow(4,\"d-1\",\"1\")"},
        {{"d-1_1"}, "cameraMenu", nullptr, "resourceMenuDelete", "core:RemoveWebpages,SaveChannels"},
        {{"d-1_1"}, "cameraMenu", nullptr, "resourceMenuRename", "openRenameDialog(4,\"d-1_1\",\"Gate\")"},
        {{"d-1_1"}, "cameraMenu", nullptr, "resourceMenuCameraSettings",
         "openCameraSetup([\"d-1_1\"])"},
        {{"d-1_1"}, "cameraMenu", "resourceMenuMoveTo", "resourceMenuMoveTo_g-1", "core:AddGroupMapping"},
        {{"d-1_2"}, "cameraMenu", nullptr, "resourceMenuUngroup", "core:RemoveGroupMapping"},
        {{"d-1_1"}, "cameraMenu", nullptr, "resourceMenuEventSearch",
         "openEventSearch([\"d-1_1\"],0,0)"},
        {{"d-1_1"}, "cameraMenu", nullptr, "resourceMenuNvrSettings",
         "openDeviceSetup([\"d-1\"])"},
        {{"d-1_1"}, "cameraMenu", nullptr, "resourceMenuEventLog",
         "openEventLog([\"d-1_1\"])"},
        {{"d-1_1"}, "cameraMenu", nullptr, "resourceMenuExportVideo", "exportVideoRequested(3600000,[\"d-1_1_-1\"])"},
        {{"d-1_1"}, "cameraMenu", nullptr, "resourceMenuConnect", "core:DeviceDisconnect,UpdateDevices"},
        {{"d-1_1"}, "cameraMenu", nullptr, "resourceMenuDisconnect", "core:DeviceDisconnect,UpdateDevices"},
        {{"d-1_1"}, "cameraMenu", "resourceMenuSort", "resourceMenuSortByName", "sortByChannelNumber=false"},
        {{"d-1_1"}, "cameraMenu", nullptr, "resourceMenuCollapseAll", "allExpanded=false"},
        // A web page.
        {{"w-1"}, "webpageMenu", nullptr, "resourceMenuOpen", "addNewWebpage(\"w-1\")"},
        {{"w-1"}, "webpageMenu", nullptr, "resourceMenuOpenNewWindow", "openItemsInNewWindow(1)"},
        {{"w-1"}, "webpageMenu", nullptr, "resourceMenuDelete", "core:RemoveWebpages"},
        {{"w-1"}, "webpageMenu", nullptr, "resourceMenuRename", "openRenameDialog(12,\"w-1\",\"Intranet\")"},
        {{"w-1"}, "webpageMenu", nullptr, "resourceMenuEdit", "editWebpage(\"w-1\")"},
        {{"w-1"}, "webpageMenu", "resourceMenuMoveTo", "resourceMenuMoveTo_g-1", "core:AddGroupMapping"},
        {{"w-1"}, "webpageMenu", nullptr, "resourceMenuExpandAll", "allExpanded=true"},
        // The local files.
        {{LocalRoot()}, "localFileRootMenu", nullptr, "resourceMenuOpenMediaFiles", "mediaFileDialog"},
        {{LocalRoot()}, "localFileRootMenu", nullptr, "resourceMenuCollapseAll", "allExpanded=false"},
        {{kvx}, "localFileMenu", nullptr, "resourceMenuOpen", "addNewLocalFile(\"" + kvx.toStdString() + "\")"},
        {{kvx}, "localFileMenu", nullptr, "resourceMenuOpenNewWindow", "openItemsInNewWindow(1)"},
        {{kvx}, "localFileMenu", nullptr, "resourceMenuOpenFolder",
         "desktop:" + QUrl::fromLocalFile(m_folder.path()).toString().toStdString()},
        {{kvx}, "localFileMenu", nullptr, "resourceMenuVerify", "verify:clip.kvx"},
        {{png}, "localFileMenu", nullptr, "resourceMenuUseAsBackground",
         "useAsBackground(\"" + png.toStdString() + "\")"},
        {{png}, "localFileMenu", nullptr, "resourceMenuExpandAll", "allExpanded=true"},
        // Several rows: local files alone, with a group, cameras and pages.
        {{mp4, kvx}, "multiItemMenu", nullptr, "resourceMenuOpen",
         "addNewItems(" + mp4.toStdString() + "," + kvx.toStdString() + ")"},
        {{mp4, kvx}, "multiItemMenu", nullptr, "resourceMenuVerifyAll", "verify:clip.kvx"},
        {{"d-1_1", "g-1"}, "multiItemMenu", nullptr, "resourceMenuOpenNewWindow", "openItemsInNewWindow(2)"},
        {{"d-1_1", "g-1"}, "multiItemMenu", nullptr, "resourceMenuDelete", "core:RemoveGroupMapping,RemoveGroups"},
        {{"d-1_1", "d-2_1"}, "multiChannelMenu", nullptr, "resourceMenuOpen", "addNewItems(d-1_1,d-2_1)"},
        {{"d-1_1", "w-1"}, "multiChannelMenu", nullptr, "resourceMenuOpenNewWindow", "openItemsInNewWindow(2)"},
        {{"d-1_1", "w-1"}, "multiChannelMenu", nullptr, "resourceMenuDelete", "core:RemoveWebpages,SaveChannels"},
        {{"d-1_1", "d-2_1"}, "multiChannelMenu", nullptr, "resourceMenuCameraSettings",
         "openCameraSetup([\"d-1_1\",\"d-2_1\"])"},
        {{"d-1_1", "w-1"}, "multiChannelMenu", "resourceMenuMoveTo", "resourceMenuMoveTo_g-1", "core:AddGroupMapping"},
        {{"d-1_2", "w-1"}, "multiChannelMenu", nullptr, "resourceMenuUngroup",
         "core:RemoveGroupMapping,RemoveGroupMapping"},
        {{"d-1_1", "w-1"}, "multiChannelMenu", nullptr, "resourceMenuNewGroupWithSelection",
         "core:AddGroupWithUpdateMapping"},
        {{"d-1_1", "d-2_1"}, "multiChannelMenu", nullptr, "resourceMenuExportVideo",
         "exportVideoRequested(3600000,[\"d-1_1_-1\",\"d-2_1_-1\"])"},
        {{"d-1_1", "d-2_1"}, "multiChannelMenu", nullptr, "resourceMenuConnect",
         "core:DeviceDisconnect,DeviceDisconnect,UpdateDevices"},
        {{"d-1_1", "d-1_2"}, "multiChannelMenu", nullptr, "resourceMenuDisconnect",
         "core:DeviceDisconnect,UpdateDevices"},
        {{"d-1_1", "w-1"}, "multiChannelMenu", nullptr, "resourceMenuCollapseAll", "allExpanded=false"},
    };

    // Names of the menus already photographed, so that each gets one picture however many cases
    // open it.
    QSet<QString> drawn;
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " " + c.entry + " on " + c.rows.join(',').toStdString());
        // The case before may have collapsed the tree, and a hidden row cannot be clicked.
        QMetaObject::invokeMethod(panel(), "expandAll");
        const bool expandCase = std::string(c.entry) == "resourceMenuExpandAll";
        // Starts from the opposite of what the entry should set, so that the click makes a visible
        // change. For "expand all" the flag is set to false and must become true; for every other
        // entry it is set to true, and only a collapse turns it to false.
        panel()->setProperty("allExpanded", !expandCase);
        const bool sortBefore = TreeSortSetting::instance()->sortByChannelNumber();
        // The same idea for the sort entries: the setting is false before "by channel" and true
        // before "by name". For the "move to" submenu it becomes true and has to stay so.
        if (c.submenu)
            TreeSortSetting::instance()->setSortByChannelNumber(std::string(c.entry) != "resourceMenuSortByChannel");
        // Read after the line above, so that only a change made by the click counts later and not
        // this preparation.
        const bool sortSet = TreeSortSetting::instance()->sortByChannelNumber();
        // The recorders are never emptied between cases. What stands at or after these positions
        // belongs to this case; what comes before is from the set-up or earlier cases.
        const std::size_t callsBefore = TreeCalls().size();
        const int servicesBefore = ServiceCalls().size();
        const int actionsBefore = m_actions.calls.size();
        const int verifiedBefore = m_verifier.started.size();
        const int openedBefore = m_desktop.opened.size();

        QObject* menu = OpenMenu(c.rows);
        ASSERT_NE(menu, nullptr) << "no menu opened";
        // Only an expectation, so with the wrong menu open the case goes on and also shows whether
        // the entry is in it.
        EXPECT_EQ(menu->objectName().toStdString(), c.menu);
        if (!drawn.contains(QString::fromLatin1(c.menu))) {
            drawn.insert(QString::fromLatin1(c.menu));
            EXPECT_TRUE(PanelTest::SaveShot(*m_window, QStringLiteral("resource_menu_") + QString::fromLatin1(c.menu)));
        }
        // The menu that holds the entry: the one just opened, or its submenu. The item that opens
        // a submenu carries the submenu's name with "Item" added, so resourceMenuSort is opened
        // through resourceMenuSortItem.
        QObject* holder = menu;
        if (c.submenu) {
            holder = menu->findChild<QObject*>(QString::fromLatin1(c.submenu));
            ASSERT_NE(holder, nullptr);
            QQuickItem* opener = Entry(menu, QString::fromLatin1(c.submenu) + QStringLiteral("Item"));
            ASSERT_NE(opener, nullptr);
            Click(opener);
            // The entries of the submenu can be clicked only once it is fully open.
            ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return holder->property("opened").toBool(); },
                                               std::chrono::seconds(3)));
        }
        QQuickItem* entry = Entry(holder, QString::fromLatin1(c.entry));
        ASSERT_NE(entry, nullptr);
        // An entry can exist and still be hidden or have no height. A click at its centre would
        // then hit something else and give a misleading result.
        ASSERT_TRUE(entry->isVisible() && entry->height() > 0);
        Click(entry);
        // The recorders are read only after both of these, so that work the click left waiting in
        // the core or the event loop is counted as well.
        m_core->Drain();
        Pump();

        QStringList did;
        std::vector<BridgeTest::FakeCoreService::Call> calls = TreeCalls();
        QStringList operations;
        for (std::size_t i = callsBefore; i < calls.size(); ++i)
            operations.append(QString::fromStdString(calls[i].operation));
        // Sorted because the test is about which requests were sent and not their order. The
        // expected texts must list the operations alphabetically, as in
        // "RemoveWebpages,SaveChannels".
        operations.sort();
        if (!operations.isEmpty())
            did.append(QStringLiteral("core:") + operations.join(','));
        const QStringList services = ServiceCalls();
        for (int i = servicesBefore; i < services.size(); ++i)
            did.append(services[i]);
        for (int i = actionsBefore; i < m_actions.calls.size(); ++i)
            did.append(m_actions.calls[i]);
        for (int i = verifiedBefore; i < m_verifier.started.size(); ++i)
            did.append(QStringLiteral("verify:") + m_verifier.started[i]);
        for (int i = openedBefore; i < m_desktop.opened.size(); ++i)
            did.append(QStringLiteral("desktop:") + m_desktop.opened[i]);
        // Reported only as a difference from the prepared value, so entries that do not sort add
        // nothing here.
        if (TreeSortSetting::instance()->sortByChannelNumber() != sortSet)
            did.append(QStringLiteral("sortByChannelNumber=") +
                       (TreeSortSetting::instance()->sortByChannelNumber() ? "true" : "false"));
        // `!expandCase` is the value set before the click. For "expand all" that is false, so a
        // flag that is now true is reported as "allExpanded=true".
        if (panel()->property("allExpanded").toBool() != !expandCase)
            did.append(QStringLiteral("allExpanded=") + (expandCase ? "true" : "false"));
        // The file dialog leaves no call in any recorder; its loader being active is the sign that
        // it was asked for. It is switched off at once so that the next cases do not report it
        // again.
        QObject* dialog = panel()->findChild<QObject*>(QStringLiteral("resourceMediaFileDialogLoader"));
        if (dialog && dialog->property("active").toBool()) {
            did.append(QStringLiteral("mediaFileDialog"));
            dialog->setProperty("active", false);
        }
        EXPECT_EQ(did.join(';').toStdString(), c.expected);
        EXPECT_FALSE(menu->property("opened").toBool() && menu->property("visible").toBool()) << "menu left open";
        // Closes the context menu whatever the outcome, so that a failed expectation does not
        // leave it open over the rows of the next case.
        QMetaObject::invokeMethod(panel()->findChild<QObject*>(QStringLiteral("resourceContextMenu")), "close");
        if (!c.submenu)
            TreeSortSetting::instance()->setSortByChannelNumber(sortBefore);
    }
}

// What a row does not offer: no verify for other files or without a
// verifier, no background for a video, no delete among local files alone,
// no root menu for a user who is not an administrator.
TEST_F(ResourcePanelMenus, EntriesOfferedOnlyWhereTheyApply)
{
    // A selection, one entry, and whether that entry must be in the menu that opens.
    struct Offer
    {
        QStringList rows;
        const char* entry;
        bool shown;
    };
    const QString kvx = File("clip.kvx");
    const QString mp4 = File("a.mp4");
    // The negative lines have a positive partner, here or in the table of the first test, which
    // shows that the entry does exist. Verify is missing for a.mp4 but present for clip.kvx, and
    // camera settings are offered for two cameras but not once a web page is selected with one.
    const std::vector<Offer> offers = {
        {{mp4}, "resourceMenuVerify", false},         {{kvx}, "resourceMenuVerify", true},
        {{mp4}, "resourceMenuUseAsBackground", false}, {{mp4, kvx}, "resourceMenuDelete", false},
        {{mp4, kvx}, "resourceMenuVerifyAll", true},   {{"d-1_1", "w-1"}, "resourceMenuCameraSettings", false},
        {{"d-1_1", "w-1"}, "resourceMenuExportVideo", false},
    };
    for (const Offer& offer : offers) {
        SCOPED_TRACE(std::string(offer.entry) + " on " + offer.rows.join(',').toStdString());
        QObject* menu = OpenMenu(offer.rows);
        ASSERT_NE(menu, nullptr);
        // An entry not offered is not drawn at all.
        const bool drawn = menu->property("drawn").toStringList().contains(QString::fromLatin1(offer.entry));
        QQuickItem* entry = Entry(menu, QString::fromLatin1(offer.entry));
        EXPECT_EQ(drawn && entry && entry->isVisible() && entry->height() > 0, offer.shown);
        QMetaObject::invokeMethod(panel()->findChild<QObject*>(QStringLiteral("resourceContextMenu")), "close");
        // OpenMenu() returns any menu that reports itself open, so the next round could be handed
        // this one if it were still closing.
        ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return !menu->property("opened").toBool(); }, std::chrono::seconds(3)));
    }

    // Without a verifier nothing can be checked: no verify entries.
    m_model->setSignatureVerifier(nullptr);
    // One file opens the single-file menu and two open the menu for several rows. Both names are
    // looked for in each.
    for (const QStringList& rows : {QStringList{kvx}, QStringList{mp4, kvx}}) {
        QObject* menu = OpenMenu(rows);
        ASSERT_NE(menu, nullptr);
        for (const char* name : {"resourceMenuVerify", "resourceMenuVerifyAll"})
            EXPECT_FALSE(menu->property("drawn").toStringList().contains(QString::fromLatin1(name))) << name;
        QMetaObject::invokeMethod(panel()->findChild<QObject*>(QStringLiteral("resourceContextMenu")), "close");
        ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return !menu->property("opened").toBool(); }, std::chrono::seconds(3)));
    }

    // Changed while the window is open, so this also checks that the panel follows a right that is
    // withdrawn later and not only the one it started with.
    m_rights.insert(QStringLiteral("isAdmin"), false);
    Pump();
    EXPECT_EQ(OpenMenu({QString::fromStdString(NilId)}), nullptr) << "a root menu for an operator";
    // An operator's camera menu leads nowhere into the set-up and changes
    // nothing of the installation.
    QObject* camera = OpenMenu({QStringLiteral("d-1_1")});
    ASSERT_NE(camera, nullptr);
    for (const char* name : {"resourceMenuEventLog", "resourceMenuCameraSettings", "resourceMenuNvrSettings",
                             "resourceMenuConnect", "resourceMenuDisconnect", "resourceMenuDelete",
                             "resourceMenuRename"}) {
        // An entry may be missing altogether or present but hidden; either counts as not offered.
        QQuickItem* entry = Entry(camera, QString::fromLatin1(name));
        EXPECT_FALSE(entry && entry->isVisible() && entry->height() > 0) << name;
    }
    // The counterpart to the loop above: it shows that the menu still has entries, so the others
    // are not missing merely because the menu is empty.
    QQuickItem* open = Entry(camera, QStringLiteral("resourceMenuOpen"));
    EXPECT_TRUE(open && open->isVisible() && open->height() > 0) << "the operator's own entries stay";
    QMetaObject::invokeMethod(panel()->findChild<QObject*>(QStringLiteral("resourceContextMenu")), "close");
}

// Every function the trees' menus call is one the real resource panel has.
TEST_F(ResourcePanelMenus, TheMenusFunctionsAreThePanels)
{
    // The C++ compiler cannot check the name of a QML function, so a function renamed in the panel
    // would otherwise show up only when someone clicks the entry. Each listed name is checked here
    // together with its arguments.
    for (const auto& [name, arguments] : Corvane::Viewer::TreeMenus::resourceViewFunctions())
        EXPECT_TRUE(Corvane::Media::HasQmlFunction(panel(), name, arguments)) << name;
}

// Every window has a QML engine of its own: the sort entries of each read
// and set the one shared setting.
TEST_F(ResourcePanelMenus, TheSortSettingReachesEveryWindowsEngine)
{
    // A minimal object whose only property is bound to the setting. The import works because SetUp
    // has registered the resource tree types.
    const char* const reader = "import QtQuick 2.15\nimport Corvane.ResourceTree 1.0\n"
                               "QtObject { property var on: TreeSortSetting.sortByChannelNumber }";
    // Knows nothing of the fixture's context properties or window, as the engine of another window
    // would not.
    QQmlEngine second;
    for (QQmlEngine* engine : {&m_engine, &second}) {
        QQmlComponent component(engine);
        component.setData(reader, QUrl());
        std::unique_ptr<QObject> object(component.create());
        ASSERT_TRUE(object) << component.errorString().toStdString();
        // Both values are set while the object is alive, so the binding has to follow the change
        // and not only read the setting once. Whatever value the setting had before, the second
        // step is a real change.
        TreeSortSetting::instance()->setSortByChannelNumber(true);
        EXPECT_EQ(object->property("on"), QVariant(true));
        TreeSortSetting::instance()->setSortByChannelNumber(false);
        EXPECT_EQ(object->property("on"), QVariant(false));
    }
}

} // namespace

#include "ResourcePanelMenuTest.moc"
