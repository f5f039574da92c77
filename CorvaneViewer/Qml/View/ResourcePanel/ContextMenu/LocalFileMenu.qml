import QtQuick 2.15
import QtQuick.Controls 2.15

// A local file's menu. It has no delete entry: the tree lists the
// recording folder and never deletes a recording, so an entry would do
// nothing. Verify is offered for a .kvx file while a verifier exists.
ResourceMenuBase {
    id: menu
    objectName: "localFileMenu"

    property bool verifiable: false
    function prepare() { verifiable = view.isKvxFile(uuid) && view.canVerify() }

    ShownMenuItem {
        objectName: "resourceMenuOpen"
        text: qsTranslate("CorvaneLinguist", "Open in new tab")
        onTriggered: menu.view.addNewLocalFile(menu.uuid)
    }
    ShownMenuItem {
        objectName: "resourceMenuOpenNewWindow"
        text: qsTranslate("CorvaneLinguist", "Open in new window")
        onTriggered: menu.view.openResourceItemsNewWindow()
    }
    ShownMenuItem {
        objectName: "resourceMenuOpenFolder"
        text: qsTranslate("CorvaneLinguist", "Open folder")
        onTriggered: menu.view.treeModel.openLocalDirPath(menu.uuid)
    }
    ShownMenuItem {
        objectName: "resourceMenuVerify"
        text: qsTranslate("CorvaneLinguist", "Verify signature")
        shown: menu.verifiable
        onTriggered: menu.view.treeModel.verifySignature([menu.uuid])
    }
    ShownMenuItem {
        objectName: "resourceMenuUseAsBackground"
        text: qsTranslate("CorvaneLinguist", "Use as background")
        shown: menu.view.isImageFile(menu.uuid)
        onTriggered: menu.view.useAsBackground(menu.uuid)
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
