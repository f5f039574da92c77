// The trees' menus over the kinds of row × the two trees × the user's
// rights and what the trees can do: the menu a right click opens, the
// entries it shows, and for every shown entry the one call it makes on the
// panel or on the window's actions (none is shown that does nothing).

#include "IViewerActions.h"
#include "MenuFakes.h"
#include "TreeMenuContext.h"
#include "TreeMenus.h"

#include <Define/CorvaneItemType.h>
#include <DragItemListModel.h>
#include <MenuModel.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using Corvane::Viewer::TreeMenuContext;
using Corvane::Viewer::TreeMenus;
using Type = CorvaneViewerDefine::CorvaneItemType;
using Kind = TreeMenuContext::Kind;
using Tree = TreeMenuContext::Tree;

namespace {

using MenuTest::FakeActions;
using MenuTest::FakeView;

TreeMenuContext::Row R(const char* uuid, int type, const char* name = "")
{
    TreeMenuContext::Row row;
    row.uuid = QString::fromLatin1(uuid);
    row.type = type;
    row.displayName = QString::fromLatin1(name);
    return row;
}

struct Rights
{
    bool admin, playback, exportVideo;
};
constexpr Rights kAdmin{true, true, true};
constexpr Rights kOperator{false, false, false};

struct Case
{
    const char* what;
    Tree tree;
    std::vector<TreeMenuContext::Row> selection; // the menu opens on the last; none: below the rows
    Rights rights;
    const char* menu;                            // the menu's object name ("" none)
    QStringList shown;                           // and what each entry calls, in order
    std::function<void(TreeMenuContext&)> tweak = {};
};

const QStringList kExpand = {"resourceMenuExpandAll=expandAll()", "resourceMenuCollapseAll=collapseAll()"};
const QStringList kSort = {"resourceMenuSort", "resourceMenuSort/resourceMenuSortByChannel=sortByChannelNumbers()",
                           "resourceMenuSort/resourceMenuSortByName=sortByNames()"};

TEST(TreeMenus, EachMenuShowsItsEntriesAndEachEntryMakesItsCall)
{
    const auto cam = R("d-1_2", Type::Camera, "Gate");
    const auto cam2 = R("d-2_1", Type::Camera, "Hall");
    const auto web = R("w-1", Type::WebPage, "Intranet");
    const auto group = R("g-1", Type::Group, "Yard");
    const auto kvx = R("file:///r/a.kvx", Type::LocalFile);
    const auto png = R("file:///r/b.png", Type::LocalFile);
    const auto layout = R("l-1", Type::Layout, "Lobby");
    const auto sequence = R("s-1", Type::Sequence, "Tour");
    const auto own = [](TreeMenuContext& c) { c.ownLayout = true; c.saveStatus = false; };
    const std::vector<Case> cases = {
        {"resource root", Tree::Resource, {R("0", Type::ResourceRoot)}, kAdmin, "rootMenu",
         QStringList{"resourceMenuAddGroup=makeGroup()", "resourceMenuAddDevice=openAddDevice()",
                     "resourceMenuAddWebpage=addWebpage()"} + kSort
             + QStringList{"resourceMenuAutoRegister=requestAutoRegister()",
                           "resourceMenuInitialPassword=requestInitialPassword()",
                           "resourceMenuDdnsP2pRegister=openDdnsP2pRegister()"} + kExpand},
        {"resource root, operator", Tree::Resource, {R("0", Type::ResourceRoot)}, kOperator, "", {}},
        {"group", Tree::Resource, {group}, kAdmin, "groupMenu",
         QStringList{"resourceMenuOpen=openItem(g-1,2)", "resourceMenuOpenNewWindow=openItemsInNewWindow(1)",
                     "resourceMenuDelete=deleteItems(false)", "resourceMenuRename=renameItem(2,g-1,Yard)",
                     "resourceMenuAddSubGroup=makeGroup()"} + kSort + kExpand},
        {"group, operator", Tree::Resource, {group}, kOperator, "groupMenu",
         QStringList{"resourceMenuOpen=openItem(g-1,2)", "resourceMenuOpenNewWindow=openItemsInNewWindow(1)"} + kSort
             + kExpand},
        {"camera", Tree::Resource, {cam}, kAdmin, "cameraMenu",
         QStringList{"resourceMenuOpen=openItem(d-1_2,4)", "resourceMenuOpenNewWindow=openMediaInNewWindow(4,d-1,2)",
                     "resourceMenuDelete=deleteItems(true)", "resourceMenuRename=renameItem(4,d-1_2,Gate)",
                     "resourceMenuCameraSettings=openCameraSetup([d-1_2])", "resourceMenuMoveTo",
                     "resourceMenuMoveTo/resourceMenuMoveTo_g-1=moveGroup(g-1)", "resourceMenuUngroup=deleteItems(false)",
                     "resourceMenuEventSearch=openEventSearch([d-1_2])", "resourceMenuNvrSettings=openDeviceSetup([d-1])",
                     "resourceMenuEventLog=openEventLog([d-1_2])", "resourceMenuExportVideo=exportVideoWithSelection()",
                     "resourceMenuConnect=connectDevices([d-1],true)", "resourceMenuDisconnect=connectDevices([d-1],false)"}
             + kSort + kExpand},
        {"camera, operator", Tree::Resource, {cam}, kOperator, "cameraMenu",
         QStringList{"resourceMenuOpen=openItem(d-1_2,4)", "resourceMenuOpenNewWindow=openMediaInNewWindow(4,d-1,2)"}
             + kSort + kExpand},
        {"camera, searches off", Tree::Resource, {cam}, {false, true, false}, "cameraMenu",
         QStringList{"resourceMenuOpen=openItem(d-1_2,4)", "resourceMenuOpenNewWindow=openMediaInNewWindow(4,d-1,2)"}
             + kSort + kExpand,
         [](TreeMenuContext& c) { c.searchEnabled = false; }},
        {"web page, no groups", Tree::Resource, {web}, kAdmin, "webpageMenu",
         QStringList{"resourceMenuOpen=openItem(w-1,12)", "resourceMenuOpenNewWindow=openItemsInNewWindow(1)",
                     "resourceMenuDelete=deleteItems(true)", "resourceMenuRename=renameItem(12,w-1,Intranet)",
                     "resourceMenuEdit=editWebpage(w-1)", "resourceMenuUngroup=deleteItems(false)"} + kExpand,
         [](TreeMenuContext& c) { c.groups.clear(); }},
        {"local file root", Tree::Resource, {R("lr", Type::LocalFileRoot)}, kOperator, "localFileRootMenu",
         QStringList{"resourceMenuOpenMediaFiles=openMediaFileDialog()"} + kExpand},
        {"signed file", Tree::Resource, {kvx}, kOperator, "localFileMenu",
         QStringList{"resourceMenuOpen=openItem(file:///r/a.kvx,18)", "resourceMenuOpenNewWindow=openItemsInNewWindow(1)",
                     "resourceMenuOpenFolder=openLocalFolder(file:///r/a.kvx)",
                     "resourceMenuVerify=verifyFiles([file:///r/a.kvx])"} + kExpand},
        {"picture, no verifier", Tree::Resource, {png}, kOperator, "localFileMenu",
         QStringList{"resourceMenuOpen=openItem(file:///r/b.png,18)", "resourceMenuOpenNewWindow=openItemsInNewWindow(1)",
                     "resourceMenuOpenFolder=openLocalFolder(file:///r/b.png)",
                     "resourceMenuUseAsBackground=useFileAsBackground(file:///r/b.png)"} + kExpand,
         [](TreeMenuContext& c) { c.canVerify = false; }},
        {"files", Tree::Resource, {png, kvx}, kAdmin, "multiItemMenu",
         QStringList{"resourceMenuOpen=openSelection()", "resourceMenuOpenNewWindow=openItemsInNewWindow(1)",
                     "resourceMenuVerifyAll=verifyFiles([file:///r/b.png,file:///r/a.kvx])"} + kExpand},
        {"camera and group", Tree::Resource, {cam, group}, kAdmin, "multiItemMenu",
         QStringList{"resourceMenuOpen=openSelection()", "resourceMenuOpenNewWindow=openItemsInNewWindow(1)",
                     "resourceMenuDelete=deleteItems(false)"} + kExpand},
        {"cameras", Tree::Resource, {cam, cam2}, kAdmin, "multiChannelMenu",
         QStringList{"resourceMenuOpen=openSelection()", "resourceMenuOpenNewWindow=openItemsInNewWindow(1)",
                     "resourceMenuDelete=deleteItems(true)", "resourceMenuCameraSettings=openCameraSetup([d-1_2,d-2_1])",
                     "resourceMenuMoveTo", "resourceMenuMoveTo/resourceMenuMoveTo_g-1=moveGroup(g-1)",
                     "resourceMenuUngroup=deleteItems(false)", "resourceMenuNewGroupWithSelection=newGroupWithSelection()",
                     "resourceMenuExportVideo=exportVideoWithSelection()",
                     "resourceMenuConnect=connectDevices([d-1,d-2],true)",
                     "resourceMenuDisconnect=connectDevices([d-1,d-2],false)"} + kExpand},
        {"camera and page, operator", Tree::Resource, {cam, web}, kOperator, "multiChannelMenu",
         QStringList{"resourceMenuOpen=openSelection()", "resourceMenuOpenNewWindow=openItemsInNewWindow(1)"} + kExpand},
        // The layout tree: its item rows get the resource tree's menus,
        // without what only the resource tree does.
        {"layout's camera", Tree::Layout, {cam}, kAdmin, "layoutTreeCameraMenu",
         QStringList{"resourceMenuOpen=openItem(d-1_2,4)", "resourceMenuOpenNewWindow=openMediaInNewWindow(4,d-1,2)",
                     "resourceMenuDelete=deleteItems(true)", "resourceMenuCameraSettings=openCameraSetup([d-1_2])",
                     "resourceMenuEventSearch=openEventSearch([d-1_2])", "resourceMenuNvrSettings=openDeviceSetup([d-1])",
                     "resourceMenuEventLog=openEventLog([d-1_2])", "resourceMenuExportVideo=exportVideoWithSelection()",
                     "resourceMenuConnect=connectDevices([d-1],true)", "resourceMenuDisconnect=connectDevices([d-1],false)"}
             + kExpand},
        {"layout's camera, operator", Tree::Layout, {cam}, kOperator, "layoutTreeCameraMenu",
         QStringList{"resourceMenuOpen=openItem(d-1_2,4)", "resourceMenuOpenNewWindow=openMediaInNewWindow(4,d-1,2)",
                     "resourceMenuDelete=deleteItems(true)"} + kExpand},
        {"layout's web page", Tree::Layout, {web}, kAdmin, "layoutTreeWebpageMenu",
         QStringList{"resourceMenuOpen=openItem(w-1,12)", "resourceMenuOpenNewWindow=openItemsInNewWindow(1)",
                     "resourceMenuDelete=deleteItems(true)", "resourceMenuEdit=editWebpage(w-1)"} + kExpand},
        {"layout's file", Tree::Layout, {kvx}, kAdmin, "layoutTreeLocalFileMenu",
         QStringList{"resourceMenuOpen=openItem(file:///r/a.kvx,18)", "resourceMenuOpenNewWindow=openItemsInNewWindow(1)",
                     "resourceMenuDelete=deleteItems(false)"} + kExpand},
        {"layout's cameras", Tree::Layout, {cam, cam2}, kAdmin, "layoutTreeMultiChannelMenu",
         QStringList{"resourceMenuOpen=openSelection()", "resourceMenuOpenNewWindow=openItemsInNewWindow(1)",
                     "resourceMenuDelete=deleteItems(true)", "resourceMenuCameraSettings=openCameraSetup([d-1_2,d-2_1])",
                     "resourceMenuExportVideo=exportVideoWithSelection()",
                     "resourceMenuConnect=connectDevices([d-1,d-2],true)",
                     "resourceMenuDisconnect=connectDevices([d-1,d-2],false)"} + kExpand},
        {"layout and camera", Tree::Layout, {layout, cam}, kAdmin, "layoutTreeMultiMenu",
         QStringList{"resourceMenuOpen=openSelection()", "resourceMenuOpenNewWindow=openLayoutsInNewWindow([l-1])",
                     "resourceMenuDelete=deleteItems(false)"} + kExpand},
        {"below the rows", Tree::Layout, {}, kOperator, "layoutTreeExpandMenu", kExpand},
        {"layouts branch", Tree::Layout, {R("lroot", Type::LayoutRoot)}, kOperator, "layoutTreeRootMenu",
         QStringList{"layoutRootMenuNewLayout=makeNewLayout()"} + kExpand},
        {"own layout", Tree::Layout, {layout}, kOperator, "layoutTreeLayoutMenu",
         QStringList{"menuQuickNewTab=openLayoutNode()", "menuQuickNewWindow=openLayoutsInNewWindow([l-1])",
                     "menuQuickDelete=deleteItems(false)", "menuQuickEdit=renameItem(7,l-1,Lobby)",
                     "layoutMenuSave=saveLayoutNode()", "layoutMenuSaveAs=openSaveAsDialog()",
                     "layoutMenuLock=toggleLayoutLock()"} + kExpand,
         own},
        {"another user's layout", Tree::Layout, {layout}, kAdmin, "layoutTreeLayoutMenu",
         QStringList{"menuQuickNewTab=openLayoutNode()", "menuQuickNewWindow=openLayoutsInNewWindow([l-1])",
                     "layoutMenuSaveAs=openSaveAsDialog()"} + kExpand},
        {"sequences branch", Tree::Layout, {R("sroot", Type::SequenceRoot)}, kOperator, "sequenceTreeRootMenu",
         QStringList{"sequenceRootMenuNewSequence=addSequence()"} + kExpand,
         [](TreeMenuContext& c) { c.layoutsExist = true; }},
        {"sequences branch, no layout", Tree::Layout, {R("sroot", Type::SequenceRoot)}, kOperator, "sequenceTreeRootMenu",
         QStringList{"sequenceRootMenuNewSequence=openSequenceAddCancelDialog()"} + kExpand},
        {"sequence", Tree::Layout, {sequence}, kOperator, "sequenceTreeMenu",
         QStringList{"menuQuickNewTab=openSequenceNode(s-1,Tour)", "menuQuickNewWindow=openSequenceInNewWindow(s-1,Tour)",
                     "menuQuickDelete=deleteItems(false)", "menuQuickEdit=renameItem(9,s-1,Tour)",
                     "menuQuickSettings=editSequence(Tour,s-1)"} + kExpand},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeView view;
        FakeActions actions;
        TreeMenuContext context;
        context.tree = c.tree;
        context.view = &view;
        context.window = &actions;
        context.selection = QList<TreeMenuContext::Row>(c.selection.begin(), c.selection.end());
        if (!c.selection.empty())
            context.row = c.selection.back();
        context.isAdmin = c.rights.admin;
        context.playback = c.rights.playback;
        context.exportVideo = c.rights.exportVideo;
        context.canVerify = true;
        context.groups = {{QStringLiteral("g-1"), QStringLiteral("Yard")}};
        if (c.tweak)
            c.tweak(context);
        context.kind = TreeMenus::kindFor(context);
        EXPECT_EQ(QString::fromLatin1(context.kind == Kind::None ? "" : TreeMenus::objectName(c.tree, context.kind)),
                  QString::fromLatin1(c.menu));

        Corvane::Media::MenuModel menu;
        menu.setRows(Corvane::Media::MenuRows(TreeMenus::table(context.kind), context));
        QStringList did;
        for (const QString& name : menu.names()) {
            view.calls.clear();
            actions.calls.clear();
            const bool acted = menu.triggerNamed(name);
            const QStringList calls = view.calls + actions.calls;
            if (!acted) {
                EXPECT_TRUE(calls.isEmpty()) << name.toStdString();
                did.append(name);
                continue;
            }
            EXPECT_EQ(calls.size(), 1) << name.toStdString() << ": " << calls.join(';').toStdString();
            did.append(name + "=" + calls.join(';'));
        }
        EXPECT_EQ(did, c.shown);
    }
}

// Without the window's actions (a panel outside a viewer window) the
// entries that need them are not offered.
TEST(TreeMenus, NoWindowNoWindowEntries)
{
    FakeView view;
    TreeMenuContext context;
    context.view = &view;
    context.row = R("d-1_2", Type::Camera);
    context.selection = {context.row};
    context.isAdmin = context.playback = context.exportVideo = true;
    context.kind = TreeMenus::kindFor(context);
    Corvane::Media::MenuModel menu;
    menu.setRows(Corvane::Media::MenuRows(TreeMenus::table(context.kind), context));
    for (const char* name : {"resourceMenuOpenNewWindow", "resourceMenuCameraSettings", "resourceMenuEventSearch",
                             "resourceMenuNvrSettings", "resourceMenuEventLog"})
        EXPECT_FALSE(menu.names().contains(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(menu.names().contains(QStringLiteral("resourceMenuOpen")));
}

// The one-device registration names the service of the edition: P2P, or
// the partner's SIP.
TEST(TreeMenus, TheRootsRegistrationNamesTheEditionsService)
{
    for (const bool partner : {false, true}) {
        FakeView view;
        FakeActions actions;
        TreeMenuContext context;
        context.view = &view;
        context.window = &actions;
        context.row = R("0", Type::ResourceRoot);
        context.selection = {context.row};
        context.isAdmin = true;
        context.partnerEdition = partner;
        context.kind = TreeMenus::kindFor(context);
        QString text;
        for (const Corvane::Media::MenuRow& row : Corvane::Media::MenuRows(TreeMenus::table(context.kind), context))
            if (row.name == QLatin1String("resourceMenuDdnsP2pRegister"))
                text = row.text;
        EXPECT_EQ(text, partner ? QStringLiteral("DDNS/SIP register") : QStringLiteral("DDNS/P2P register"));
    }
}

} // namespace

