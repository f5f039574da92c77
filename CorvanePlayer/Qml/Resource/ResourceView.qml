import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQml.Models 2.15
import CorvaneMediaFramework 1.0
import CorvanePlayer 1.0

// The resource panel: a search box over the tree of the media folder's
// files ("Local Files" and one row per file). The rules (what is listed,
// what matches, what a check does) live in the models; this file turns
// input into their calls.
FocusScope {
    id: panel

    readonly property var treeModel: resourceViewModel.treeModel
    readonly property var proxy: resourceViewModel.treeProxyModel
    readonly property int itemRole: 257
    readonly property int typeLocalFileRoot: 16
    readonly property int typeLocalFile: 18

    property var rootInfo: null
    property bool rootExpanded: true
    property var selectedUuids: []
    property string anchorUuid: ""
    readonly property alias dragSource: dragItemListModel
    readonly property alias fileList: fileList
    // Set once the first picture shows: the context menu is built then (or
    // at the first right click, if that comes sooner).
    property bool startupDone: false

    signal openDragItems(var dragItemListModel)
    signal openLocalFile(string fileUrl)
    signal verifyFinished(string fileUuid, int verifyResult)

    function refreshRoot() {
        var index = proxy.index(0, 0)
        rootInfo = proxy.rowCount() > 0 ? proxy.data(index, itemRole) : null
        fileModel.rootIndex = index
    }

    // The file rows as shown, top to bottom.
    function shownFileUuids() {
        var list = []
        for (var i = 0; i < fileModel.count; ++i) {
            var info = proxy.data(fileModel.modelIndex(i), itemRole)
            if (info)
                list.push(info.uuid)
        }
        return list
    }

    function isSelected(uuid) { return selectedUuids.indexOf(uuid) >= 0 }

    function pressRow(row, mouse) {
        panel.forceActiveFocus()
        var uuid = row.info.uuid
        if (mouse.modifiers & Qt.ShiftModifier && anchorUuid.length > 0) {
            var shown = shownFileUuids()
            var from = shown.indexOf(anchorUuid)
            var to = shown.indexOf(uuid)
            if (from >= 0 && to >= 0)
                selectedUuids = shown.slice(Math.min(from, to), Math.max(from, to) + 1)
            else
                selectedUuids = [uuid]
        } else if (mouse.modifiers & Qt.ControlModifier) {
            var list = selectedUuids.slice()
            var at = list.indexOf(uuid)
            if (at >= 0)
                list.splice(at, 1)
            else
                list.push(uuid)
            selectedUuids = list
            anchorUuid = uuid
        } else if (!isSelected(uuid) || mouse.button === Qt.RightButton && selectedUuids.length <= 1) {
            selectedUuids = [uuid]
            anchorUuid = uuid
        }
        if (mouse.button === Qt.RightButton) {
            var pos = row.mapToItem(panel, mouse.x, mouse.y)
            contextMenu().popupFor(row.info.itemType === typeLocalFile ? row : null, selectedFileUuids(), pos.x, pos.y, panel)
        }
    }

    function releaseRow(row, mouse) {
        if (mouse.button === Qt.LeftButton && !(mouse.modifiers & (Qt.ControlModifier | Qt.ShiftModifier))
                && selectedUuids.length > 1 && !dragActive) {
            selectedUuids = [row.info.uuid]
            anchorUuid = row.info.uuid
        }
    }

    function doubleClickRow(row) {
        if (row.info.itemType === typeLocalFile)
            openLocalFile(row.info.uuid)
        else
            toggleRow(row)
    }

    function toggleRow(row) {
        if (row.info && row.info.itemType === typeLocalFileRoot)
            rootExpanded = !rootExpanded
    }

    function expandAll(value) { rootExpanded = value }

    function selectedFileUuids() {
        var out = []
        for (var i = 0; i < selectedUuids.length; ++i)
            if (selectedUuids[i].indexOf("file:") === 0)
                out.push(selectedUuids[i])
        return out
    }

    property bool dragActive: false
    function canDrag() {
        dragItemListModel.removeAll()
        var files = selectedFileUuids()
        for (var i = 0; i < files.length; ++i)
            dragItemListModel.append(files[i], typeLocalFile)
        dragActive = files.length > 0
        return dragActive
    }

    function openSelected() {
        if (canDrag())
            openDragItems(dragItemListModel)
        dragActive = false
    }

    // While a drag is near the top or bottom edge of the list, the list
    // scrolls by 10 px.
    function autoScroll(row, mouse) {
        var pos = row.mapToItem(fileList, mouse.x, mouse.y)
        if (pos.y < 12)
            fileList.contentY = Math.max(0, fileList.contentY - 10)
        else if (pos.y > fileList.height - 12)
            fileList.contentY = Math.min(Math.max(0, fileList.contentHeight - fileList.height), fileList.contentY + 10)
    }

    Connections {
        target: panel.proxy
        function onRowsInserted() { panel.refreshRoot() }
        function onRowsRemoved() { panel.refreshRoot() }
        function onModelReset() { panel.refreshRoot() }
        function onLayoutChanged() { panel.refreshRoot() }
        function onFilterTextChanged() { panel.expandAll(panel.proxy.filterText.length > 0) }
    }
    Connections {
        target: panel.treeModel
        function onExpandRoot() { panel.rootExpanded = true }
        function onVerifyFinished(fileUuid, verifyResult) { panel.verifyFinished(fileUuid, verifyResult) }
    }
    Component.onCompleted: refreshRoot()

    DragItemListModel { id: dragItemListModel }

    TextField {
        id: searchField
        objectName: "resourceSearchField"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 4 }
        height: 30
        placeholderText: CorvaneLinguist.search
        selectByMouse: true
        onTextChanged: panel.proxy.setFilterText(text)
    }

    ResourceItem {
        id: rootRow
        objectName: "resourceRootRow"
        anchors { left: parent.left; right: parent.right; top: searchField.bottom; topMargin: 4 }
        visible: panel.rootInfo !== null
        height: visible ? 24 : 0
        info: panel.rootInfo
        view: panel
        expandable: true
        expanded: panel.rootExpanded
        selected: panel.rootInfo !== null && panel.isSelected(panel.rootInfo.uuid)
        // "Local Files" is shown under the panel's name for it.
        displayText: CorvaneLinguist.mediaFiles
    }

    ListView {
        id: fileList
        objectName: "resourceFileList"
        anchors { left: parent.left; right: parent.right; top: rootRow.bottom; bottom: parent.bottom }
        visible: panel.rootExpanded && panel.rootInfo !== null
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        model: DelegateModel {
            id: fileModel
            model: panel.proxy
            delegate: ResourceItem {
                objectName: "fileRow_" + fileName
                width: fileList.width
                info: model.display
                view: panel
                depth: 1
                rowIndex: index
                selected: info !== null && panel.isSelected(info.uuid)
            }
        }
    }

    // Right click on empty space (below the rows): expand and collapse only.
    MouseArea {
        anchors { left: parent.left; right: parent.right; top: searchField.bottom; bottom: parent.bottom }
        acceptedButtons: Qt.RightButton
        z: -1
        onClicked: panel.contextMenu().popupFor(null, [], mouse.x, mouse.y + y, panel)
    }

    function contextMenu() {
        contextMenuLoader.asynchronous = false
        contextMenuLoader.active = true
        return contextMenuLoader.item.menu
    }

    Loader {
        id: contextMenuLoader
        active: panel.startupDone
        asynchronous: true
        // A plain item holding the menu, which takes it as its parent.
        sourceComponent: Item {
            readonly property alias menu: contextMenu
            ContextMenuView {
                id: contextMenu
                objectName: "resourceContextMenu"
                view: panel
            }
        }
    }
}
