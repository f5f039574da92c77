import QtQuick 2.15

// The timeline's date row (20 px): one cell per day or period of the drawn
// window, laid end to end from the window's start, alternating shades.
Item {
    id: root
    objectName: "dateAreaView"
    height: 20
    clip: true

    property var dateModel: null

    Row {
        Repeater {
            model: root.dateModel
            delegate: Rectangle {
                objectName: "dateCell_" + index
                width: model.width
                height: root.height
                color: model.evenNumberStyle ? "#2b2b2b" : "#242424"
                Text {
                    anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
                    width: parent.width - 8
                    elide: Text.ElideRight
                    color: "#c8c8c8"
                    font.pixelSize: 11
                    textFormat: Text.PlainText
                    text: model.dateText + (model.timeText ? " " + model.timeText : "")
                }
            }
        }
    }
}
