import QtQuick 2.15
import QtQuick.Controls 2.15

// A group's menu. "Delete" ungroups: the group goes, its members move up.
ResourceMenuBase {
    id: menu
    objectName: "groupMenu"

    ShownMenuItem {
        objectName: "resourceMenuOpen"
        text: qsTranslate("CorvaneLinguist", "Open in new tab")
        onTriggered: menu.view.addNewGroup(menu.uuid)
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
        onTriggered: menu.view.deleteItems(false)
    }
    ShownMenuItem {
        objectName: "resourceMenuRename"
        text: qsTranslate("CorvaneLinguist", "Rename")
        shown: menu.view.isAdmin
        onTriggered: menu.view.openRenameDialog(menu.itemType, menu.uuid, menu.displayName)
    }
    ShownMenuItem {
        objectName: "resourceMenuAddSubGroup"
        text: qsTranslate("CorvaneLinguist", "Add group")
        shown: menu.view.isAdmin
        onTriggered: menu.view.makeGroup()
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
