import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQml.Models 2.15

// The picker tree of the setup and search screens over a tree model whose
// item role ("display") is the node's item object (uuid, displayName, itemType,
// itemStatus). A click selects (Ctrl+click adds or removes); in the
// single-selection states ("AlarmAlert", "Layout_singleSelection") one
// row at a time. `allDevice` is ticked while nothing is selected, and
// ticking it clears the selection.
Item {
    id: tree
    objectName: "corvaneDeviceSelectionTree"

    property var model
    property alias treeItemSelectionModelVal: selection
    property var selectedDeviceValue: []
    // The uuids of the selected rows, which the rows compare with their own:
    // a row's model index goes stale when the tree is rebuilt under it.
    property var selectedUuids: []
    property bool allDevice: true
    property bool showAllDevice: true
    // The all-items box's label; the event-type picker names its own.
    property string allItemsLabel: qsTranslate("CorvaneLinguist", "All Devices")
    property bool dragEnabled: false
    property bool expandedByDefault: true
    property int rowHeight: 22
    // The role whose value is the node's item object ("display" of the
    // tree models).
    property int itemRole: Qt.UserRole + 1
    readonly property bool singleSelection: state === "AlarmAlert" || state === "Layout_singleSelection"

    signal expandAllRequested()
    signal itemClicked(var item)
    signal itemDoubleClicked(var item)

    states: [State { name: "AlarmAlert" }, State { name: "Layout_singleSelection" }]

    function reset() {
        pendingChannels = []
        selection.clearSelection()
        selection.clearCurrentIndex()
        // An empty selection does not change when cleared, and the box may
        // have been unticked with nothing selected (the event-type picker's
        // "None"): all items again.
        allDevice = true
    }

    // Selects the rows of these channel keys (or other uuids); rows the
    // model does not hold yet are selected once it does.
    property var pendingChannels: []
    function selectChannels(channels) {
        pendingChannels = channels ? channels.slice() : []
        applyPendingChannels()
    }
    function applyPendingChannels() {
        if (!tree.model || pendingChannels.length === 0)
            return
        var found = []
        var walk = function (parent) {
            for (var row = 0; row < tree.model.rowCount(parent); ++row) {
                var index = tree.model.index(row, 0, parent)
                var item = tree.model.data(index, tree.itemRole)
                if (item && pendingChannels.indexOf(item.uuid) >= 0)
                    found.push(index)
                walk(index)
            }
        }
        walk(tree.model.index(-1, -1))
        if (found.length === 0)
            return
        pendingChannels = []
        selection.clearSelection()
        for (var i = 0; i < found.length; ++i)
            selection.select(found[i], tree.singleSelection && i > 0 ? ItemSelectionModel.NoUpdate : ItemSelectionModel.Select)
        selection.setCurrentIndex(found[0], ItemSelectionModel.NoUpdate)
    }

    function expandAll() { expandAllRequested() }

    function updateSelected() {
        var values = []
        var uuids = []
        var indexes = selection.selectedIndexes
        for (var i = 0; i < indexes.length; ++i) {
            var value = tree.model.data(indexes[i], tree.itemRole)
            values.push(value)
            if (value)
                uuids.push(value.uuid)
        }
        selectedUuids = uuids
        // Before the value: a handler of its change (the rule editor's
        // picker storing its pick) reads both, and must not see the first
        // pick as "all devices".
        allDevice = values.length === 0
        selectedDeviceValue = values
    }

    function clicked(index, modifiers) {
        if (tree.singleSelection || !(modifiers & Qt.ControlModifier))
            selection.select(index, ItemSelectionModel.ClearAndSelect)
        else
            selection.select(index, ItemSelectionModel.Toggle)
        selection.setCurrentIndex(index, ItemSelectionModel.NoUpdate)
        tree.itemClicked(tree.model.data(index, tree.itemRole))
    }

    ItemSelectionModel {
        id: selection
        model: tree.model
        onSelectionChanged: tree.updateSelected()
    }
    // A reset leaves every node's model index stale, and each node's
    // delegate model, still bound to the tree model, falls back to the
    // model's root (Qt drops its root index): each node would grow a copy of
    // the whole tree, and every later reset square the count. So before a
    // reset every node lets go of the model for good, and the root's
    // delegate model builds the tree once afresh.
    signal nodesOutdated()
    Connections {
        target: tree.model
        ignoreUnknownSignals: true
        function onModelAboutToBeReset() { tree.nodesOutdated() }
        function onModelReset() { tree.updateSelected(); tree.applyPendingChannels() }
        function onRowsInserted() { tree.applyPendingChannels() }
    }

    CheckBox {
        id: allBox
        objectName: "allDeviceBox"
        visible: tree.showAllDevice && !tree.singleSelection
        height: visible ? implicitHeight : 0
        text: tree.allItemsLabel
        // The label is drawn on the panel's dark background, as the rows are.
        palette.windowText: "white"
        contentItem: Text {
            text: allBox.text
            textFormat: Text.PlainText
            color: allBox.palette.windowText
            leftPadding: allBox.indicator.width + allBox.spacing
            verticalAlignment: Text.AlignVCenter
        }
        checked: tree.allDevice
        onClicked: {
            if (checked)
                tree.reset()
            checked = Qt.binding(function () { return tree.allDevice })
        }
    }

    Component {
        id: nodeComponent
        Column {
            id: node
            property var nodeIndex: null
            property int depth: 0
            property bool expanded: tree.expandedByDefault
            // Set before the model resets; never cleared (the node is dropped).
            property bool outdated: false
            readonly property var item: tree.model && nodeIndex !== null && !outdated
                                        ? tree.model.data(nodeIndex, tree.itemRole) : null
            width: parent ? parent.width : 0
            Connections {
                target: tree
                function onExpandAllRequested() { node.expanded = true }
                function onNodesOutdated() { node.outdated = true }
            }

            Rectangle {
                id: rowRect
                width: node.width
                height: tree.rowHeight
                color: node.item && tree.selectedUuids.indexOf(node.item.uuid) >= 0 ? "#35507a" : "transparent"
                Row {
                    x: node.depth * 16
                    spacing: 4
                    anchors.verticalCenter: parent.verticalCenter
                    Label {
                        textFormat: Text.PlainText
                        text: childRepeater.count > 0 ? (node.expanded ? "\u25be" : "\u25b8") : " "
                        color: "#a9b0ba"
                        width: 12
                        MouseArea { anchors.fill: parent; onClicked: node.expanded = !node.expanded }
                    }
                    Label {
                        objectName: node.item ? "treeRow_" + node.item.uuid : ""
                        text: node.item ? node.item.displayName : ""
                        // Device and channel names are the devices' texts, never markup.
                        textFormat: Text.PlainText
                        color: "white"
                    }
                }
                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    anchors.leftMargin: node.depth * 16 + 16
                    drag.target: tree.dragEnabled ? dragProxy : null
                    onClicked: tree.clicked(node.nodeIndex, mouse.modifiers)
                    onDoubleClicked: {
                        node.expanded = !node.expanded
                        tree.itemDoubleClicked(tree.model.data(node.nodeIndex, tree.itemRole))
                    }
                }
                Item {
                    id: dragProxy
                    Drag.active: tree.dragEnabled && rowMouse.drag.active
                    Drag.keys: ["corvaneTreeItem"]
                    Drag.mimeData: ({ "text/plain": node.item ? node.item.uuid : "" })
                    Drag.dragType: Drag.Automatic
                }
            }
            Column {
                visible: node.expanded
                width: node.width
                Repeater {
                    id: childRepeater
                    // Only once the node knows its index: a null root is the
                    // model's root, whose rows would nest without end.
                    model: node.nodeIndex !== null && !node.outdated ? childModel : 0
                }
            }
            DelegateModel {
                id: childModel
                model: node.outdated ? null : tree.model
                rootIndex: node.nodeIndex !== null ? node.nodeIndex : undefined
                delegate: Loader {
                    width: node.width
                    sourceComponent: nodeComponent
                    onLoaded: {
                        item.depth = node.depth + 1
                        item.nodeIndex = childModel.modelIndex(index)
                    }
                }
            }
        }
    }

    Flickable {
        anchors { top: allBox.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        contentHeight: rootColumn.height
        clip: true
        Column {
            id: rootColumn
            width: parent.width
            Repeater {
                model: DelegateModel {
                    id: roots
                    model: tree.model
                    delegate: Loader {
                        width: rootColumn.width
                        sourceComponent: nodeComponent
                        onLoaded: item.nodeIndex = roots.modelIndex(index)
                    }
                }
            }
        }
    }
}
