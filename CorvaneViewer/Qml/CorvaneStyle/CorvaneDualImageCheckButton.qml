import QtQuick 2.15
import QtQuick.Controls 2.15

// A 32 x 28 check button of the attribute filters: a 28 px picture (an
// image, a colour swatch or a short mark), a 16 px check mark while
// checked, and its full text as a tooltip after 500 ms of hovering.
// `checked` is only ever bound by the owner: a click emits clicked() and the
// owner's model decides.
Item {
    id: button

    property bool checked: false
    property url source: ""
    property color swatch: "transparent"
    property string mark: ""
    property string toolTipText: ""
    readonly property bool hovered: area.containsMouse

    signal clicked()

    width: 32
    height: 28

    Rectangle {
        objectName: "checkButtonFace"
        anchors.centerIn: parent
        width: 28
        height: 28
        radius: 3
        color: button.hovered ? "#3a3f47" : "#2b2f36"
        border.width: 1
        border.color: button.checked ? "#f5a623" : (button.hovered ? "#8a9099" : "#4a505a")
        Image {
            anchors.centerIn: parent
            width: 20
            height: 20
            source: button.source
            visible: button.source != ""
            sourceSize: Qt.size(20, 20)
        }
        Rectangle {
            anchors.centerIn: parent
            width: 18
            height: 18
            radius: 2
            color: button.swatch
            border.color: "#8a9099"
            visible: button.swatch.a > 0
        }
        Text {
            anchors.centerIn: parent
            text: button.mark
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 10
            visible: button.mark !== "" && button.source == "" && button.swatch.a === 0
        }
    }
    // The check mark, 16 px, over the picture's top right corner.
    Rectangle {
        objectName: "checkButtonMark"
        visible: button.checked
        width: 16
        height: 16
        radius: 8
        x: parent.width - width
        y: -2
        color: "#f5a623"
        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "\u2713"; color: "black"; font.pixelSize: 11; font.bold: true }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
    CorvanePlainToolTip {
        visible: button.hovered && button.toolTipText !== ""
        delay: 500
        text: button.toolTipText
    }
}
