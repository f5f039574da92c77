import QtQuick 2.15
import QtQuick.Layouts 1.15

// One tile of the health overview: its title and, when it follows a count,
// "Good" for 0 or "Error" with the count.
Rectangle {
    id: tile
    property string title
    property bool bound: true
    property int count: 0

    implicitWidth: 150
    implicitHeight: 84
    radius: 4
    color: "#26292f"
    border.color: bound && count > 0 ? "#d13022" : "#3a3e46"

    Column {
        anchors.centerIn: parent
        spacing: 6
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.title
            color: "#c4c4c4"
            font.pixelSize: 13
        }
        Text {
            textFormat: Text.PlainText
            objectName: tile.objectName + "State"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: tile.bound
            text: tile.count === 0 ? qsTranslate("CorvaneLinguist", "Good") : qsTranslate("CorvaneLinguist", "Error")
            color: tile.count === 0 ? "#8dc63f" : "#d13022"
            font.pixelSize: 16
            font.bold: true
        }
        Text {
            textFormat: Text.PlainText
            objectName: tile.objectName + "Count"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: tile.bound && tile.count > 0
            text: tile.count
            color: "#ffffff"
            font.pixelSize: 14
        }
    }
}
