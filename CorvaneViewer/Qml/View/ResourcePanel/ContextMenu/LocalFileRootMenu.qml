import QtQuick 2.15
import QtQuick.Controls 2.15

// The local-file root's menu.
ResourceMenuBase {
    id: menu
    objectName: "localFileRootMenu"

    ShownMenuItem {
        objectName: "resourceMenuOpenMediaFiles"
        text: qsTranslate("CorvaneLinguist", "openMediaFiles")
        onTriggered: menu.view.openMediaFileDialog()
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
