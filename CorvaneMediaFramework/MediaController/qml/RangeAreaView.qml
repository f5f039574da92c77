import QtQuick 2.15

// The timeline's selected range over the graph, clipped to it, with a
// handle 4 px outside each edge while that edge lies in the window (plus a
// pixel). Only a start (no end) marks an instant, drawn 2 px wide.
Item {
    id: root
    objectName: "rangeAreaView"
    clip: false

    property real selectionStartTime: 0
    property real selectionEndTime: 0
    property real visibleStartTime: 0
    property real visibleTimeRange: 1

    readonly property real pixelMs: width > 0 ? visibleTimeRange / width : 0
    readonly property real startX: positionOf(selectionStartTime)
    readonly property real endX: selectionEndTime > 0 ? positionOf(selectionEndTime) : startX + 2
    readonly property bool hasRange: selectionStartTime > 0

    function positionOf(time) {
        return visibleTimeRange > 0 ? (time - visibleStartTime) / visibleTimeRange * width : 0
    }
    function inWindow(time) {
        return time >= visibleStartTime - pixelMs && time <= visibleStartTime + visibleTimeRange + pixelMs
    }

    Rectangle {
        objectName: "rangeAreaRect"
        visible: root.hasRange && width > 0
        x: Math.max(0, Math.min(root.width, root.startX))
        width: Math.max(0, Math.min(root.width, root.endX) - x)
        height: root.height
        color: "#00D1FF"
        opacity: 0.3
    }

    Rectangle {
        objectName: "rangeLeftHandle"
        visible: root.hasRange && root.inWindow(root.selectionStartTime)
        x: root.startX - 4 - width
        width: 4
        height: root.height
        color: "#00D1FF"
    }

    Rectangle {
        objectName: "rangeRightHandle"
        visible: root.hasRange && root.selectionEndTime > 0 && root.inWindow(root.selectionEndTime)
        x: root.endX + 4
        width: 4
        height: root.height
        color: "#00D1FF"
    }
}
