import QtQuick 2.15
import QtQuick.Controls 2.15

// One cell of the Maintenance table: the tick box, the path with its
// file-select or remove button, the status as a progress bar (numbers) or a
// text, and plain text elsewhere. Every control shows the row's values as
// the cell reads them (`value`, `serverUpdate`): a button or a tick box has
// a `display` of its own, which is not the row's.
Rectangle {
    id: cell
    property var configModel
    property bool firmwareView: true
    readonly property var value: display
    readonly property bool serverUpdate: serverUpdateRole === true
    readonly property int statusColumn: configModel ? configModel.columnCount() - 1 : 11
    readonly property bool isNumber: value !== undefined && /^\s*\d*\s*$/.test(String(value))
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
    // A click does not turn the box itself (it keeps its state): it asks the
    // model, and the box shows what the row then holds.
    CheckBox {
        objectName: column === 1 ? "rowCheck_" + row : ""
        visible: column === 1
        anchors.centerIn: parent
        checked: column === 1 && cell.value === true
        nextCheckState: function() { return checkState }
        onClicked: {
            configModel.setCheckState(row, checked)
            configModel.setHighlightRow(row, 0)
        }
    }
    Label {
        textFormat: Text.PlainText
        visible: column !== 1 && column !== cell.statusColumn
        anchors { left: parent.left; right: pathButton.visible ? pathButton.left : parent.right; verticalCenter: parent.verticalCenter }
        leftPadding: 6
        text: cell.value !== undefined ? String(cell.value) : ""
        color: column === 9 && paintRole ? "#ffb74d" : "white"
        elide: Text.ElideRight
    }
    Button {
        id: pathButton
        objectName: column === 9 && cell.statusColumn === 11 ? "pathButton_" + row : ""
        visible: column === 9 && cell.statusColumn === 11
        width: 18; height: 18
        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        readonly property bool selects: cell.value === "-" || (cell.firmwareView && cell.serverUpdate)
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
        value: configModel ? configModel.convertType(cell.value) : 0
    }
    Label {
        textFormat: Text.PlainText
        objectName: column === cell.statusColumn ? "statusText_" + row : ""
        visible: column === cell.statusColumn && !cell.isNumber
        anchors.fill: parent
        leftPadding: 6
        verticalAlignment: Text.AlignVCenter
        text: configModel && cell.value !== undefined ? configModel.translate(cell.value) : ""
        color: "white"
        elide: Text.ElideRight
    }
}
