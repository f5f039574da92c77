import QtQuick 2.15
import QtQuick.Controls 2.15

// A camera's menu. Entries that act on the selection ("moveTo",
// "exportVideo") take the selected rows, which a right press has made this
// camera alone unless it was part of the selection.
ResourceMenuBase {
    id: menu
    objectName: "cameraMenu"

    ShownMenuItem {
        objectName: "resourceMenuOpen"
        text: qsTranslate("CorvaneLinguist", "Open in new tab")
        onTriggered: menu.view.addNewVideoChannel(menu.deviceId, menu.channelId)
    }
    ShownMenuItem {
        objectName: "resourceMenuOpenNewWindow"
        text: qsTranslate("CorvaneLinguist", "Open in new window")
        onTriggered: menu.view.openCameraInNewWindow(menu.uuid)
    }
    ShownMenuItem {
        objectName: "resourceMenuDelete"
        text: qsTranslate("CorvaneLinguist", "Delete")
        shown: menu.view.isAdmin
        onTriggered: menu.view.deleteItems(true)
    }
    ShownMenuItem {
        objectName: "resourceMenuRename"
        text: qsTranslate("CorvaneLinguist", "Rename")
        shown: menu.view.isAdmin
        onTriggered: menu.view.openRenameDialog(menu.itemType, menu.uuid, menu.displayName)
    }
    ShownMenuItem {
        objectName: "resourceMenuCameraSettings"
        text: qsTranslate("CorvaneLinguist", "Camera settings")
        shown: menu.view.isAdmin
        onTriggered: menu.view.openCameraSettings([menu.uuid])
    }
    MoveToMenu { owner: menu; view: menu.view }
    ShownMenuItem {
        objectName: "resourceMenuUngroup"
        text: qsTranslate("CorvaneLinguist", "ungroup")
        shown: menu.view.isAdmin
        onTriggered: menu.view.deleteItems(false)
    }
    ShownMenuItem {
        objectName: "resourceMenuEventSearch"
        text: qsTranslate("CorvaneLinguist", "eventSearch")
        shown: menu.view.canPlayback
        onTriggered: menu.view.openEventSearch([menu.uuid])
    }
    ShownMenuItem {
        objectName: "resourceMenuNvrSettings"
        text: qsTranslate("CorvaneLinguist", "nvrSettings")
        shown: menu.view.isAdmin
        onTriggered: menu.view.openDeviceSettings([menu.uuid])
    }
    ShownMenuItem {
        objectName: "resourceMenuEventLog"
        text: qsTranslate("CorvaneLinguist", "eventLog")
        // The event log is a page of the set-up window.
        shown: menu.view.isAdmin
        onTriggered: menu.view.openEventLog([menu.uuid])
    }
    ShownMenuItem {
        objectName: "resourceMenuExportVideo"
        text: qsTranslate("CorvaneLinguist", "exportVideo")
        shown: menu.view.canExport
        onTriggered: menu.view.exportVideoWithSelection()
    }
    ShownMenuItem {
        objectName: "resourceMenuConnect"
        text: qsTranslate("CorvaneLinguist", "connect")
        shown: menu.view.isAdmin
        onTriggered: menu.view.deviceSwitch.connectionChange([menu.deviceId], true)
    }
    ShownMenuItem {
        objectName: "resourceMenuDisconnect"
        text: qsTranslate("CorvaneLinguist", "disconnect")
        shown: menu.view.isAdmin
        onTriggered: menu.view.deviceSwitch.connectionChange([menu.deviceId], false)
    }
    SortMenu { view: menu.view }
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
