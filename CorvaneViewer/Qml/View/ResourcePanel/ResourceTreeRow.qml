import QtQuick 2.15
import QtQml.Models 2.15

// One row of the resource tree and, while expanded, its children (rows of
// this same file). `view` is the ResourceView that holds the selection, the
// drag and the models; the row only forwards input to it.
Column {
    id: row

    property var view
    property var proxy
    property var modelIndex
    property var info
    property int depth: 0
    property bool expanded: false
    readonly property bool selected: info !== null && info !== undefined && view.selectedUuids.indexOf(info.uuid) >= 0

    objectName: info ? "resourceRow_" + info.uuid : "resourceRow"
    width: parent ? parent.width : 0

    // The loaded child rows, in order.
    function childRows() {
        var list = []
        for (var i = 0; i < childRepeater.count; ++i) {
            var loader = childRepeater.itemAt(i)
            if (loader && loader.item)
                list.push(loader.item)
        }
        return list
    }

    function setExpandedAll(value) {
        expanded = value
    }
    // A row made again (the proxy re-sorted after a rename, say) opens as
    // the operator left it and takes the old row's place in the selection.
    function attachToView() {
        if (!view)
            return
        if (view.allExpanded || (info && view.wasExpanded(info.uuid)))
            expanded = true
        view.adoptRow(row)
    }
    onViewChanged: attachToView()
    Component.onCompleted: attachToView()
    onExpandedChanged: if (view && info) view.rememberExpanded(info.uuid, expanded)

    Connections {
        target: row.view ? row.view : null
        ignoreUnknownSignals: true
        function onExpandAllRequested(value) { row.setExpandedAll(value) }
        function onExpandTopLevelRequested() { if (row.depth === 0) row.expanded = true }
    }

    Rectangle {
        id: line
        width: row.width
        height: 24
        color: row.selected ? "#2d5a88" : (mouseArea.containsMouse ? "#3a3a3a" : "transparent")
        border.width: dropArea.containsDrag && dropArea.acceptable ? 1 : 0
        border.color: "#8cc6ff"

        Text {
            textFormat: Text.PlainText
            id: arrow
            x: row.depth * 16 + 4
            anchors.verticalCenter: parent.verticalCenter
            text: childRepeater.count > 0 ? (row.expanded ? "\u25BE" : "\u25B8") : ""
            color: "#cfcfcf"
            font.pixelSize: 12
        }
        Text {
            textFormat: Text.PlainText
            objectName: "resourceRowText"
            x: row.depth * 16 + 20
            anchors.verticalCenter: parent.verticalCenter
            // A layout node with unsaved changes (its tab edited it) shows
            // "*" before its name; other nodes have no save status.
            text: row.info ? (row.info.saveStatus === false ? "*" : "") + row.info.displayName : ""
            color: row.info && row.info.itemStatus === 2 ? "#e06060" : "#f0f0f0"
            font.pixelSize: 13
        }

        MouseArea {
            id: mouseArea
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            preventStealing: true // a drag, not a flick of the panel
            // The drop lands where the pointer is let go: the proxy starts
            // under the pointer and follows it without the smoothing that
            // would leave it behind by the move that crossed the threshold.
            drag.target: dragProxy
            drag.smoothed: false
            onPressed: {
                dragProxy.x = mouse.x
                dragProxy.y = mouse.y
                row.view.pressRow(row, mouse)
            }
            onReleased: { row.view.releaseRow(row, mouse); dragProxy.Drag.drop(); dragProxy.x = 0; dragProxy.y = 0 }
            onDoubleClicked: row.view.doubleClickRow(row)
            onEntered: row.view.hoverRow(row, mouseArea, mouseX, mouseY)
            onPositionChanged: if (!pressed) row.view.hoverRow(row, mouseArea, mouse.x, mouse.y)
            onExited: row.view.hoverRow(null)
            onClicked: if (mouse.x < row.depth * 16 + 18) row.expanded = !row.expanded
        }

        // What a drag carries: the view's drag item list, refilled from the
        // selection when the drag starts. Its top left corner is the drag's
        // hot spot, so it sits under the pointer (a drop at the wall's left
        // edge would otherwise fall on the tree beside it).
        Item {
            id: dragProxy
            width: 1
            height: 1
            Drag.active: mouseArea.drag.active && row.view.canDrag()
            Drag.source: row.view ? row.view.dragSource : null
            Drag.keys: ["corvane/resource-items"]
            Drag.dragType: Drag.Internal
            Drag.onActiveChanged: row.view.treeDragStarted = Drag.active
        }

        DropArea {
            id: dropArea
            property bool acceptable: false
            anchors.fill: parent
            keys: ["corvane/resource-items"]
            onEntered: { acceptable = row.view.acceptsDrop(row, drag); drag.accepted = acceptable }
            onDropped: row.view.dropOnRow(row, drop)
        }
    }

    Column {
        width: row.width
        visible: row.expanded
        Repeater {
            id: childRepeater
            model: row.modelIndex !== undefined && row.modelIndex.valid ? childModel : null
        }

        DelegateModel {
            id: childModel
            model: row.proxy
            rootIndex: row.modelIndex
            delegate: Loader {
                width: row.width
                active: row.expanded
                // Everything but the view first: a row that expands as
                // soon as it knows its view must already know its index.
                onLoaded: {
                    item.proxy = row.proxy
                    item.depth = row.depth + 1
                    item.modelIndex = Qt.binding(function() { return childModel.modelIndex(index) })
                    item.info = Qt.binding(function() { return model.display })
                    item.view = row.view
                }
                source: "ResourceTreeRow.qml"
            }
        }
    }
}
