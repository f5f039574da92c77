import QtQuick 2.15

// The thin bar under the graph that marks the selected range and, while a
// range handle is hovered or dragged, shows that edge's time (currentTime,
// 0 = none) at its position, kept inside the bar.
Item {
    id: root
    objectName: "rangeBarView"
    height: 3

    property real selectionStartTime: 0
    property real selectionEndTime: 0
    property real visibleStartTime: 0
    property real visibleTimeRange: 1
    property real currentTime: 0

    function positionOf(time) {
        return visibleTimeRange > 0 ? (time - visibleStartTime) / visibleTimeRange * width : 0
    }
    readonly property real startX: positionOf(selectionStartTime)
    readonly property real endX: selectionEndTime > 0 ? positionOf(selectionEndTime) : startX + 2

    Rectangle {
        objectName: "rangeBarRect"
        visible: root.selectionStartTime > 0 && width > 0
        x: Math.max(0, Math.min(root.width, root.startX))
        width: Math.max(0, Math.min(root.width, root.endX) - x)
        height: root.height
        color: "#00D1FF"
    }

    Rectangle {
        objectName: "rangeBarLabel"
        visible: root.currentTime > 0
        y: -height - 2
        x: Math.max(0, Math.min(root.width - width, root.positionOf(root.currentTime) - width / 2))
        width: label.implicitWidth + 8
        height: label.implicitHeight + 4
        color: "#00D1FF"
        radius: 2
        Text {
            textFormat: Text.PlainText
            id: label
            objectName: "rangeBarLabelText"
            anchors.centerIn: parent
            color: "#000000"
            font.pixelSize: 11
            text: root.currentTime > 0 ? Qt.formatDateTime(new Date(root.currentTime), "yyyy-MM-dd hh:mm:ss") : ""
        }
    }
}
