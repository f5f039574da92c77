import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneStyle 1.0

// The text search results as a list: bookmark, time, recorder, till,
// channels and the receipt; hovering a cell shows the whole receipt.
Item {
    id: view
    objectName: "textSearchResultView"

    property var tableModel
    property bool bookmarkEnabled: true

    signal bookmarkClicked(string deviceName, string dateTime, string channels)
    signal rowDoubleClicked(string deviceName, string dateTime, string channels)

    function markSearched() { table.initializeSortState(1) }

    CorvaneTable {
        id: table
        objectName: "textSearchTable"
        anchors { top: parent.top; left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 77 }
        model: view.tableModel
        descendingFirst: true
        // The model's seventh column carries nothing to show.
        // The columns share the table's width, the time kept whole.
        fitColumns: true
        columns: [{ title: "", width: 40, sortMode: 0, minWidth: 40 },
                  { title: "Date & Time", width: 150, sortMode: 0, minWidth: 150 },
                  { title: "Device Name", width: 100, sortMode: 1, minWidth: 70 },
                  { title: "Pos name", width: 100, sortMode: 1, minWidth: 70 },
                  { title: "Channel", width: 70, sortMode: 1, minWidth: 50 },
                  { title: "Text", width: 140, sortMode: 3, minWidth: 60 },
                  { title: "", width: 0, sortMode: 3 }]
        cellDelegate: Rectangle {
            implicitHeight: 30
            color: model.hoveredRole ? "#34507a" : (row % 2 ? "#24272d" : "#202328")
            Button {
                objectName: "textSearchBookmark_" + row
                visible: column === 0
                enabled: view.bookmarkEnabled
                anchors.centerIn: parent
                width: 21
                height: 20
                text: "\u2691"
                ToolTip.visible: hovered
                ToolTip.delay: 1000
                ToolTip.text: qsTranslate("CorvaneLinguist", "Add Bookmark")
                onClicked: view.bookmarkClicked(model.deviceNameIdRole || "", model.dateTimeIdRole || "",
                                                model.channelIdRole || "")
            }
            Text {
                objectName: "textSearchCell_" + row + "_" + column
                visible: column > 0 && column < 6
                anchors.fill: parent
                anchors.leftMargin: 5
                anchors.rightMargin: 5
                text: {
                    var value = column === 1 ? model.dateTimeIdRole : column === 2 ? model.deviceNameIdRole
                              : column === 3 ? model.posNameIdRole : column === 4 ? model.channelTextRole
                              : column === 5 ? model.textDataIdRole : ""
                    return value !== undefined && value !== null ? value : ""
                }
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 12
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignHCenter
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: column === 0 ? Qt.NoButton : Qt.LeftButton
                z: column === 0 ? -1 : 0
                onContainsMouseChanged: {
                    if (view.tableModel) view.tableModel.setHoveredRow(row, containsMouse)
                    if (column === 0) return
                    if (containsMouse) {
                        receiptPopup.text = model.textDataIdRole || ""
                        var at = mapToItem(view, width / 2, height)
                        receiptPopup.x = Math.min(at.x, view.width - receiptPopup.width)
                        receiptPopup.y = at.y
                        receiptPopup.open()
                    } else {
                        receiptPopup.close()
                    }
                }
                onDoubleClicked: view.rowDoubleClicked(model.deviceNameIdRole || "", model.dateTimeIdRole || "",
                                                       model.channelIdRole || "")
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "textSearchResultCount"
        anchors { left: parent.left; top: table.bottom; topMargin: 10 }
        text: (view.tableModel ? Number(view.tableModel.totalCount).toLocaleString(Qt.locale("en_US"), "f", 0) : "0")
              + " " + qsTranslate("CorvaneLinguist", "results")
        color: "#c8ccd2"
        font.pixelSize: 13
    }

    Popup {
        id: receiptPopup
        objectName: "textSearchReceiptPopup"
        property string text: ""
        closePolicy: Popup.CloseOnEscape
        padding: 10
        background: Rectangle { color: "white"; border.color: "#9aa0a8" }
        contentItem: Text { text: receiptPopup.text; textFormat: Text.PlainText; color: "black"; font.pixelSize: 12 }
    }
}
