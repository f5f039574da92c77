import QtQuick 2.15
import QtQuick.Controls 2.15

// The menu of the layouts branch.
Menu {
    id: menu
    objectName: "layoutTreeRootMenu"

    property var view

    MenuItem {
        objectName: "layoutRootMenuNewLayout"
        text: qsTranslate("CorvaneLinguist", "New layout")
        onTriggered: menu.view.makeNewLayout()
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
