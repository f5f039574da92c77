import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Corvane.Shell 1.0

// The header's notification list: newest entry on top, a close button per
// entry, "Clear" in its context menu; it closes itself when the list
// empties. Reads notificationViewModel; the header opens it only while
// logged in.
Popup {
    id: popup
    objectName: "notificationPopup"
    width: 307
    // At least one row high, so the list makes its rows and learns its height.
    height: Math.min(580, Math.max(80, list.contentHeight) + 2 * padding)
    padding: 4
    background: Rectangle { color: "#2a2f37"; border.color: "#3d444f" }

    readonly property var events: notificationViewModel.eventListModel
    readonly property bool isAdmin: typeof userGroupModel !== "undefined" && userGroupModel ? userGroupModel.isAdmin
                                                                                            : false

    Connections {
        target: popup.events
        function onCountChanged() { if (popup.events.count === 0) popup.close() }
    }

    ListView {
        id: list
        objectName: "notificationList"
        anchors.fill: parent
        clip: true
        model: popup.events
        // The list appends; the newest is shown first.
        verticalLayoutDirection: ListView.BottomToTop
        delegate: Rectangle {
            id: entry
            objectName: "notificationEntry" + index
            width: list.width
            height: column.implicitHeight + 12
            color: hover.hovered ? "#353b45" : "transparent"
            HoverHandler { id: hover }

            Column {
                id: column
                // Placed, not anchored: the row's height follows this column.
                x: 6
                y: 6
                width: entry.width - 12 - closeButton.width
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    objectName: "notificationTitle"
                    width: column.width
                    wrapMode: Text.WordWrap
                    color: "#ffffff"
                    font.bold: true
                    text: (sourceName.length > 0 ? "[" + sourceName + "] " : "") + ShellTexts.alarmTitle(alarmType)
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "notificationMessage"
                    width: column.width
                    wrapMode: Text.WordWrap
                    color: "#d8dde4"
                    text: ShellTexts.alarmMessage(alarmType)
                }
                Text {
                    textFormat: Text.PlainText
                    width: column.width
                    color: "#8a93a0"
                    text: occurrenceTime
                    visible: occurrenceTime.length > 0
                }
                // An administrator may extend an expired device password's
                // period from here; the entry is done with then.
                Button {
                    objectName: "extendPasswordButton"
                    visible: alarmType === "SystemEvent.DevicePasswordExpiry" && popup.isAdmin
                    text: qsTranslate("CorvaneLinguist", "Extend the period")
                    onClicked: {
                        var row = index
                        popup.events.extendDevicePassword(row)
                        popup.events.removeAt(row)
                    }
                }
            }
            ToolButton {
                id: closeButton
                objectName: "notificationCloseButton"
                anchors { right: parent.right; top: parent.top }
                visible: hover.hovered
                text: "\u2715"
                onClicked: popup.events.removeAt(index)
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: contextMenu.popup()
            }
        }
    }

    Menu {
        id: contextMenu
        objectName: "notificationContextMenu"
        MenuItem {
            objectName: "notificationClearItem"
            text: qsTranslate("CorvaneLinguist", "Clear")
            onTriggered: popup.events.removeAll()
        }
    }
}
