import QtQuick 2.15

// The play position marker over the timeline graph. Hidden without a
// position, without a player and in live view; kept one pixel inside the
// graph at its edges and hidden beyond them. Dragging its handle moves the
// time with the pointer; releasing after a drag asks for a seek there.
Item {
    id: root
    objectName: "seekBarView"

    property real playPosition: 0
    property bool hasPlayer: false
    property bool isLive: false
    property real visibleStartTime: 0
    property real visibleTimeRange: 1

    // The marker's time: the play position, unless the handle is dragged.
    property real currentTime: handleArea.dragging ? handleArea.dragTime : playPosition

    signal seekRequested(real time)
    signal contextMenuRequested(real x, real y)
    // While the handle is dragged past an edge: the owner scrolls the
    // window towards x (every 10 ms).
    signal edgeScrollRequested(real x)
    // The owner moved the window under a dragged handle: the dragged time
    // follows the pointer's new place.
    function windowMoved() {
        if (handleArea.dragging)
            handleArea.dragTime = visibleStartTime
                    + Math.max(0, Math.min(width, handleArea.lastX)) / width * visibleTimeRange
    }

    Timer {
        id: edgeTimer
        interval: 10
        repeat: true
        running: handleArea.dragging && (handleArea.lastX < 0 || handleArea.lastX > root.width)
        onTriggered: root.edgeScrollRequested(handleArea.lastX)
    }

    function positionOf(time) {
        return visibleTimeRange > 0 ? (time - visibleStartTime) / visibleTimeRange * width : -1
    }
    readonly property real rawX: positionOf(currentTime)
    readonly property bool inGraph: rawX >= 0 && rawX <= width
    readonly property real markerX: Math.max(1, Math.min(width - 1, rawX))

    Rectangle {
        id: marker
        objectName: "seekBarMarker"
        visible: root.currentTime > 0 && root.hasPlayer && !root.isLive && (root.inGraph || handleArea.dragging)
        x: root.markerX - width / 2
        width: 2
        height: root.height
        color: "#ffffff"

        Rectangle {
            objectName: "seekBarHandle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: -4
            width: 9
            height: 9
            radius: 4.5
            color: handleArea.pressed ? "#00D1FF" : "#ffffff"

            MouseArea {
                id: handleArea
                anchors.fill: parent
                anchors.margins: -3
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                property bool dragging: false
                property real pressX: 0
                property real dragTime: 0
                property real lastX: 0
                onPressed: {
                    pressX = mapToItem(root, mouse.x, mouse.y).x
                    dragTime = root.playPosition
                }
                onPositionChanged: {
                    if (!pressed)
                        return
                    var x = mapToItem(root, mouse.x, mouse.y).x
                    if (!dragging && Math.abs(x - pressX) < 1)
                        return
                    dragging = true
                    lastX = x
                    var clamped = Math.max(0, Math.min(root.width, x))
                    dragTime = root.visibleStartTime + clamped / root.width * root.visibleTimeRange
                }
                onReleased: {
                    if (dragging) {
                        dragging = false
                        root.seekRequested(dragTime)
                    } else if (mouse.button === Qt.RightButton) {
                        var p = mapToItem(root, mouse.x, mouse.y)
                        root.contextMenuRequested(p.x, p.y)
                    }
                }
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "seekBarLabel"
        visible: marker.visible && (handleArea.containsMouse || handleArea.pressed)
        y: -22
        x: Math.max(0, Math.min(root.width - width, root.markerX - width / 2))
        color: "#ffffff"
        font.pixelSize: 11
        text: root.currentTime > 0 ? new Date(root.currentTime).toLocaleDateString(Qt.locale(), Locale.ShortFormat)
                                     + " " + Qt.formatDateTime(new Date(root.currentTime), "hh:mm:ss") : ""
    }
}
