import QtQuick 2.15
import QtQuick.Controls 2.15

// One receipt tile: the receipt's text on white, as large as its text
// plus the margins and the zoom; hovering shows where it comes from.
Rectangle {
    id: tile
    property string receipt: ""
    property string posName: ""
    property string deviceName: ""
    property string channels: ""
    property string channelCount: ""
    property string dateTime: ""
    property string shownTime: ""
    property int zoom: 50

    signal doubleClicked()

    width: receiptText.implicitWidth + 30 + zoom
    height: receiptText.implicitHeight + 30 + zoom
    color: "white"
    border.color: hover.containsMouse ? "#3b82f6" : "#d0d4da"

    Text {
        id: receiptText
        objectName: "textItemText"
        x: 15
        y: 15
        text: tile.receipt
        textFormat: Text.PlainText
        color: "black"
        font.pixelSize: 10
    }
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        onDoubleClicked: tile.doubleClicked()
    }
    ToolTip {
        visible: hover.containsMouse
        delay: 500
        contentItem: Text {
            textFormat: Text.PlainText
            color: "white"
            text: tile.posName + "\n" + tile.deviceName + "\n"
                  + ((parseInt(tile.channels.split(",")[0]) + 1) || "") + " " + qsTranslate("CorvaneLinguist", "Channel")
                  + "\n" + tile.shownTime + "\n" + tile.channelCount + " " + qsTranslate("CorvaneLinguist", "channels")
        }
        background: Rectangle { color: "#2b2f36" }
    }
}
