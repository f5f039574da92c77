import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQml.Models 2.15
import CorvaneMediaFramework 1.0
import Corvane.Define 1.0
import Corvane.DeviceListModel 1.0
import "qrc:/CorvaneViewingGrid"

// The layout tree below the resource tree: the layouts and sequences of the
// logged-in user. The tree and its rules live in the window's resource view
// model (layoutTreeModel, layoutTreeProxyModel); this file turns mouse and
// keys into their calls and raises the signals the monitoring view routes
// to the tab bar, the shown tab's grid and the rename dialog.
FocusScope {
    id: panel
    objectName: "layoutView"

    property var treeModel: typeof resourceViewModel !== "undefined" && resourceViewModel
                            ? resourceViewModel.layoutTreeModel : null
    property var treeProxyModel: typeof resourceViewModel !== "undefined" && resourceViewModel
                                 ? resourceViewModel.layoutTreeProxyModel : null
    readonly property string loginId: typeof userGroupModel !== "undefined" && userGroupModel ? userGroupModel.userId : ""

    property var selectedUuids: []
    property var selectedRows: []
    // The drag source and the list handed on when items are opened.
    readonly property alias dragSource: dragItemListModel
    property bool treeDragStarted: false
    property var anchorRow: null
    property string anchorUuid: ""
    onAnchorRowChanged: if (anchorRow && anchorRow.info) anchorUuid = anchorRow.info.uuid
    property bool allExpanded: false
    property alias horizontalScrollBarPolicy: hbar.policy
    // The window's actions (WindowActions), for the menus.
    property var actions: null

    signal addNewVideoChannel(string deviceId, string channelId)
    signal addNewWebpage(string webpageId)
    signal addNewLocalFile(string localFileUrl)
    signal addNewItems(var dragItemListModel)
    signal selectLayout(int type, string name, string uuid, var layoutViewModel)
    signal selectSequence(int type, string name, string uuid)
    signal openRenameDialog(int itemType, string uuid, string name)
    signal exportVideoRequested(double from, double to, var channelList)
    signal expandAllRequested(bool value)
    signal expandTopLevelRequested()

    property var expandedUuids: ({})
    function rememberExpanded(uuid, value) {
        if (value)
            expandedUuids[uuid] = true
        else
            delete expandedUuids[uuid]
    }
    function wasExpanded(uuid) { return expandedUuids[uuid] === true }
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

    // --- the monitoring view's calls, forwarded to the model -----------------
    function addLayoutItems(layoutId, items) { if (treeModel) treeModel.addLayoutItems(layoutId, items) }
    function removeLayoutItems(layoutId, itemIds) { if (treeModel) treeModel.removeLayoutItems(layoutId, itemIds) }
    function updateLayoutItems(layoutId, items) { if (treeModel) treeModel.updateLayoutItems(layoutId, items) }
    function updateLayoutProperty(layoutId, layoutModel) { if (treeModel) treeModel.updateLayoutProperty(layoutId, layoutModel) }
    function tabClosedWithoutSave(closedLayouts) { if (treeModel) treeModel.tabClosedWithoutSave(closedLayouts) }
    function applyChangeName(resourceType, uuid, name) { if (treeModel) treeModel.changeDisplayName(uuid, resourceType, name) }
    function makeNewLayout() { if (treeModel) treeModel.makeNewLayout() }
    // "Save Layout As..": the current name followed by "#" is proposed.
    function openSaveAsDialog(layoutViewModel) {
        if (!layoutViewModel)
            return
        saveAsDialog.target = layoutViewModel
        saveAsDialog.openWith(qsTranslate("CorvaneLinguist", "Save Layout As.."), layoutViewModel.name + "#", "saveAs")
    }

    // Layout and sequence nodes give their uuid, item nodes their item id,
    // anything else an empty key (nothing is deleted for it).
    function deleteKeyOf(info) {
        var type = info.itemType
        if (type === ItemType.Layout || type === ItemType.Sequence)
            return info.uuid
        if (type === ItemType.Camera || type === ItemType.WebPage || type === ItemType.LocalFile)
            return info.itemId
        return ""
    }
    function deleteItems(remove) {
        if (!treeModel || selectedRows.length === 0)
            return
        var keys = []
        for (var i = 0; i < selectedRows.length; ++i)
            keys.push(selectedRows[i].info ? deleteKeyOf(selectedRows[i].info) : "")
        treeModel.deleteItems(keys.join(":"))
    }

    function selectedOfType(type) {
        var out = []
        for (var i = 0; i < selectedRows.length; ++i)
            if (selectedRows[i].info && selectedRows[i].info.itemType === type)
                out.push(selectedRows[i].info)
        return out
    }
    function getSelectedCameras() { return selectedOfType(ItemType.Camera).map(function (info) { return info.uuid }) }
    function selectionHasType(types) {
        for (var i = 0; i < selectedRows.length; ++i)
            if (selectedRows[i].info && types.indexOf(selectedRows[i].info.itemType) >= 0)
                return true
        return false
    }

    function dragAvailable(type) {
        return type === ItemType.Camera || type === ItemType.Channel || type === ItemType.Layout
                || type === ItemType.WebPage || type === ItemType.LocalFile || type === ItemType.Sequence
    }

    function openLayout(layoutId) {
        var infos = selectedOfType(ItemType.Layout)
        for (var i = 0; i < infos.length; ++i)
            if (infos[i].uuid === layoutId) {
                selectLayout(ItemType.Layout, infos[i].displayName, infos[i].uuid, infos[i].layoutViewModel)
                return
            }
    }
    function openSequence(sequenceId) {
        var infos = selectedOfType(ItemType.Sequence)
        for (var i = 0; i < infos.length; ++i)
            if (infos[i].uuid === sequenceId) {
                selectSequence(ItemType.Sequence, infos[i].displayName, infos[i].uuid)
                return
            }
    }

    // "Open in new tab": a selected layout opens itself; otherwise the
    // cameras, web pages, files and sequences go to the shown tab.
    function openLayoutItems() {
        dragItemListModel.removeAll()
        var layoutOpened = false
        for (var i = 0; i < selectedRows.length; ++i) {
            var info = selectedRows[i].info
            if (!info)
                continue
            var type = info.itemType
            if (type === ItemType.Layout) {
                selectLayout(type, info.displayName, info.uuid, info.layoutViewModel)
                layoutOpened = true
            } else if (type === ItemType.Camera || type === ItemType.WebPage || type === ItemType.LocalFile
                       || type === ItemType.Sequence) {
                dragItemListModel.append(info.uuid, type)
            }
        }
        if (!layoutOpened)
            addNewItems(dragItemListModel)
    }
    // The selected cameras, web pages and files, in the list a new window
    // takes (layouts open in a new window as layouts).
    function refillOpenItems() {
        dragItemListModel.removeAll()
        for (var i = 0; i < selectedRows.length; ++i) {
            var info = selectedRows[i].info
            if (info && (info.itemType === ItemType.Camera || info.itemType === ItemType.WebPage
                         || info.itemType === ItemType.LocalFile))
                dragItemListModel.append(info.uuid, info.itemType)
        }
        return dragItemListModel.count > 0
    }

    // --- what the menus' entries call (TreeMenus) ------------------------------
    // One item of a layout on the shown grid.
    function openItem(uuid, itemType) {
        if (itemType === ItemType.Camera) {
            var parts = uuid.split("_")
            addNewVideoChannel(parts[0], parts.slice(1).join("_"))
        } else if (itemType === ItemType.WebPage) {
            addNewWebpage(uuid)
        } else if (itemType === ItemType.LocalFile) {
            addNewLocalFile(uuid)
        }
    }
    function openSelection() { openLayoutItems() }
    function renameItem(itemType, uuid, name) { openRenameDialog(itemType, uuid, name) }
    // One channel string per selected camera, for the last hour.
    function exportVideoWithSelection() {
        var now = Date.now()
        var channels = getSelectedCameras().map(function (uuid) { return uuid + "_-1" })
        exportVideoRequested(now - 3600000, now, channels)
    }
    // The devices' connections on or off (a list from the menu's model).
    function connectDevices(deviceIds, on) {
        var devices = []
        for (var i = 0; i < deviceIds.length; ++i)
            devices.push(deviceIds[i])
        deviceSwitch.connectionChange(devices, on)
    }
    function openLayoutNode(info) {
        var layout = info ? info.layoutViewModel : null
        if (layout)
            selectLayout(ItemType.Layout, layout.name, layout.layoutId, layout)
    }
    function saveLayoutNode(info) { if (info) info.saveLayout() }
    function toggleLayoutLock(info) {
        var layout = info ? info.layoutViewModel : null
        if (!layout)
            return
        layout.locked = !layout.locked
        info.saveLayout()
    }
    function openSequenceNode(uuid, name) { selectSequence(ItemType.Sequence, name, uuid) }

    // The layout tree shows no hover picture (the resource tree does).
    function hoverRow(row, area, x, y) {}
    function expandRoot() { expandTopLevelRequested() }
    function expandAll() { allExpanded = true; expandAllRequested(true) }
    function collapseAll() { allExpanded = false; expandAllRequested(false) }

    // --- selection and mouse -------------------------------------------------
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
        if (mouse.button === Qt.RightButton && already) {
            openMenuFor(row)
            return
        }
        if (mouse.modifiers & Qt.ShiftModifier) {
            selectRange(row)
        } else if (already && !(mouse.modifiers & Qt.ControlModifier)) {
            // Applied on release, so that a drag of several rows keeps them.
        } else {
            select(row, !(mouse.modifiers & Qt.ControlModifier))
            anchorRow = row
        }
        if (mouse.button === Qt.RightButton)
            openMenuFor(row)
    }
    function releaseRow(row, mouse) {
        if (!treeDragStarted && mouse.button === Qt.LeftButton
                && !(mouse.modifiers & (Qt.ControlModifier | Qt.ShiftModifier)) && selectedRows.length > 1)
            select(row, true)
    }
    function doubleClickRow(row) {
        var info = row.info
        var type = info.itemType
        if (type === ItemType.Camera) {
            var parts = info.uuid.split("_")
            addNewVideoChannel(parts[0], parts[1])
        } else if (type === ItemType.Layout) {
            selectLayout(type, info.displayName, info.uuid, info.layoutViewModel)
        } else if (type === ItemType.Sequence) {
            selectSequence(type, info.displayName, info.uuid)
        } else if (type === ItemType.WebPage) {
            addNewWebpage(info.uuid)
        } else if (type === ItemType.LocalFile) {
            addNewLocalFile(info.uuid)
        } else {
            row.expanded = !row.expanded
        }
    }

    // Each menu opens at the row it was asked for; below the rows, the
    // expand menu.
    function openMenuFor(row) {
        var at = row ? row.mapToItem(panel, 40, 20) : Qt.point(40, 20)
        contextMenu.popupMenu(row, selectedRows.length > 1, at.x, at.y)
    }
    function openMenuBelowRows(x, y) { contextMenu.popupMenu(null, false, x, y) }

    // --- drag out and drop in ------------------------------------------------
    function refillDragItems() {
        dragItemListModel.removeAll()
        var added = 0
        for (var i = 0; i < selectedRows.length; ++i) {
            var info = selectedRows[i].info
            if (info && dragAvailable(info.itemType)) {
                dragItemListModel.append(info.uuid, info.itemType)
                ++added
            }
        }
        return added > 0
    }
    function canDrag() { return refillDragItems() }

    // Only onto the user's own, unlocked layouts.
    function acceptsDrop(row, drag) {
        if (!drag.source || !row.info || row.info.itemType !== ItemType.Layout)
            return false
        var layout = row.info.layoutViewModel
        return layout !== null && layout !== undefined && layout.ownerId === loginId && !layout.locked
    }
    function dropOnRow(row, drop) {
        if (!treeModel || !acceptsDrop(row, drop))
            return
        treeModel.dropSource(row.info.uuid, drop.source)
        row.expanded = true
    }

    Keys.onPressed: {
        if (event.key === Qt.Key_Delete) {
            deleteItems()
            event.accepted = true
        } else if (event.key === Qt.Key_F2) {
            if (selectedRows.length === 1 && selectedRows[0].info) {
                var info = selectedRows[0].info
                if (info.itemType === ItemType.Layout || info.itemType === ItemType.Sequence)
                    openRenameDialog(info.itemType, info.uuid, info.displayName)
            }
            event.accepted = true
        }
    }

    Connections {
        target: panel.treeModel
        ignoreUnknownSignals: true
        function onExpandRoot() { panel.expandRoot() }
        function onLayoutAdded() { panel.expandRoot() }
        function onInvalidate() { if (panel.treeProxyModel) panel.treeProxyModel.invalidate() }
    }

    DragItemListModel { id: dragItemListModel }

    Rectangle {
        anchors.fill: parent
        color: "#262626"
    }

    Flickable {
        id: flick
        objectName: "layoutTreeFlickable"
        anchors.fill: parent
        clip: true
        contentHeight: rows.height
        contentWidth: Math.max(width, rows.implicitWidth)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.horizontal: ScrollBar { id: hbar; policy: ScrollBar.AsNeeded }

        // A right click outside the rows opens the expand menu.
        MouseArea {
            objectName: "layoutTreeBackground"
            width: Math.max(flick.width, rows.width)
            height: Math.max(flick.height, rows.height)
            acceptedButtons: Qt.RightButton
            onPressed: {
                var at = mapToItem(panel, mouse.x, mouse.y)
                panel.openMenuBelowRows(at.x, at.y)
            }
        }

        Column {
            id: rows
            width: Math.max(flick.width, implicitWidth)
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
    }

    // While a drag from either tree runs, the edges scroll the list and
    // refuse the drop.
    DropArea {
        objectName: "layoutTreeScrollUp"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 12
        enabled: panel.treeDragStarted
        onEntered: { flick.contentY = Math.max(0, flick.contentY - 10); drag.accepted = false }
    }
    DropArea {
        objectName: "layoutTreeScrollDown"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 12
        enabled: panel.treeDragStarted
        onEntered: {
            flick.contentY = Math.min(Math.max(0, flick.contentHeight - flick.height), flick.contentY + 10)
            drag.accepted = false
        }
    }

    // Switches devices on and off ("connect", "disconnect").
    property var deviceSwitch: defaultDeviceSwitch
    DeviceListModel { id: defaultDeviceSwitch }
    ResourceContextMenu {
        id: contextMenu
        anchors.fill: parent
        view: panel
        tree: 1
        actions: panel.actions
        rights: typeof userGroupModel !== "undefined" ? userGroupModel : null
        localSettings: typeof localSettingViewModel !== "undefined" ? localSettingViewModel : null
        sequences: typeof sequenceAddViewModel !== "undefined" ? sequenceAddViewModel : null
    }

    LayoutSaveAsMediaDialog {
        id: saveAsDialog
        objectName: "layoutTreeSaveAsDialog"
        parent: Overlay.overlay
        property var target: null
        onNameAccepted: if (target) target.saveAsToCoreService(name)
    }

}
