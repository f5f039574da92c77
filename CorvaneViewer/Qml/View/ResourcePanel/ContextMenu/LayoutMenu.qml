import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.Define 1.0

// The menu of one layout node. Another user's layout (a shared one) can be
// opened but not saved, locked, deleted or renamed from here. The node's
// values are copied when the menu opens: the tree may make its rows again
// while the menu is open.
Menu {
    id: menu
    objectName: "layoutTreeLayoutMenu"

    property var view
    property var info: null
    property var layoutViewModel: null
    property string uuid: ""
    property string displayName: ""

    readonly property bool saveStatus: info ? info.saveStatus : true
    readonly property bool locked: layoutViewModel ? layoutViewModel.locked : false
    readonly property bool ownLayout: layoutViewModel !== null && layoutViewModel.ownerId === view.loginId
    readonly property bool shared: layoutViewModel !== null && layoutViewModel.loginId !== ""
                                   && layoutViewModel.ownerId !== "" && layoutViewModel.loginId !== layoutViewModel.ownerId

    function openFor(nodeInfo, at, x, y) {
        info = nodeInfo
        layoutViewModel = nodeInfo.layoutViewModel
        uuid = nodeInfo.uuid
        displayName = nodeInfo.displayName
        if (at)
            popup(at, x, y)
        else
            popup()
    }

    QuickButtons {
        deleteShown: menu.ownLayout
        editShown: menu.ownLayout
        onOpenInNewTab: {
            menu.close()
            if (menu.layoutViewModel)
                menu.view.selectLayout(ItemType.Layout, menu.layoutViewModel.name, menu.layoutViewModel.layoutId,
                                       menu.layoutViewModel)
        }
        onOpenInNewWindow: {
            menu.close()
            if (typeof windowHandler !== "undefined" && windowHandler)
                windowHandler.initializeNewWindowWithLayouts([menu.uuid])
        }
        onDeleteClicked: { menu.close(); menu.view.deleteItems() }
        onEditClicked: { menu.close(); menu.view.openRenameDialog(ItemType.Layout, menu.uuid, menu.displayName) }
    }
    MenuItem {
        objectName: "layoutMenuSave"
        text: qsTranslate("CorvaneLinguist", "Save Layout")
        visible: menu.ownLayout
        height: visible ? implicitHeight : 0
        enabled: !menu.saveStatus && !menu.locked && !menu.shared
        onTriggered: if (menu.info) menu.info.saveLayout()
    }
    MenuItem {
        objectName: "layoutMenuSaveAs"
        text: qsTranslate("CorvaneLinguist", "Save Layout As..")
        onTriggered: menu.view.openSaveAsDialog(menu.layoutViewModel)
    }
    MenuItem {
        objectName: "layoutMenuLock"
        text: menu.locked ? qsTranslate("CorvaneLinguist", "Unlock") : qsTranslate("CorvaneLinguist", "Lock")
        visible: menu.ownLayout
        height: visible ? implicitHeight : 0
        onTriggered: {
            if (!menu.layoutViewModel || !menu.info)
                return
            menu.layoutViewModel.locked = !menu.layoutViewModel.locked
            menu.info.saveLayout()
            menu.close()
        }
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
