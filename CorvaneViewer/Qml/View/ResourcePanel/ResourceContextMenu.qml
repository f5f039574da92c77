import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.ResourceTree 1.0

// The context menu of a row, chosen by the row's type. Entries that open
// other screens raise the view's signals; the screens connect to them.
Menu {
    id: menu
    objectName: "resourceContextMenu"

    property var view
    property var row: null
    property int menuType: -1
    property bool multi: false

    function popupFor(targetRow, several) {
        row = targetRow
        multi = several
        menuType = targetRow.info.itemType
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

    MenuItem {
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
        onTriggered: menu.view.openRenameDialog(menu.row.info.itemType, menu.row.info.uuid, menu.row.info.displayName)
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
        onTriggered: menu.view.treeModel.openLocalDirPath(menu.row.info.uuid)
    }
    MenuItem {
        text: qsTranslate("CorvaneLinguist", "Verify signature")
        visible: menu.isLocalFile && menu.row !== null && menu.row.info.uuid.toLowerCase().endsWith(".kvx")
        height: visible ? implicitHeight : 0
        onTriggered: menu.view.treeModel.verifySignature([menu.row.info.uuid])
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
