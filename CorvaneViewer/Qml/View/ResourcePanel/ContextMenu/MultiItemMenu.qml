import QtQuick 2.15
import QtQuick.Controls 2.15

// The menu of a selection of several rows that are all local files, or
// that hold a group. Local files alone: no delete, and verify-all when one
// of them is a .kvx file (while a verifier exists); with a group: delete
// ungroups.
ResourceMenuBase {
    id: menu
    objectName: "multiItemMenu"

    property bool localFilesOnly: false
    property bool verifiable: false
    function prepare() {
        var files = view.selectedOfType(view.typeLocalFile)
        localFilesOnly = files.length === view.selectedRows.length
        verifiable = localFilesOnly && view.canVerify() && files.some(function (url) { return view.isKvxFile(url) })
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
        shown: !menu.localFilesOnly && menu.view.isAdmin
        onTriggered: menu.view.deleteItems(false)
    }
    ShownMenuItem {
        objectName: "resourceMenuVerifyAll"
        text: qsTranslate("CorvaneLinguist", "Verify all")
        shown: menu.verifiable
        onTriggered: menu.view.verifySignatureWithSelection()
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
