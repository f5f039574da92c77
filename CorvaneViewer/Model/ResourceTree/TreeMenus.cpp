/*
 * Defines what the context menus of the resource and layout trees contain, which of them a click
 * opens and what each is called. kindFor picks a kind from the context, and table and objectName
 * translate that kind into entries and a name. The tables are built once, on first use, and hold
 * no state of a particular click: whatever varies is computed by small functions that receive the
 * context. An action goes either to a QML function of the panel, found by name, or to the window's
 * interface. The function lists at the end record the names and argument counts the panels have to
 * offer, and must be kept in step with the tables.
 */
#include "TreeMenus.h"

#include "QmlCall.h"
#include "IViewerActions.h"

#include <Define/CorvaneItemType.h>
#include <DragItemListModel.h>

#include <QVariant>
#include <QtGlobal>

namespace Corvane::Viewer {

namespace {

using Context = TreeMenuContext;
using Entry = Media::MenuEntry<TreeMenuContext>;
using Kind = TreeMenuContext::Kind;
using Tree = TreeMenuContext::Tree;
using Type = CorvaneViewerDefine::CorvaneItemType;

// The function is named by a string, so the compiler notices neither a misspelt name nor a wrong
// number of arguments; a new call needs its line in the function lists at the end.
void onView(const Context& c, const char* function, const QVariantList& args = {})
{
    Media::CallQmlFunction(c.view, function, args);
}

// "AB12_3" gives "AB12"; a key without an underscore comes back whole.
QString deviceOf(const QString& channelKey)
{
    return channelKey.section(QLatin1Char('_'), 0, 0);
}
// Takes everything after the first underscore, so "AB12_3" gives "3" and "AB12_3_1" gives "3_1"; a
// key without an underscore gives an empty string.
QString channelOf(const QString& channelKey)
{
    return channelKey.section(QLatin1Char('_'), 1);
}

bool admin(const Context& c)
{
    return c.isAdmin;
}
bool resourceTree(const Context& c)
{
    return c.tree == Tree::Resource;
}
// For entries that change the resources themselves. In the layout tree they stay hidden even from
// an administrator, as the same tables serve both trees.
bool resourceAdmin(const Context& c)
{
    return c.tree == Tree::Resource && c.isAdmin;
}
// The layout tree removes items from the user's layouts (its model refuses
// what is not the user's); the resource tree deletes resources, which is
// the administrators'.
bool mayDelete(const Context& c)
{
    return c.tree == Tree::Layout || c.isAdmin;
}
// The case is ignored, so "clip.KVX" counts as well.
bool isKvx(const QString& url)
{
    return url.endsWith(QLatin1String(".kvx"), Qt::CaseInsensitive);
}
// Looks at what follows the last dot, in lower case: "plan.v2.JPG" is compared as "jpg".
bool isImage(const QString& url)
{
    const QString suffix = url.section(QLatin1Char('.'), -1).toLower();
    return suffix == QLatin1String("png") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpg")
        || suffix == QLatin1String("bmp");
}
// False for an empty selection, as allOfType asks for at least one row; the same holds for
// camerasOnly.
bool filesOnly(const Context& c)
{
    return c.allOfType(Type::LocalFile);
}
bool camerasOnly(const Context& c)
{
    return c.allOfType(Type::Camera);
}

// Each of these builders returns a fresh entry, so a table can add a condition to its own copy
// without touching the other tables. QT_TRANSLATE_NOOP marks the text for the translators and
// leaves the source text in the entry.
Entry expandAll()
{
    return Entry("resourceMenuExpandAll", QT_TRANSLATE_NOOP("CorvaneLinguist", "Expand all"))
        .does([](const Context& c) { onView(c, "expandAll"); });
}
Entry collapseAll()
{
    return Entry("resourceMenuCollapseAll", QT_TRANSLATE_NOOP("CorvaneLinguist", "Collapse all"))
        .does([](const Context& c) { onView(c, "collapseAll"); });
}
// Both choices test the same flag in opposite ways, so exactly one is checked. The layout panel
// has neither sort function in its list, which is why the whole entry needs the resource tree.
Entry sort()
{
    return Entry("resourceMenuSort", QT_TRANSLATE_NOOP("CorvaneLinguist", "Sort"))
        .shownWhen(resourceTree)
        .withEntries({Entry("resourceMenuSortByChannel", QT_TRANSLATE_NOOP("CorvaneLinguist", "Sort by channel numbers"))
                          .checkedWhen([](const Context& c) { return c.sortByChannelNumber; })
                          .does([](const Context& c) { onView(c, "sortByChannelNumbers"); }),
                      Entry("resourceMenuSortByName", QT_TRANSLATE_NOOP("CorvaneLinguist", "Sort by names"))
                          .checkedWhen([](const Context& c) { return !c.sortByChannelNumber; })
                          .does([](const Context& c) { onView(c, "sortByNames"); })});
}
Entry open(const char* text = QT_TRANSLATE_NOOP("CorvaneLinguist", "Open in new tab"))
{
    // One row opens itself on the shown grid; a selection goes there whole.
    return Entry("resourceMenuOpen", text).does([](const Context& c) {
        // The selection includes the clicked row, so a size of 1 means that row alone.
        if (c.selection.size() > 1)
            onView(c, "openSelection");
        else
            onView(c, "openItem", {c.row.uuid, c.row.type});
    });
}
// The action uses c.window without a check; a table that takes this entry has to add the window
// test, as the tables below do.
Entry openInNewWindow()
{
    // One camera opens alone; layouts of the layout tree open as layouts;
    // anything else as the panel's list of the selected items.
    return Entry("resourceMenuOpenNewWindow", QT_TRANSLATE_NOOP("CorvaneLinguist", "Open in new window"))
        .does([](const Context& c) {
            // A camera's uuid is its channel key, and the window wants the two parts apart:
            // "AB12_3" opens device "AB12", channel "3".
            if (c.selection.size() <= 1 && c.row.type == Type::Camera) {
                c.window->openMediaInNewWindow(Type::Camera, deviceOf(c.row.uuid), channelOf(c.row.uuid));
                return;
            }
            // Layouts take precedence: with two layouts and a camera selected, the two layouts
            // open and the camera is left out.
            const QStringList layouts = c.selected(Type::Layout);
            if (!layouts.isEmpty()) {
                c.window->openLayoutsInNewWindow(layouts);
                return;
            }
            // The call has to come before dragSource is read, because the panel fills its list in
            // it. When the call yields no true value, or dragSource is not a DragItemListModel,
            // nothing opens.
            QVariant filled;
            Media::CallQmlFunction(c.view, "refillOpenItems", {}, &filled);
            auto* items = qobject_cast<Media::DragItemListModel*>(c.view->property("dragSource").value<QObject*>());
            if (filled.toBool() && items)
                c.window->openItemsInNewWindow(items);
        });
}
// The flag is passed on to the panel's deleteItems. The menus of a camera, a web page and several
// channels pass true; those of a group, several items and a layout tree's file pass false. It is
// captured by value because the action runs long after this function has returned.
Entry remove(bool removeResources)
{
    return Entry("resourceMenuDelete", QT_TRANSLATE_NOOP("CorvaneLinguist", "Delete"))
        .shownWhen(mayDelete)
        .does([removeResources](const Context& c) { onView(c, "deleteItems", {removeResources}); });
}
// The order type, uuid, name is the one the panel's renameItem receives from the layout and
// sequence menus too.
Entry rename()
{
    return Entry("resourceMenuRename", QT_TRANSLATE_NOOP("CorvaneLinguist", "Rename"))
        .shownWhen(resourceAdmin)
        .does([](const Context& c) { onView(c, "renameItem", {c.row.type, c.row.uuid, c.row.displayName}); });
}
// The groups differ from one click to the next, so the submenu is computed from the context
// instead of being listed in the static table. Without groups it has no rows.
Entry moveTo()
{
    return Entry("resourceMenuMoveTo", QT_TRANSLATE_NOOP("CorvaneLinguist", "moveTo"))
        .shownWhen(resourceAdmin)
        .withRows([](const Context& c) {
            std::vector<Media::MenuRow> rows;
            for (const auto& [id, name] : c.groups) {
                Media::MenuRow row;
                // The id keeps the names apart when two groups are called the same: id "7" gives
                // "resourceMenuMoveTo_7".
                row.name = QStringLiteral("resourceMenuMoveTo_") + id;
                row.text = name;
                // The action outlives this loop and possibly the context, so it holds its own
                // copies of the view pointer and the id; a reference to either would dangle by the
                // time of the click.
                row.act = [view = c.view, id = id] { Media::CallQmlFunction(view, "moveGroup", {id}); };
                rows.push_back(std::move(row));
            }
            return rows;
        });
}
// Goes through the same panel function as the delete entry, with the flag false; on a camera or
// web page row, where both entries appear, the flag is the sole difference between the two calls.
Entry ungroup()
{
    return Entry("resourceMenuUngroup", QT_TRANSLATE_NOOP("CorvaneLinguist", "ungroup"))
        .shownWhen(resourceAdmin)
        .does([](const Context& c) { onView(c, "deleteItems", {false}); });
}
// The action uses c.window, which the test here does not cover; both tables that take this entry
// add a test that includes the window.
Entry cameraSettings()
{
    return Entry("resourceMenuCameraSettings", QT_TRANSLATE_NOOP("CorvaneLinguist", "Camera settings"))
        .shownWhen([](const Context& c) { return c.isAdmin && camerasOnly(c); })
        .does([](const Context& c) { c.window->openCameraSetup(c.selected(Type::Camera)); });
}
// One web page among the selected rows hides the entry, since camerasOnly wants cameras
// throughout.
Entry exportVideo()
{
    return Entry("resourceMenuExportVideo", QT_TRANSLATE_NOOP("CorvaneLinguist", "exportVideo"))
        .shownWhen([](const Context& c) { return c.exportVideo && camerasOnly(c); })
        .does([](const Context& c) { onView(c, "exportVideoWithSelection"); });
}
// One camera in the selection is enough, unlike the camera settings, since the other rows are left
// out of the device list. Both directions are offered whatever the present state of the devices,
// and a device with several selected channels is passed once.
Entry connection(bool on)
{
    return Entry(on ? "resourceMenuConnect" : "resourceMenuDisconnect",
                 on ? QT_TRANSLATE_NOOP("CorvaneLinguist", "connect") : QT_TRANSLATE_NOOP("CorvaneLinguist", "disconnect"))
        .shownWhen([](const Context& c) { return c.isAdmin && !c.selected(Type::Camera).isEmpty(); })
        .does([on](const Context& c) { onView(c, "connectDevices", {c.selectedDevices(), on}); });
}

// Guards the entries whose actions call the window directly: in a panel without window actions
// they are hidden, so the null pointer is not reached.
const Entry::Test window = [](const Context& c) { return c.window != nullptr; };

// --- the resource tree's menus ---------------------------------------------------

const TreeMenus::Table& rootMenu()
{
    // kindFor gives this menu to administrators alone, which is why its entries carry no test of
    // the user's rights. An entry moved from here to another table needs one.
    static const TreeMenus::Table table = {
        Entry("resourceMenuAddGroup", QT_TRANSLATE_NOOP("CorvaneLinguist", "Add group"))
            .does([](const Context& c) { onView(c, "makeGroup"); }),
        Entry("resourceMenuAddDevice", QT_TRANSLATE_NOOP("CorvaneLinguist", "Add Device"))
            .shownWhen(window)
            .does([](const Context& c) { c.window->openAddDevice(); }),
        Entry("resourceMenuAddWebpage", QT_TRANSLATE_NOOP("CorvaneLinguist", "Add web page"))
            .shownWhen(window)
            .does([](const Context& c) { c.window->addWebpage(); }),
        sort(),
        Entry("resourceMenuAutoRegister", QT_TRANSLATE_NOOP("CorvaneLinguist", "Auto register"))
            .does([](const Context& c) { onView(c, "requestAutoRegister"); }),
        Entry("resourceMenuInitialPassword", QT_TRANSLATE_NOOP("CorvaneLinguist", "Initial password"))
            .does([](const Context& c) { onView(c, "requestInitialPassword"); }),
        Entry("resourceMenuDdnsP2pRegister", QT_TRANSLATE_NOOP("CorvaneLinguist", "DDNS/P2P register"))
            .labelled([](const Context& c) {
                // The edition is known from the context, not when the table is built, so the label
                // is chosen by a function.
                return QString::fromUtf8(c.partnerEdition ? QT_TRANSLATE_NOOP("CorvaneLinguist", "DDNS/SIP register")
                                                          : QT_TRANSLATE_NOOP("CorvaneLinguist", "DDNS/P2P register"));
            })
            .shownWhen(window)
            .does([](const Context& c) { c.window->openDdnsP2pRegister(); }),
        expandAll(),
        collapseAll(),
    };
    return table;
}

const TreeMenus::Table& groupMenu()
{
    // Groups get a menu in the resource tree alone, so the test for an administrator suffices for
    // the subgroup entry. It calls the same panel function as the root's entry and passes no
    // parent group.
    static const TreeMenus::Table table = {
        open(),
        openInNewWindow().shownWhen(window),
        remove(false),
        rename(),
        Entry("resourceMenuAddSubGroup", QT_TRANSLATE_NOOP("CorvaneLinguist", "Add group"))
            .shownWhen(admin)
            .does([](const Context& c) { onView(c, "makeGroup"); }),
        sort(),
        expandAll(),
        collapseAll(),
    };
    return table;
}

const TreeMenus::Table& cameraMenu()
{
    // Serves both trees, with the tests sorting out what applies. In the resource tree, a user who
    // has the playback right but is neither administrator nor allowed to export gets open, open in
    // new window, event search, sort, expand and collapse, given a window and the search setting.
    // The event search and the event log take the whole channel key, the device set-up just its
    // device part: "AB12_3" is passed to it as "AB12".
    static const TreeMenus::Table table = {
        open(),
        openInNewWindow().shownWhen(window),
        remove(true),
        rename(),
        cameraSettings().shownWhen([](const Context& c) { return c.window && c.isAdmin; }),
        moveTo(),
        ungroup(),
        Entry("resourceMenuEventSearch", QT_TRANSLATE_NOOP("CorvaneLinguist", "eventSearch"))
            .shownWhen([](const Context& c) { return c.window && c.playback && c.searchEnabled; })
            .does([](const Context& c) { c.window->openEventSearch({c.row.uuid}, 0, 0); }),
        Entry("resourceMenuNvrSettings", QT_TRANSLATE_NOOP("CorvaneLinguist", "nvrSettings"))
            .shownWhen([](const Context& c) { return c.window && c.isAdmin; })
            .does([](const Context& c) { c.window->openDeviceSetup({deviceOf(c.row.uuid)}); }),
        // The event log is a page of the set-up window.
        Entry("resourceMenuEventLog", QT_TRANSLATE_NOOP("CorvaneLinguist", "eventLog"))
            .shownWhen([](const Context& c) { return c.window && c.isAdmin; })
            .does([](const Context& c) { c.window->openEventLog({c.row.uuid}); }),
        exportVideo(),
        connection(true),
        connection(false),
        sort(),
        expandAll(),
        collapseAll(),
    };
    return table;
}

const TreeMenus::Table& webpageMenu()
{
    // In the layout tree the rename, move and ungroup entries drop out through resourceAdmin,
    // while delete stays for any user through mayDelete. Editing is tied to the administrator in
    // both trees.
    static const TreeMenus::Table table = {
        open(),
        openInNewWindow().shownWhen(window),
        remove(true),
        rename(),
        Entry("resourceMenuEdit", QT_TRANSLATE_NOOP("CorvaneLinguist", "Edit"))
            .shownWhen([](const Context& c) { return c.window && c.isAdmin; })
            .does([](const Context& c) { c.window->editWebpage(c.row.uuid); }),
        moveTo(),
        ungroup(),
        expandAll(),
        collapseAll(),
    };
    return table;
}

const TreeMenus::Table& localFileRootMenu()
{
    // openMediaFileDialog is in the function list of the resource panel and not in that of the
    // layout panel, so this menu counts on being opened in the resource tree.
    static const TreeMenus::Table table = {
        Entry("resourceMenuOpenMediaFiles", QT_TRANSLATE_NOOP("CorvaneLinguist", "openMediaFiles"))
            .does([](const Context& c) { onView(c, "openMediaFileDialog"); }),
        expandAll(),
        collapseAll(),
    };
    return table;
}

// A local file has no delete entry in the resource tree: the tree lists the
// recording folder and never deletes a recording.
const TreeMenus::Table& localFileMenu()
{
    // The uuid of a local file row serves as its file name here: the suffix tests read it, and the
    // panel functions receive it. The two suffix tests exclude each other, so "clip.kvx" can be
    // verified and "plan.png" can become the background, but no file gets both entries.
    static const TreeMenus::Table table = {
        open(),
        openInNewWindow().shownWhen(window),
        remove(false).shownWhen([](const Context& c) { return c.tree == Tree::Layout; }),
        Entry("resourceMenuOpenFolder", QT_TRANSLATE_NOOP("CorvaneLinguist", "Open folder"))
            .shownWhen(resourceTree)
            .does([](const Context& c) { onView(c, "openLocalFolder", {c.row.uuid}); }),
        Entry("resourceMenuVerify", QT_TRANSLATE_NOOP("CorvaneLinguist", "Verify signature"))
            .shownWhen([](const Context& c) { return c.tree == Tree::Resource && c.canVerify && isKvx(c.row.uuid); })
            .does([](const Context& c) { onView(c, "verifyFiles", {QStringList{c.row.uuid}}); }),
        Entry("resourceMenuUseAsBackground", QT_TRANSLATE_NOOP("CorvaneLinguist", "Use as background"))
            .shownWhen([](const Context& c) { return c.tree == Tree::Resource && isImage(c.row.uuid); })
            .does([](const Context& c) { onView(c, "useFileAsBackground", {c.row.uuid}); }),
        expandAll(),
        collapseAll(),
    };
    return table;
}

// Several rows holding a group (resource tree), a layout, a sequence, a web
// page or a file (layout tree), or local files alone.
const TreeMenus::Table& multiItemMenu()
{
    // Files alone have no delete entry, in either tree, while a mix with other kinds falls back to
    // the rule of mayDelete.
    static const TreeMenus::Table table = {
        open(),
        openInNewWindow().shownWhen(window),
        remove(false).shownWhen([](const Context& c) { return !filesOnly(c) && mayDelete(c); }),
        Entry("resourceMenuVerifyAll", QT_TRANSLATE_NOOP("CorvaneLinguist", "Verify all"))
            .shownWhen([](const Context& c) {
                if (c.tree != Tree::Resource || !c.canVerify || !filesOnly(c))
                    return false;
                // One signed-format file is enough to show the entry, yet the action passes on all
                // selected files: "a.kvx" with "b.mp4" shows it, and verifyFiles receives both
                // names as one list argument.
                for (const QString& url : c.selected(Type::LocalFile))
                    if (isKvx(url))
                        return true;
                return false;
            })
            .does([](const Context& c) { onView(c, "verifyFiles", {c.selected(Type::LocalFile)}); }),
        expandAll(),
        collapseAll(),
    };
    return table;
}

// Several cameras and web pages (resource tree) or several cameras (layout
// tree).
const TreeMenus::Table& multiChannelMenu()
{
    // The tests differ in how strict they are. For an administrator with two cameras and a web
    // page selected, the camera settings and the export are hidden because not all rows are
    // cameras, while connect and disconnect remain and act on the devices of the two cameras.
    static const TreeMenus::Table table = {
        open(),
        openInNewWindow().shownWhen(window),
        remove(true),
        cameraSettings().shownWhen([](const Context& c) { return c.window && c.isAdmin && camerasOnly(c); }),
        moveTo(),
        ungroup(),
        Entry("resourceMenuNewGroupWithSelection", QT_TRANSLATE_NOOP("CorvaneLinguist", "New group with selection"))
            .shownWhen(resourceAdmin)
            .does([](const Context& c) { onView(c, "newGroupWithSelection"); }),
        exportVideo(),
        connection(true),
        connection(false),
        expandAll(),
        collapseAll(),
    };
    return table;
}

// --- the layout tree's own menus --------------------------------------------------

const TreeMenus::Table& expandMenu()
{
    static const TreeMenus::Table table = {expandAll(), collapseAll()};
    return table;
}

const TreeMenus::Table& layoutRootMenu()
{
    // Needs neither a right nor a window: any user can start a layout, and the action stays within
    // the panel.
    static const TreeMenus::Table table = {
        Entry("layoutRootMenuNewLayout", QT_TRANSLATE_NOOP("CorvaneLinguist", "New layout"))
            .does([](const Context& c) { onView(c, "makeNewLayout"); }),
        expandAll(),
        collapseAll(),
    };
    return table;
}

// Another user's (shared) layout can be opened but not saved, locked,
// deleted or renamed from here.
const TreeMenus::Table& layoutMenu()
{
    // Opening and saving under a new name are free of the ownership test. Saving is shown for the
    // user's own layout but enabled just while it has unsaved changes and is neither locked nor
    // shared, so locking greys the entry out instead of removing it. Most panel calls hand over
    // the row's info object, while saving under a new name hands over the layout's view model.
    static const Entry::Test own = [](const Context& c) { return c.ownLayout; };
    static const TreeMenus::Table table = {
        Entry("menuQuickNewTab", QT_TRANSLATE_NOOP("CorvaneLinguist", "Open in new tab"))
            .asButton("\u2750")
            .does([](const Context& c) { onView(c, "openLayoutNode", {QVariant::fromValue(c.row.info)}); }),
        Entry("menuQuickNewWindow", QT_TRANSLATE_NOOP("CorvaneLinguist", "Open in new window"))
            .asButton("\u29C9")
            .shownWhen(window)
            .does([](const Context& c) { c.window->openLayoutsInNewWindow({c.row.uuid}); }),
        Entry("menuQuickDelete", QT_TRANSLATE_NOOP("CorvaneLinguist", "Delete"))
            .asButton("\u2715")
            .shownWhen(own)
            .does([](const Context& c) { onView(c, "deleteItems", {false}); }),
        Entry("menuQuickEdit", QT_TRANSLATE_NOOP("CorvaneLinguist", "Rename"))
            .asButton("\u270E")
            .shownWhen(own)
            .does([](const Context& c) { onView(c, "renameItem", {c.row.type, c.row.uuid, c.row.displayName}); }),
        Entry("layoutMenuSave", QT_TRANSLATE_NOOP("CorvaneLinguist", "Save Layout"))
            .shownWhen(own)
            .enabledWhen([](const Context& c) { return !c.saveStatus && !c.locked && !c.shared; })
            .does([](const Context& c) { onView(c, "saveLayoutNode", {QVariant::fromValue(c.row.info)}); }),
        Entry("layoutMenuSaveAs", QT_TRANSLATE_NOOP("CorvaneLinguist", "Save Layout As.."))
            .does([](const Context& c) { onView(c, "openSaveAsDialog", {QVariant::fromValue(c.layoutViewModel)}); }),
        Entry("layoutMenuLock", QT_TRANSLATE_NOOP("CorvaneLinguist", "Lock"))
            .labelled([](const Context& c) {
                // The label names what the click will do, not the present state: a locked layout
                // offers "Unlock".
                return QString::fromLatin1(c.locked ? QT_TRANSLATE_NOOP("CorvaneLinguist", "Unlock")
                                                    : QT_TRANSLATE_NOOP("CorvaneLinguist", "Lock"));
            })
            .shownWhen(own)
            .does([](const Context& c) { onView(c, "toggleLayoutLock", {QVariant::fromValue(c.row.info)}); }),
        expandAll(),
        collapseAll(),
    };
    return table;
}

const TreeMenus::Table& sequenceRootMenu()
{
    static const TreeMenus::Table table = {
        // A sequence is made of layouts: without one the operator is told so
        // instead of getting an empty editor.
        Entry("sequenceRootMenuNewSequence", QT_TRANSLATE_NOOP("CorvaneLinguist", "New sequence"))
            .shownWhen(window)
            .does([](const Context& c) {
                // The flag was read when the menu was prepared, from a layout count above 0. It is
                // also false when the sequence editor's model is not set, and the dialog opens
                // then too.
                if (c.layoutsExist)
                    c.window->addSequence();
                else
                    c.window->openSequenceAddCancelDialog();
            }),
        expandAll(),
        collapseAll(),
    };
    return table;
}

const TreeMenus::Table& sequenceMenu()
{
    // Mind the order of the arguments: opening takes the uuid first and the name second, while
    // editSequence takes the name first. Both are strings, so the compiler does not notice a swap.
    static const TreeMenus::Table table = {
        Entry("menuQuickNewTab", QT_TRANSLATE_NOOP("CorvaneLinguist", "Open in new tab"))
            .asButton("\u2750")
            .does([](const Context& c) { onView(c, "openSequenceNode", {c.row.uuid, c.row.displayName}); }),
        Entry("menuQuickNewWindow", QT_TRANSLATE_NOOP("CorvaneLinguist", "Open in new window"))
            .asButton("\u29C9")
            .shownWhen(window)
            .does([](const Context& c) { c.window->openSequenceInNewWindow(c.row.uuid, c.row.displayName); }),
        Entry("menuQuickDelete", QT_TRANSLATE_NOOP("CorvaneLinguist", "Delete"))
            .asButton("\u2715")
            .does([](const Context& c) { onView(c, "deleteItems", {false}); }),
        Entry("menuQuickEdit", QT_TRANSLATE_NOOP("CorvaneLinguist", "Rename"))
            .asButton("\u270E")
            .does([](const Context& c) { onView(c, "renameItem", {c.row.type, c.row.uuid, c.row.displayName}); }),
        Entry("menuQuickSettings", QT_TRANSLATE_NOOP("CorvaneLinguist", "Settings"))
            .asButton("\u2699")
            .shownWhen(window)
            .does([](const Context& c) { c.window->editSequence(c.row.displayName, c.row.uuid); }),
        expandAll(),
        collapseAll(),
    };
    return table;
}

} // namespace

// Keeps the order of first appearance: cameras "A_1", "B_1" and "A_2" give "A", "B". Selected rows
// of other types are ignored.
QStringList TreeMenuContext::selectedDevices() const
{
    QStringList devices;
    for (const QString& camera : selected(Type::Camera)) {
        const QString device = deviceOf(camera);
        if (!devices.contains(device))
            devices.append(device);
    }
    return devices;
}

const TreeMenus::Table& TreeMenus::table(Kind kind)
{
    // An empty table stands for no menu, so callers get a valid reference for Kind::None as well.
    static const Table none;
    // There is no default label, so a compiler that checks enum switches can point out a new kind
    // that has no table yet.
    switch (kind) {
    case Kind::Root:
        return rootMenu();
    case Kind::Group:
        return groupMenu();
    case Kind::Camera:
        return cameraMenu();
    case Kind::Webpage:
        return webpageMenu();
    case Kind::LocalFileRoot:
        return localFileRootMenu();
    case Kind::LocalFile:
        return localFileMenu();
    case Kind::MultiItem:
        return multiItemMenu();
    case Kind::MultiChannel:
        return multiChannelMenu();
    case Kind::Expand:
        return expandMenu();
    case Kind::LayoutRoot:
        return layoutRootMenu();
    case Kind::Layout:
        return layoutMenu();
    case Kind::SequenceRoot:
        return sequenceRootMenu();
    case Kind::Sequence:
        return sequenceMenu();
    case Kind::None:
        break;
    }
    return none;
}

// Kinds that both trees can open get a name per tree, so that the same table can be told apart by
// where it was opened. The others have one name whatever the tree. The result is a string literal,
// which the caller need not copy or free, and is empty for Kind::None.
const char* TreeMenus::objectName(Tree tree, Kind kind)
{
    const bool layout = tree == Tree::Layout;
    switch (kind) {
    case Kind::Root:
        return "rootMenu";
    case Kind::Group:
        return "groupMenu";
    case Kind::Camera:
        return layout ? "layoutTreeCameraMenu" : "cameraMenu";
    case Kind::Webpage:
        return layout ? "layoutTreeWebpageMenu" : "webpageMenu";
    case Kind::LocalFileRoot:
        return "localFileRootMenu";
    case Kind::LocalFile:
        return layout ? "layoutTreeLocalFileMenu" : "localFileMenu";
    case Kind::MultiItem:
        return layout ? "layoutTreeMultiMenu" : "multiItemMenu";
    case Kind::MultiChannel:
        return layout ? "layoutTreeMultiChannelMenu" : "multiChannelMenu";
    case Kind::Expand:
        return "layoutTreeExpandMenu";
    case Kind::LayoutRoot:
        return "layoutTreeRootMenu";
    case Kind::Layout:
        return "layoutTreeLayoutMenu";
    case Kind::SequenceRoot:
        return "sequenceTreeRootMenu";
    case Kind::Sequence:
        return "sequenceTreeMenu";
    case Kind::None:
        break;
    }
    return "";
}

TreeMenuContext::Kind TreeMenus::kindFor(const TreeMenuContext& c)
{
    const int type = c.row.type;
    // No row was clicked. This is decided before the selection is looked at, so rows still
    // selected elsewhere do not bring up their menu.
    if (type < 0)
        return c.tree == Tree::Layout ? Kind::Expand : Kind::None;
    // With several rows selected the type of the clicked one no longer matters: a click on a
    // camera while a group is selected too gives the menu for several items.
    if (c.selection.size() > 1) {
        if (c.tree == Tree::Resource) {
            // A single group among the rows rules out the channel menu, whose entries, such as
            // moving to a group, are meant for cameras and web pages.
            if (c.allOfType(Type::LocalFile) || !c.selected(Type::Group).isEmpty())
                return Kind::MultiItem;
            return Kind::MultiChannel;
        }
        // Stricter than the resource tree: two cameras give the channel menu, but a camera with a
        // web page gives the item menu.
        return camerasOnly(c) ? Kind::MultiChannel : Kind::MultiItem;
    }
    switch (type) {
    case Type::ResourceRoot:
        // Other users get no menu on the root; prepare then shows an empty table and returns an
        // empty name.
        return c.isAdmin ? Kind::Root : Kind::None;
    case Type::Group:
        // The group menu leans on this: its subgroup entry tests the administrator but not the
        // tree.
        return c.tree == Tree::Resource ? Kind::Group : Kind::None;
    case Type::Camera:
        return Kind::Camera;
    case Type::WebPage:
        return Kind::Webpage;
    case Type::LocalFileRoot:
        return Kind::LocalFileRoot;
    case Type::LocalFile:
        return Kind::LocalFile;
    case Type::LayoutRoot:
        return Kind::LayoutRoot;
    case Type::Layout:
        return Kind::Layout;
    case Type::SequenceRoot:
        return Kind::SequenceRoot;
    case Type::Sequence:
        return Kind::Sequence;
    // The type arrives as a plain int from a property, so a value without a menu has to be
    // expected here.
    default:
        return Kind::None;
    }
}

// The number is that of the arguments in the matching call, for instance 3 for renameItem: type,
// uuid and name. refillOpenItems belongs here too, although its call does not pass through onView.
std::vector<std::pair<const char*, int>> TreeMenus::resourceViewFunctions()
{
    return {{"expandAll", 0},           {"collapseAll", 0},        {"sortByChannelNumbers", 0},
            {"sortByNames", 0},         {"openSelection", 0},      {"openItem", 2},
            {"refillOpenItems", 0}, {"deleteItems", 1},   {"renameItem", 3},
            {"moveGroup", 1},           {"exportVideoWithSelection", 0},
            {"connectDevices", 2},      {"makeGroup", 0},          {"requestAutoRegister", 0},
            {"requestInitialPassword", 0}, {"openMediaFileDialog", 0}, {"openLocalFolder", 1},
            {"verifyFiles", 1},         {"useFileAsBackground", 1}, {"newGroupWithSelection", 0}};
}

// Leaves out the functions whose entries are tied to the resource tree, such as sorting, moving to
// a group and verifying files. If one of those tests is relaxed for the layout tree, its function
// has to be added here and to the layout panel. renameItem is listed for the layout and sequence
// menus, as the general rename entry stays hidden in this tree.
std::vector<std::pair<const char*, int>> TreeMenus::layoutViewFunctions()
{
    return {{"expandAll", 0},         {"collapseAll", 0},     {"openSelection", 0},      {"openItem", 2},
            {"refillOpenItems", 0}, {"deleteItems", 1}, {"exportVideoWithSelection", 0},
            {"connectDevices", 2},  {"makeNewLayout", 0},   {"openLayoutNode", 1},     {"renameItem", 3},
            {"saveLayoutNode", 1},    {"openSaveAsDialog", 1}, {"toggleLayoutLock", 1},  {"openSequenceNode", 2}};
}

} // namespace Corvane::Viewer
