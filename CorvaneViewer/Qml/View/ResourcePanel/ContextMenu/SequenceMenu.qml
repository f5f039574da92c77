import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.Define 1.0

// The menu of one sequence node; its settings button opens the sequence
// editor on it.
Menu {
    id: menu
    objectName: "sequenceTreeMenu"

    property var view
    property string uuid: ""
    property string displayName: ""

    function openFor(nodeInfo, at, x, y) {
        uuid = nodeInfo.uuid
        displayName = nodeInfo.displayName
        if (at)
            popup(at, x, y)
        else
            popup()
    }

    QuickButtons {
        settingsShown: true
        onOpenInNewTab: { menu.close(); menu.view.selectSequence(ItemType.Sequence, menu.displayName, menu.uuid) }
        onOpenInNewWindow: {
            menu.close()
            if (typeof windowHandler !== "undefined" && windowHandler)
                windowHandler.initializeNewWindowWithSequence(menu.uuid, menu.displayName)
        }
        onDeleteClicked: { menu.close(); menu.view.deleteItems() }
        onEditClicked: { menu.close(); menu.view.openRenameDialog(ItemType.Sequence, menu.uuid, menu.displayName) }
        onSettingsClicked: {
            menu.close()
            if (typeof windowService !== "undefined" && windowService)
                windowService.editSequence(menu.displayName, menu.uuid)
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
