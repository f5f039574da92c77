import QtQuick 2.15
import QtQuick.Controls 2.15

// One cell of the Maintenance table: the tick box, the path with its
// file-select or remove button, the status as a progress bar (numbers) or a
// text, and plain text elsewhere.
Rectangle {
    id: cell
    property var configModel
    property bool firmwareView: true
    readonly property int statusColumn: configModel ? configModel.columnCount() - 1 : 11
    readonly property bool isNumber: display !== undefined && /^\s*\d*\s*$/.test(String(display))
    signal fileRequested(int row)

    implicitHeight: 30
    color: highlightRole ? "#2f4f73" : (hoveredRole ? "#2a2d33" : "transparent")
    clip: true

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onEntered: configModel.setHoveredRow(row, true)
        onExited: configModel.setHoveredRow(row, false)
        onPressed: configModel.setHighlightRow(row, mouse.modifiers)
    }
    CheckBox {
        objectName: "rowCheck_" + row
        visible: column === 1
        anchors.centerIn: parent
        checked: column === 1 && display === true
        onClicked: {
            configModel.setCheckState(row, !checked)
            configModel.setHighlightRow(row, 0)
        }
    }
    Label {
        textFormat: Text.PlainText
        visible: column !== 1 && column !== cell.statusColumn
        anchors { left: parent.left; right: pathButton.visible ? pathButton.left : parent.right; verticalCenter: parent.verticalCenter }
        leftPadding: 6
        text: display !== undefined ? String(display) : ""
        color: column === 9 && paintRole ? "#ffb74d" : "white"
        elide: Text.ElideRight
    }
    Button {
        id: pathButton
        objectName: "pathButton_" + row
        visible: column === 9 && cell.statusColumn === 11
        width: 18; height: 18
        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        readonly property bool selects: display === "-" || (cell.firmwareView && serverUpdateRole === true)
        text: selects ? "…" : "×"
        padding: 0
        onClicked: {
            if (selects) {
                cell.fileRequested(row)
            } else {
                configModel.deletePath(row)
                if (cell.firmwareView)
                    configModel.fillRecentFwVersion(row)
            }
        }
    }
    ProgressBar {
        visible: column === cell.statusColumn && cell.isNumber
        anchors { left: parent.left; right: parent.right; leftMargin: 19; rightMargin: 19; verticalCenter: parent.verticalCenter }
        height: 8
        from: 0; to: 100
        value: configModel ? configModel.convertType(display) : 0
    }
    Label {
        textFormat: Text.PlainText
        objectName: "statusText_" + row
        visible: column === cell.statusColumn && !cell.isNumber
        anchors.fill: parent
        leftPadding: 6
        verticalAlignment: Text.AlignVCenter
        text: configModel && display !== undefined ? configModel.translate(display) : ""
        color: "white"
        elide: Text.ElideRight
    }
}
