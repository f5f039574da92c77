import QtQuick 2.15
import QtQuick.Controls 2.15

// The menu of a selection of several cameras and web pages.
ResourceMenuBase {
    id: menu
    objectName: "multiChannelMenu"

    property bool camerasOnly: false
    property var cameras: []
    function prepare() {
        cameras = view.getSelectedCameras()
        camerasOnly = cameras.length === view.selectedRows.length
    }

    ShownMenuItem {
        objectName: "resourceMenuOpen"
        text: qsTranslate("CorvaneLinguist", "Open in new tab")
        onTriggered: menu.view.openResourceItems()
    }
    ShownMenuItem {
        objectName: "resourceMenuOpenNewWindow"
        text: qsTranslate("CorvaneLinguist", "Open in new window")
        onTriggered: menu.view.openResourceItemsNewWindow()
    }
    ShownMenuItem {
        objectName: "resourceMenuDelete"
        text: qsTranslate("CorvaneLinguist", "Delete")
        shown: menu.view.isAdmin
        onTriggered: menu.view.deleteItems(true)
    }
    ShownMenuItem {
        objectName: "resourceMenuCameraSettings"
        text: qsTranslate("CorvaneLinguist", "Camera settings")
        shown: menu.camerasOnly && menu.view.isAdmin
        onTriggered: menu.view.openCameraSettings(menu.cameras)
    }
    MoveToMenu { owner: menu; view: menu.view }
    ShownMenuItem {
        objectName: "resourceMenuUngroup"
        text: qsTranslate("CorvaneLinguist", "ungroup")
        shown: menu.view.isAdmin
        onTriggered: menu.view.deleteItems(false)
    }
    ShownMenuItem {
        objectName: "resourceMenuNewGroupWithSelection"
        text: qsTranslate("CorvaneLinguist", "New group with selection")
        shown: menu.view.isAdmin
        onTriggered: menu.view.newGroupWithSelection()
    }
    ShownMenuItem {
        objectName: "resourceMenuExportVideo"
        text: qsTranslate("CorvaneLinguist", "exportVideo")
        shown: menu.camerasOnly && menu.view.canExport
        onTriggered: menu.view.exportVideoWithSelection()
    }
    ShownMenuItem {
        objectName: "resourceMenuConnect"
        text: qsTranslate("CorvaneLinguist", "connect")
        shown: menu.cameras.length > 0 && menu.view.isAdmin
        onTriggered: menu.view.deviceSwitch.connectionChange(menu.view.devicesOf(menu.cameras), true)
    }
    ShownMenuItem {
        objectName: "resourceMenuDisconnect"
        text: qsTranslate("CorvaneLinguist", "disconnect")
        shown: menu.cameras.length > 0 && menu.view.isAdmin
        onTriggered: menu.view.deviceSwitch.connectionChange(menu.view.devicesOf(menu.cameras), false)
    }
    ShownMenuItem {
        objectName: "resourceMenuExpandAll"
        text: qsTranslate("CorvaneLinguist", "Expand all")
        onTriggered: menu.view.expandAll()
    }
    ShownMenuItem {
        objectName: "resourceMenuCollapseAll"
        text: qsTranslate("CorvaneLinguist", "Collapse all")
        onTriggered: menu.view.collapseAll()
    }
}
