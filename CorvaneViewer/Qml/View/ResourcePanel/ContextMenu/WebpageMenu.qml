import QtQuick 2.15
import QtQuick.Controls 2.15

// A web page's menu.
ResourceMenuBase {
    id: menu
    objectName: "webpageMenu"

    ShownMenuItem {
        objectName: "resourceMenuOpen"
        text: qsTranslate("CorvaneLinguist", "Open in new tab")
        onTriggered: menu.view.addNewWebpage(menu.uuid)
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
        objectName: "resourceMenuRename"
        text: qsTranslate("CorvaneLinguist", "Rename")
        shown: menu.view.isAdmin
        onTriggered: menu.view.openRenameDialog(menu.itemType, menu.uuid, menu.displayName)
    }
    ShownMenuItem {
        objectName: "resourceMenuEdit"
        text: qsTranslate("CorvaneLinguist", "Edit")
        shown: menu.view.isAdmin
        onTriggered: menu.view.openModifyWebpage(menu.uuid)
    }
    MoveToMenu { owner: menu; view: menu.view }
    ShownMenuItem {
        objectName: "resourceMenuUngroup"
        text: qsTranslate("CorvaneLinguist", "ungroup")
        shown: menu.view.isAdmin
        onTriggered: menu.view.deleteItems(false)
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
