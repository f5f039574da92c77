import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Corvane.Shell 1.0

// The header's notification list: newest entry on top, a close button per
// entry, "Clear" in its context menu; it closes itself when the list
// empties. Reads notificationViewModel and loginViewModel is not needed:
// the header opens it only when logged in.
Popup {
    id: popup
    objectName: "notificationPopup"
    width: 307
    height: Math.min(580, list.contentHeight + 2 * padding)
    padding: 4
    background: Rectangle { color: "#2a2f37"; border.color: "#3d444f" }

    readonly property var events: notificationViewModel.eventListModel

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

            ColumnLayout {
                id: column
                anchors { left: parent.left; right: closeButton.left; top: parent.top; margins: 6 }
                spacing: 2
                Text {
                    objectName: "notificationTitle"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    color: "#ffffff"
                    font.bold: true
                    text: (sourceName.length > 0 ? "[" + sourceName + "] " : "") + ShellTexts.alarmTitle(alarmType)
                }
                Text {
                    objectName: "notificationMessage"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    color: "#d8dde4"
                    text: ShellTexts.alarmMessage(alarmType)
                }
                Text {
                    Layout.fillWidth: true
                    color: "#8a93a0"
                    text: occurrenceTime
                    visible: occurrenceTime.length > 0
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
