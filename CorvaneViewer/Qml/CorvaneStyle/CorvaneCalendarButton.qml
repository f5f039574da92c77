import QtQuick 2.15
import QtQuick.Controls 2.15

// The small button beside a "Date & Time" title that opens its calendar.
ToolButton {
    implicitWidth: 26
    implicitHeight: 22
    contentItem: Item {
        Rectangle {
            anchors.centerIn: parent
            width: 14
            height: 13
            radius: 1
            color: "transparent"
            border.color: "#c8ccd2"
            Rectangle { width: parent.width; height: 3; color: "#c8ccd2" }
        }
    }
}
