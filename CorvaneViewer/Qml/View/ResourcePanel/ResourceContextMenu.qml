import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQml.Models 2.15
import Corvane.ResourceTree 1.0
import Corvane.DeviceListModel 1.0

// The context menu of a row, chosen by the row's type. Entries that open
// other screens raise the view's signals; the screens connect to them.
// The row's type, uuid and name are copied when the menu opens: the tree may
// make its rows again while the menu is open (a device connects, the proxy
// sorts anew), and the row item the menu was opened on is then gone.
Menu {
    id: menu
    objectName: "resourceContextMenu"

    property var view
    property int menuType: -1
    property string rowUuid: ""
    property string rowName: ""
    property bool multi: false

    function popupFor(targetRow, several) {
        multi = several
        menuType = targetRow.info.itemType
        rowUuid = targetRow.info.uuid
        rowName = targetRow.info.displayName
        if (menuType === view.typeResourceRoot && !view.isAdmin)
            return
        popup()
    }

    readonly property bool isRoot: !multi && menuType === view.typeResourceRoot
    readonly property bool isGroup: !multi && menuType === view.typeGroup
    readonly property bool isCamera: !multi && menuType === view.typeCamera
    readonly property bool isWebPage: !multi && menuType === view.typeWebPage
    readonly property bool isLocalRoot: !multi && menuType === view.typeLocalFileRoot
    readonly property bool isLocalFile: !multi && menuType === view.typeLocalFile
    // Cameras alone, one or several.
    readonly property bool camerasOnly: isCamera || (multi && view.selectedOfType(view.typeCamera).length === view.selectedRows.length)

    // The devices of the selected cameras (the part of each id before "_").
    function selectedDevices() {
        return view.getSelectedCameras().map(function (uuid) { return uuid.split("_")[0] })
    }

    DeviceListModel { id: deviceSwitch }

    MenuItem {
        objectName: "resourceMenuAddGroup"
        text: qsTranslate("CorvaneLinguist", "Add group")
        visible: (menu.isRoot || menu.isGroup) && menu.view.isAdmin
        height: visible ? implicitHeight : 0
        onTriggered: menu.view.makeGroup()
    }
    MenuItem {
        objectName: "resourceMenuAutoRegister"
        text: qsTranslate("CorvaneLinguist", "Auto register")
        visible: menu.isRoot && menu.view.isAdmin
        height: visible ? implicitHeight : 0
        onTriggered: menu.view.autoRegisterRequested()
    }
    MenuItem {
        objectName: "resourceMenuOpen"
        text: qsTranslate("CorvaneLinguist", "Open in new tab")
        visible: !menu.isRoot && !menu.isLocalRoot
        height: visible ? implicitHeight : 0
        onTriggered: menu.view.openResourceItems()
    }
    MenuItem {
        text: qsTranslate("CorvaneLinguist", "New group with selection")
        visible: menu.multi && menu.view.isAdmin
        height: visible ? implicitHeight : 0
        onTriggered: menu.view.newGroupWithSelection()
    }
    MenuItem {
        objectName: "resourceMenuConnect"
        text: qsTranslate("CorvaneLinguist", "Connect")
        visible: menu.camerasOnly && menu.view.isAdmin
        height: visible ? implicitHeight : 0
        onTriggered: deviceSwitch.connectionChange(menu.selectedDevices(), true)
    }
    MenuItem {
        objectName: "resourceMenuDisconnect"
        text: qsTranslate("CorvaneLinguist", "Disconnect")
        visible: menu.camerasOnly && menu.view.isAdmin
        height: visible ? implicitHeight : 0
        onTriggered: deviceSwitch.connectionChange(menu.selectedDevices(), false)
    }
    // "Move to": the user's groups, from the window's group list.
    Menu {
        id: moveToMenu
        objectName: "resourceMenuMoveTo"
        // An entry's own "menu" is this submenu, not the context menu: the
        // entries reach the context menu and its view through here.
        readonly property var contextMenu: menu
        title: qsTranslate("CorvaneLinguist", "Move to")
        enabled: (menu.isCamera || menu.isWebPage || menu.multi) && menu.view.isAdmin && groupEntries.count > 0
        Instantiator {
            id: groupEntries
            model: typeof resourceViewModel !== "undefined" && resourceViewModel
                   ? resourceViewModel.contextMenuGroupListSortModel : null
            delegate: MenuItem {
                objectName: "resourceMenuMoveTo_" + model.groupId
                text: model.groupName
                onTriggered: {
                    const owner = moveToMenu.contextMenu
                    const view = owner.view
                    const group = model.groupId
                    owner.close()
                    view.moveGroup(group)
                }
            }
            onObjectAdded: moveToMenu.insertItem(index, object)
            onObjectRemoved: moveToMenu.removeItem(object)
        }
    }
    MenuItem {
        text: qsTranslate("CorvaneLinguist", "Ungroup")
        visible: (menu.isCamera || menu.isWebPage || menu.isGroup || menu.multi) && menu.view.isAdmin
        height: visible ? implicitHeight : 0
        onTriggered: menu.view.deleteItems(false)
    }
    MenuItem {
        text: qsTranslate("CorvaneLinguist", "Delete")
        visible: (menu.isCamera || menu.isWebPage) && menu.view.isAdmin
        height: visible ? implicitHeight : 0
        onTriggered: menu.view.deleteItems(true)
    }
    MenuItem {
        objectName: "resourceMenuRename"
        text: qsTranslate("CorvaneLinguist", "Rename")
        visible: (menu.isGroup || menu.isCamera || menu.isWebPage) && menu.view.isAdmin
        height: visible ? implicitHeight : 0
        onTriggered: menu.view.openRenameDialog(menu.menuType, menu.rowUuid, menu.rowName)
    }
    MenuItem {
        text: qsTranslate("CorvaneLinguist", "openMediaFiles")
        visible: menu.isLocalRoot
        height: visible ? implicitHeight : 0
        onTriggered: menu.view.openMediaFileDialog()
    }
    MenuItem {
        text: qsTranslate("CorvaneLinguist", "Open folder")
        visible: menu.isLocalFile
        height: visible ? implicitHeight : 0
        onTriggered: menu.view.treeModel.openLocalDirPath(menu.rowUuid)
    }
    MenuItem {
        objectName: "resourceMenuVerify"
        text: qsTranslate("CorvaneLinguist", "Verify signature")
        visible: menu.isLocalFile && menu.rowUuid.toLowerCase().endsWith(".kvx")
        height: visible ? implicitHeight : 0
        onTriggered: menu.view.treeModel.verifySignature([menu.rowUuid])
    }
    MenuItem {
        text: qsTranslate("CorvaneLinguist", "Sort by channel numbers")
        visible: menu.isRoot || menu.isGroup || menu.isCamera
        height: visible ? implicitHeight : 0
        onTriggered: TreeSortSetting.sortByChannelNumber = true
    }
    MenuItem {
        text: qsTranslate("CorvaneLinguist", "Sort by names")
        visible: menu.isRoot || menu.isGroup || menu.isCamera
        height: visible ? implicitHeight : 0
        onTriggered: TreeSortSetting.sortByChannelNumber = false
    }
    MenuItem {
        text: qsTranslate("CorvaneLinguist", "Expand all")
        onTriggered: menu.view.expandAll()
    }
    MenuItem {
        text: qsTranslate("CorvaneLinguist", "Collapse all")
        onTriggered: menu.view.collapseAll()
    }

}
