import QtQuick 2.15
import QtQuick.Controls 2.15

// One tile of the setup home view: a title, a subtitle and links to pages.
Rectangle {
    id: tile
    property string title: ""
    property string subtitle: ""
    // [{ text, page }]
    property var links: []
    signal linkClicked(int page)

    width: 220
    height: 190
    radius: 4
    color: "#2a2d33"

    Column {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 6
        Text { textFormat: Text.PlainText; text: tile.title; color: "white"; font.pixelSize: 18; font.bold: true }
        Text { textFormat: Text.PlainText; text: tile.subtitle; color: "#9aa0a8"; font.pixelSize: 12 }
        Repeater {
            model: tile.links
            delegate: Text {
                textFormat: Text.PlainText
                objectName: "homeLink_" + modelData.page
                text: modelData.text
                color: linkArea.containsMouse ? "#5fa8ff" : "#d0d4da"
                font.pixelSize: 13
                MouseArea {
                    id: linkArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: tile.linkClicked(modelData.page)
                }
            }
        }
    }
}
