import QtQuick 2.15

// The timeline's scroll bar between its two scroll buttons: the thumb shows
// the visible window within the whole timeline and drags it. The owner
// passes the media controller's times and writes the dragged window back.
Item {
    id: root
    objectName: "scrollAreaView"
    height: 12

    property real timelineStartTime: 0
    property real timelineEndTime: 0
    property real visibleStartTime: 0
    property real visibleTimeRange: 0
    property int animationDuration: 300
    property bool animate: true

    readonly property int minimumThumbWidth: 20
    readonly property real timelineRange: Math.max(0, timelineEndTime - timelineStartTime)
    readonly property real thumbWidth: timelineRange > 0
                                       ? Math.min(width, Math.max(minimumThumbWidth, visibleTimeRange / timelineRange * width))
                                       : width
    readonly property real thumbX: timelineRange > 0
                                   ? Math.max(0, Math.min(width - thumbWidth, (visibleStartTime - timelineStartTime) / timelineRange * width))
                                   : 0

    // While dragging: the window's new start (the owner sets the visible
    // start and end and redraws without animation).
    signal scrolled(real startTime)
    // The drag ended: the media controller's timelineVisibleTimeChanged.
    signal scrollFinished()

    function timeAt(x) {
        return timelineStartTime + x / width * timelineRange
    }

    Rectangle {
        anchors.fill: parent
        color: "#1e1e1e"
    }

    Rectangle {
        id: thumb
        objectName: "scrollAreaThumb"
        y: 2
        height: parent.height - 4
        radius: 3
        color: dragArea.pressed ? "#8a8a8a" : "#5e5e5e"
        x: root.thumbX
        width: root.thumbWidth
        Behavior on x {
            enabled: root.animate && !dragArea.drag.active
            NumberAnimation { duration: root.animationDuration; easing.type: Easing.OutExpo }
        }
        Behavior on width {
            enabled: root.animate && !dragArea.drag.active
            NumberAnimation { duration: root.animationDuration; easing.type: Easing.OutExpo }
        }

        MouseArea {
            id: dragArea
            anchors.fill: parent
            drag.target: thumb
            drag.axis: Drag.XAxis
            drag.minimumX: 0
            drag.maximumX: root.width - thumb.width
            drag.threshold: 1
            onPositionChanged: if (drag.active) root.scrolled(root.timeAt(thumb.x))
            onReleased: {
                const moved = thumb.x !== root.thumbX
                // The drag wrote x itself: follow the window again.
                thumb.x = Qt.binding(function() { return root.thumbX })
                if (moved)
                    root.scrollFinished()
            }
        }
    }
}
