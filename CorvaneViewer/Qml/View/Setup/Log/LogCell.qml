import QtQuick 2.15

// A cell of the log tables: the ready text as plain text (device and user
// texts are never read as markup), the row highlighted while hovered.
Rectangle {
    id: cell
    property var tableModel
    property bool leftAligned: false
    // False where the cell shows a control instead of its text.
    property bool textShown: true
    implicitHeight: 30
    color: model.hoveredRole ? "#34507a" : (row % 2 ? "#24272d" : "#202328")
    Text {
        objectName: "logCell_" + row + "_" + column
        visible: cell.textShown
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        text: model.displayRole !== undefined ? model.displayRole : ""
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 12
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: cell.leftAligned ? Text.AlignLeft : Text.AlignHCenter
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onContainsMouseChanged: if (cell.tableModel) cell.tableModel.setHoveredRow(row, containsMouse)
    }
}
