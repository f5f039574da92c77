import QtQuick 2.15

// A cell of the log tables: the ready text as plain text (device and user
// texts are never read as markup), the row highlighted while hovered.
Rectangle {
    id: cell
    property var tableModel
    property bool leftAligned: false
    // False where the cell shows a control instead of its text.
    property bool textShown: true
    // The whole text on as many lines as it needs (the row grows), instead
    // of one line cut at the cell's end.
    property bool wrapped: false
    implicitHeight: wrapped ? Math.max(30, label.implicitHeight + 10) : 30
    color: model.hoveredRole ? "#34507a" : (row % 2 ? "#24272d" : "#202328")
    Text {
        id: label
        objectName: "logCell_" + row + "_" + column
        visible: cell.textShown
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        text: model.displayRole !== undefined ? model.displayRole : ""
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 12
        elide: cell.wrapped ? Text.ElideNone : Text.ElideRight
        wrapMode: cell.wrapped ? Text.Wrap : Text.NoWrap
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
