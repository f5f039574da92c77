import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQml.Models 2.15
import QtQuick.Window 2.15
import CorvaneMediaFramework 1.0
import Corvane.ResourceTree 1.0
import Corvane.DeviceListModel 1.0

// The resource panel: a search box over the resource tree. The tree and its
// proxy come from the panel's view model; every rule (what matches, what may
// be dropped where, what a move sends) lives in those models, this file only
// turns input into their calls.
FocusScope {
    id: panel
    objectName: "resourceView"

    property var treeModel: typeof resourceViewModel !== "undefined" ? resourceViewModel.treeModel : null
    property var treeProxyModel: typeof resourceViewModel !== "undefined" ? resourceViewModel.treeProxyModel : null
    property bool isAdmin: typeof userGroupModel !== "undefined" && userGroupModel ? userGroupModel.isAdmin : false
    readonly property bool canPlayback: typeof userGroupModel !== "undefined" && userGroupModel ? userGroupModel.playback === true : false
    readonly property bool canExport: typeof userGroupModel !== "undefined" && userGroupModel ? userGroupModel.exportVideo === true : false
    // The window's actions (WindowActions): the set-up, the searches, new
    // windows and the web-page editor, for the panel's menus.
    property var actions: null
    property var localSettings: typeof localSettingViewModel !== "undefined" ? localSettingViewModel : null
    // The lowest scene y the hover picture may reach (the top of the media
    // controller); the window's bottom when not set.
    property real thumbnailBottomLimit: -1

    // Item types (Corvane.Define ItemType).
    readonly property int typeResourceRoot: 1
    readonly property int typeGroup: 2
    readonly property int typeDevice: 3
    readonly property int typeCamera: 4
    readonly property int typeChannel: 5
    readonly property int typeWebPageRoot: 11
    readonly property int typeWebPage: 12
    readonly property int typeLocalFileRoot: 16
    readonly property int typeLocalFile: 18

    property var selectedUuids: []
    property var selectedRows: []
    // What a drag or an open action carries: the viewing grid reads the
    // same list (drop.source.itemList()).
    readonly property alias dragSource: dragItemListModel
    property var dragItemList: []
    property bool treeDragStarted: false
    property var anchorRow: null
    property string anchorUuid: ""
    onAnchorRowChanged: if (anchorRow && anchorRow.info) anchorUuid = anchorRow.info.uuid
    property double lastDeleteTime: 0
    // Rows made after an expand-all (children of rows it opened) open too.
    property bool allExpanded: false

    signal addNewGroup(string groupId)
    signal addNewVideoChannel(string deviceId, string channelId)
    signal addNewWebpage(string webpageId)
    signal addNewLocalFile(string localFileUrl)
    signal addNewItems(var dragItemListModel)
    signal openRenameDialog(int itemType, string uuid, string name)
    signal autoRegisterRequested()
    signal verifyFinished()
    signal initializeDeviceCredentialRequested()
    signal exportVideoRequested(double from, double to, var channelList)
    signal useAsBackground(string localFileUrl)
    signal expandAllRequested(bool value)
    signal expandTopLevelRequested()

    // The uuids of the rows left open, so that rows made again open alike.
    property var expandedUuids: ({})
    function rememberExpanded(uuid, value) {
        if (value)
            expandedUuids[uuid] = true
        else
            delete expandedUuids[uuid]
    }
    function wasExpanded(uuid) { return expandedUuids[uuid] === true }
    // A selected row made again replaces the destroyed one, so that drags
    // and menus act on rows that exist.
    function adoptRow(row) {
        if (!row.info)
            return
        var at = selectedUuids.indexOf(row.info.uuid)
        if (at >= 0 && selectedRows[at] !== row) {
            var rows = selectedRows.slice()
            rows[at] = row
            selectedRows = rows
        }
        if (anchorUuid === row.info.uuid)
            anchorRow = row
    }

    function dragAvailable(type) {
        return type === typeGroup || type === typeDevice || type === typeCamera || type === typeChannel
                || type === typeWebPage || type === typeLocalFile
    }

    function select(row, only) {
        var uuids = only ? [] : selectedUuids.slice()
        var rows = only ? [] : selectedRows.slice()
        var at = uuids.indexOf(row.info.uuid)
        if (at >= 0 && !only) {
            uuids.splice(at, 1)
            rows.splice(at, 1)
        } else if (at < 0) {
            uuids.push(row.info.uuid)
            rows.push(row)
        }
        selectedUuids = uuids
        selectedRows = rows
    }

    function selectedOfType(type) {
        var out = []
        for (var i = 0; i < selectedRows.length; ++i)
            if (selectedRows[i].info && selectedRows[i].info.itemType === type)
                out.push(selectedRows[i].info.uuid)
        return out
    }

    // The model's slots take the same rows as plain {uuid, itemType} maps.
    function refillDragItems() {
        dragItemListModel.removeAll()
        var items = []
        for (var i = 0; i < selectedRows.length; ++i) {
            var info = selectedRows[i].info
            if (info && dragAvailable(info.itemType)) {
                dragItemListModel.append(info.uuid, info.itemType)
                items.push({ "uuid": info.uuid, "itemType": info.itemType })
            }
        }
        dragItemList = items
        return items.length > 0
    }

    function canDrag() { return refillDragItems() }

    // The rows as shown, top to bottom (collapsed branches left out).
    function orderedRows() {
        var list = []
        function collect(row) {
            if (!row || !row.info)
                return
            list.push(row)
            if (row.expanded) {
                var kids = row.childRows()
                for (var k = 0; k < kids.length; ++k)
                    collect(kids[k])
            }
        }
        for (var i = 0; i < topRepeater.count; ++i)
            collect(topRepeater.itemAt(i))
        return list
    }

    function selectRange(row) {
        var list = orderedRows()
        var from = list.indexOf(anchorRow)
        var to = list.indexOf(row)
        if (from < 0 || to < 0) {
            select(row, true)
            anchorRow = row
            return
        }
        var uuids = []
        var rows = []
        for (var i = Math.min(from, to); i <= Math.max(from, to); ++i) {
            uuids.push(list[i].info.uuid)
            rows.push(list[i])
        }
        selectedUuids = uuids
        selectedRows = rows
    }

    function pressRow(row, mouse) {
        panel.forceActiveFocus()
        var already = selectedUuids.indexOf(row.info.uuid) >= 0
        if (mouse.modifiers & Qt.ShiftModifier) {
            selectRange(row)
        } else if (already && !(mouse.modifiers & Qt.ControlModifier)) {
            // Applied on release, so that a drag of several rows keeps them.
        } else {
            select(row, !(mouse.modifiers & Qt.ControlModifier))
            anchorRow = row
        }
        if (mouse.button === Qt.RightButton) {
            hideThumbnail()
            var at = row.mapToItem(panel, mouse.x + 7, mouse.y + 7)
            contextMenu.popupMenu(row, selectedRows.length > 1, at.x, at.y)
        }
    }

    function releaseRow(row, mouse) {
        if (!treeDragStarted && mouse.button === Qt.LeftButton
                && !(mouse.modifiers & (Qt.ControlModifier | Qt.ShiftModifier)) && selectedRows.length > 1)
            select(row, true)
    }

    function doubleClickRow(row) {
        var info = row.info
        if (info.itemType === typeCamera) {
            var parts = info.uuid.split("_")
            addNewVideoChannel(parts[0], parts[1])
        } else if (info.itemType === typeWebPage) {
            addNewWebpage(info.uuid)
        } else if (info.itemType === typeLocalFile) {
            addNewLocalFile(info.uuid)
        } else {
            row.expanded = !row.expanded
        }
    }

    function acceptsDrop(row, drag) {
        if (!drag.source || drag.source !== dragItemListModel || !isAdmin)
            return false
        var type = row.info.itemType
        if (type === typeResourceRoot)
            return true
        if (type === typeGroup)
            return treeModel.checkAcceptable(row.info.uuid, dragItemList)
        return false
    }

    function dropOnRow(row, drop) {
        if (!acceptsDrop(row, drop))
            return
        treeModel.dropSource(treeProxyModel.mapToSource(row.modelIndex), row.info.uuid, dragItemList)
        row.expanded = true
    }

    function deleteItems(remove) {
        if (!isAdmin)
            return
        treeModel.deleteItems(selectedOfType(typeGroup), selectedOfType(typeCamera), selectedOfType(typeWebPage),
                              selectedOfType(typeLocalFile), remove === true)
    }
    function makeGroup() {
        var current = selectedRows.length > 0 ? treeProxyModel.mapToSource(selectedRows[0].modelIndex)
                                              : treeModel.index(0, 0)
        treeModel.addGroup(current, qsTranslate("CorvaneLinguist", "New group"))
    }
    function openResourceItems() { if (refillDragItems()) addNewItems(dragItemListModel) }
    // One channel string per selected camera, for the last hour.
    function exportVideoWithSelection() {
        var now = Date.now()
        var channels = selectedOfType(typeCamera).map(function (uuid) { return uuid + "_-1" })
        exportVideoRequested(now - 3600000, now, channels)
    }
    function sortByNames() { TreeSortSetting.sortByChannelNumber = false }
    function sortByChannelNumbers() { TreeSortSetting.sortByChannelNumber = true }

    // --- what the menus' entries call (TreeMenus) ------------------------------
    // One row on the shown grid.
    function openItem(uuid, itemType) {
        if (itemType === typeCamera) {
            var parts = uuid.split("_")
            addNewVideoChannel(parts[0], parts.slice(1).join("_"))
        } else if (itemType === typeWebPage) {
            addNewWebpage(uuid)
        } else if (itemType === typeLocalFile) {
            addNewLocalFile(uuid)
        } else if (itemType === typeGroup) {
            addNewGroup(uuid)
        }
    }
    function openSelection() { openResourceItems() }
    // The selected rows that can be opened, in the list a new window takes.
    function refillOpenItems() { return refillDragItems() }
    function renameItem(itemType, uuid, name) { openRenameDialog(itemType, uuid, name) }
    // The devices' connections on or off (a list from the menu's model).
    function connectDevices(deviceIds, on) {
        var devices = []
        for (var i = 0; i < deviceIds.length; ++i)
            devices.push(deviceIds[i])
        deviceSwitch.connectionChange(devices, on)
    }
    function requestAutoRegister() { autoRegisterRequested() }
    function requestInitialPassword() { initializeDeviceCredentialRequested() }
    function openLocalFolder(url) { treeModel.openLocalDirPath(url) }
    function verifyFiles(urls) { treeModel.verifySignature(urls) }
    function useFileAsBackground(url) { useAsBackground(url) }

    // The hover picture: a camera row under the mouse shows its channel's
    // snapshot below the mouse (above it when it would reach past the
    // bottom limit); anything else hides it.
    property string hoveredCamera: ""
    function hoverRow(row, area, x, y) {
        var popup = thumbnailPopup.item
        if (!popup)
            return
        if (!row || !row.info || row.info.itemType !== typeCamera || treeDragStarted || contextMenu.opened) {
            hideThumbnail()
            return
        }
        var host = popup.parent
        var at = area.mapToItem(host, x, y)
        var limit = thumbnailBottomLimit >= 0 ? thumbnailBottomLimit : host.height
        popup.x = Math.max(0, Math.min(at.x + 12, host.width - popup.width))
        popup.y = at.y + 20 + popup.height <= limit ? at.y + 20 : Math.max(0, at.y - 10 - popup.height)
        if (hoveredCamera !== row.info.uuid) {
            hoveredCamera = row.info.uuid
            popup.showFor(row.info.uuid)
        }
    }
    function hideThumbnail() {
        hoveredCamera = ""
        if (thumbnailPopup.item)
            thumbnailPopup.item.hide()
    }
    function newGroupWithSelection() {
        treeModel.newGroupWithChannels(qsTranslate("CorvaneLinguist", "New group"), selectedOfType(typeCamera),
                                       selectedOfType(typeWebPage))
    }
    function verifySignatureWithSelection() { treeModel.verifySignature(selectedOfType(typeLocalFile)) }
    function getSelectedCameras() { return selectedOfType(typeCamera) }
    function moveGroup(groupId) { treeModel.moveGroup(groupId, selectedOfType(typeCamera).concat(selectedOfType(typeWebPage))) }
    function applyChangeName(resourceType, uuid, name) { treeModel.changeDisplayName(uuid, resourceType, name) }
    function openMediaFileDialog() {
        if (mediaFileDialog.item)
            mediaFileDialog.item.open()
        else
            mediaFileDialog.active = true
    }
    function expandRoot() { expandTopLevelRequested() }
    function expandAll() { allExpanded = true; expandAllRequested(true) }
    function collapseAll() { allExpanded = false; expandAllRequested(false) }
    function orderByAscending() { treeProxyModel.doSort(Qt.AscendingOrder) }
    function orderByDescending() { treeProxyModel.doSort(Qt.DescendingOrder) }

    Keys.onPressed: {
        if (!isAdmin)
            return
        if (event.key === Qt.Key_Delete) {
            var now = Date.now()
            if (now - lastDeleteTime >= 200) {
                lastDeleteTime = now
                deleteItems()
            }
            event.accepted = true
        } else if (event.key === Qt.Key_F2 && selectedRows.length === 1) {
            var info = selectedRows[0].info
            if (info.itemType === typeGroup || info.itemType === typeCamera || info.itemType === typeWebPage)
                openRenameDialog(info.itemType, info.uuid, info.displayName)
            event.accepted = true
        }
    }

    Connections {
        target: panel.treeModel
        ignoreUnknownSignals: true
        function onExpandRoot() { panel.expandRoot() }
        function onVerifyFinished() { panel.verifyFinished() }
        function onInvalidate() { if (panel.treeProxyModel) panel.treeProxyModel.invalidate() }
    }
    Connections {
        target: panel.treeProxyModel
        ignoreUnknownSignals: true
        function onFilterTextChanged() {
            if (search.text.length > 0) panel.expandAll()
            else panel.collapseAll()
        }
    }

    DragItemListModel { id: dragItemListModel }
    // Switches devices on and off ("connect", "disconnect").
    property var deviceSwitch: defaultDeviceSwitch
    DeviceListModel { id: defaultDeviceSwitch }

    Rectangle {
        anchors.fill: parent
        color: "#262626"
    }

    TextField {
        id: search
        objectName: "resourceSearchField"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 4 }
        placeholderText: qsTranslate("CorvaneLinguist", "Search")
        onTextChanged: if (panel.treeProxyModel) panel.treeProxyModel.setFilterText(text)
    }

    Flickable {
        id: flick
        objectName: "resourceTreeFlickable"
        anchors { left: parent.left; right: parent.right; top: search.bottom; bottom: parent.bottom; topMargin: 4 }
        clip: true
        contentHeight: rows.height
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: rows
            width: flick.width
            Repeater {
                id: topRepeater
                model: DelegateModel {
                    id: topLevel
                    model: panel.treeProxyModel
                    delegate: ResourceTreeRow {
                        view: panel
                        proxy: panel.treeProxyModel
                        depth: 0
                        modelIndex: topLevel.modelIndex(index)
                        info: model.display
                    }
                }
            }
        }

        // While a drag from the tree runs, the edges scroll it.
        DropArea {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 16
            enabled: panel.treeDragStarted
            onEntered: flick.contentY = Math.max(0, flick.contentY - 10)
        }
        DropArea {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 16
            enabled: panel.treeDragStarted
            onEntered: flick.contentY = Math.min(Math.max(0, flick.contentHeight - flick.height), flick.contentY + 10)
        }
    }

    // The snapshot pop-up of the media controller's module, drawn over the
    // window (not clipped by the panel). A build without that module has no
    // hover picture.
    Loader {
        id: thumbnailPopup
        objectName: "resourceThumbnailPopupLoader"
        source: "qrc:/MediaController/ThumbnailPopupView.qml"
        onLoaded: {
            item.parent = Qt.binding(function() { return panel.Window.window ? panel.Window.window.contentItem : panel })
            item.z = 1000
        }
    }
    onTreeDragStartedChanged: if (treeDragStarted) hideThumbnail()
    onVisibleChanged: if (!visible) hideThumbnail()

    Loader {
        id: mediaFileDialog
        objectName: "resourceMediaFileDialogLoader"
        active: false
        source: "ResourceMediaFileDialog.qml"
        onLoaded: { item.treeModel = Qt.binding(function() { return panel.treeModel }); item.open() }
    }

    ResourceContextMenu {
        id: contextMenu
        anchors.fill: parent
        view: panel
        tree: 0
        actions: panel.actions
        rights: typeof userGroupModel !== "undefined" ? userGroupModel : null
        localSettings: panel.localSettings
        groups: typeof resourceViewModel !== "undefined" && resourceViewModel
                ? resourceViewModel.contextMenuGroupListSortModel : null
        treeModel: panel.treeModel
    }
}
