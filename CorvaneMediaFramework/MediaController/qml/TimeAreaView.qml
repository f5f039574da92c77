import QtQuick 2.15

// The timeline's time row (23 px): a tick per ruler step at its time's
// position, its height by depth, with the label of the major ticks.
Item {
    id: root
    objectName: "timeAreaView"
    height: 23
    clip: true

    property var timeModel: null
    property real visibleStartTime: 0
    property real visibleTimeRange: 1

    Repeater {
        model: root.timeModel
        delegate: Item {
            x: root.visibleTimeRange > 0 ? (model.time - root.visibleStartTime) / root.visibleTimeRange * root.width : 0
            width: model.rectWidth
            height: root.height
            Rectangle {
                width: 1
                height: model.lineHeight
                color: "#7a7a7a"
            }
            Text {
                visible: model.timeText.length > 0
                x: -width / 2
                y: root.height - height
                color: "#b0b0b0"
                font.pixelSize: 10
                textFormat: Text.PlainText
                text: model.timeText
            }
        }
    }
}
