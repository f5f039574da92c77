import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvanePlayer 1.0

// The tree's context menu. On file rows: open them, open their folder and,
// for exports, verify their signatures; everywhere: expand and collapse.
Menu {
    id: menu
    property var view: null
    property bool onFiles: false
    property string clickedUuid: ""
    // The selected exports: names ending in ".kvx" exactly.
    property var kvxFiles: []

    function popupFor(fileRow, selectedFiles, x, y, parentItem) {
        onFiles = fileRow !== null || selectedFiles.length > 0
        clickedUuid = fileRow && fileRow.info ? fileRow.info.uuid : (selectedFiles.length > 0 ? selectedFiles[0] : "")
        var kvx = []
        for (var i = 0; i < selectedFiles.length; ++i)
            if (selectedFiles[i].endsWith(".kvx"))
                kvx.push(selectedFiles[i])
        kvxFiles = kvx
        popup(parentItem, x, y)
    }

    MenuItem {
        objectName: "contextMenuOpen"
        text: CorvaneLinguist.open
        visible: menu.onFiles
        height: visible ? implicitHeight : 0
        onTriggered: menu.view.openSelected()
    }
    MenuItem {
        objectName: "contextMenuOpenFolder"
        text: CorvaneLinguist.openFolder
        visible: menu.onFiles
        height: visible ? implicitHeight : 0
        onTriggered: resourceViewModel.treeModel.openLocalDirPath(menu.clickedUuid)
    }
    MenuItem {
        objectName: "contextMenuVerify"
        text: CorvaneLinguist.verifyDigitalSignature
        visible: menu.onFiles && menu.kvxFiles.length > 0
        height: visible ? implicitHeight : 0
        onTriggered: resourceViewModel.treeModel.verifySignature(menu.kvxFiles)
    }
    MenuItem {
        objectName: "contextMenuExpandAll"
        text: CorvaneLinguist.expandAll
        onTriggered: menu.view.expandAll(true)
    }
    MenuItem {
        objectName: "contextMenuCollapseAll"
        text: CorvaneLinguist.collapseAll
        onTriggered: menu.view.expandAll(false)
    }
}
