import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.Setup 1.0
import CorvaneStyle 1.0

// The user group page: every group with its tick box, name, rights as
// icons, devices and shared layouts; "Add" and a double-click open the
// group editor. The administrators' group is never deleted.
Rectangle {
    id: page
    objectName: "userGroupView"
    color: "#1f2126"

    property alias groupsModel: groups
    property alias editor: editor
    property bool askDelete: true
    readonly property var permissionIcons: ({
        "Playback": "qrc:/CorvaneStyle/Icon/Permission/permission_search_normal.svg",
        "Export video": "qrc:/CorvaneStyle/Icon/Permission/permission_backup_normal.svg",
        "Local recording": "qrc:/CorvaneStyle/Icon/Permission/permission_localRecording_normal.svg",
        "Ptz control": "qrc:/CorvaneStyle/Icon/Permission/permission_ptz_normal.svg",
        "Audio": "qrc:/CorvaneStyle/Icon/Permission/permission_audio_normal.svg",
        "Mic": "qrc:/CorvaneStyle/Icon/Permission/permission_mic_normal.svg" })

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }
    function openEditor(groupId) { editor.openGroup(groupId) }
    function deleteChecked() { groups.deleteUserGroup(); table.allCheckedState = false }

    UserGroupViewModel { id: groups }
    AddUserGroupView { id: editor }

    Connections {
        target: groups
        function onResultMessage(success, msg) { result.showMessage(page.tr(success ? "Success" : "Failed")) }
    }
    Connections {
        target: editor.groupModel
        function onResultMessage(msg, groupId) { result.showMessage(page.tr(msg === "Success" ? "Success" : "Failed")) }
    }

    Component.onCompleted: groups.reset()
    onVisibleChanged: if (visible) { table.view.contentY = table.view.originY; groups.reset() }

    Label {
        textFormat: Text.PlainText
        id: title
        x: 16; y: 12
        text: page.tr("User group")
        color: "white"; font.pixelSize: 20; font.bold: true
    }
    Row {
        id: buttons
        anchors { left: parent.left; top: title.bottom; margins: 16 }
        spacing: 8
        Button {
            objectName: "groupAdd"
            text: page.tr("Add")
            onClicked: { table.allCheckedState = false; page.openEditor("") }
        }
        Button {
            objectName: "groupDelete"
            text: page.tr("Delete")
            enabled: groups.selectedRowCount > 0
            onClicked: page.askDelete ? askDialog.open() : page.deleteChecked()
        }
        CorvaneSetupApplyResultMessage { id: result; objectName: "groupsResult"; anchors.verticalCenter: parent.verticalCenter }
    }

    CorvaneTable {
        id: table
        objectName: "groupsTable"
        anchors { left: parent.left; right: parent.right; top: buttons.bottom; bottom: parent.bottom; margins: 16 }
        model: groups
        Component.onCompleted: sortOrders = { 2: Qt.AscendingOrder }
        columns: [{ title: "ID", width: 0, sortMode: 3 }, { title: "Check", width: 50, sortMode: 3 },
                  { title: "User group", width: 165, sortMode: 0 }, { title: "Is Admin", width: 0, sortMode: 0 },
                  { title: "Permission", width: 250, sortMode: 3 }, { title: "Resources", width: 250, sortMode: 3 },
                  { title: "layout", width: 250, sortMode: 3 }]
        onAllChecked: groups.setAllCheckState(checked)
        cellDelegate: Rectangle {
            id: cellRect
            implicitHeight: 28
            readonly property var cell: model.display
            color: highlightRole ? "#35507a" : (hoveredRole ? "#2c3038" : "transparent")
            clip: true
            CheckBox {
                objectName: column === 1 ? "groupCheck_" + row : ""
                visible: column === 1
                anchors.centerIn: parent
                checked: column === 1 && model.display === true
                onClicked: {
                    groups.setCheckState(row, !checked)
                    groups.setHighlightRow(row, 0)
                    if (!checked) table.allCheckedState = false
                }
            }
            Label {
                textFormat: Text.PlainText
                visible: column === 2 || column === 5 || column === 6
                anchors.fill: parent
                leftPadding: 6
                verticalAlignment: Text.AlignVCenter
                objectName: column === 2 ? "groupName_" + row : ""
                text: visible && cellRect.cell !== undefined ? cellRect.cell : ""
                color: "white"
                elide: Text.ElideRight
            }
            Row {
                visible: column === 4
                anchors.verticalCenter: parent.verticalCenter
                x: 6
                spacing: 4
                Repeater {
                    model: column === 4 && cellRect.cell ? cellRect.cell : []
                    Item {
                        width: modelData === "All permission" ? 100 : (page.permissionIcons[modelData] ? 16 : 0)
                        height: 16
                        Image {
                            visible: modelData !== "All permission"
                            source: page.permissionIcons[modelData] || ""
                            width: 16; height: 16
                        }
                        Label {
                            textFormat: Text.PlainText
                            visible: modelData === "All permission"
                            text: page.tr("All permission")
                            color: "white"
                        }
                    }
                }
            }
            MouseArea {
                enabled: column >= 2
                anchors.fill: parent
                hoverEnabled: true
                onEntered: groups.setHoveredRow(row, true)
                onExited: groups.setHoveredRow(row, false)
                onPressed: groups.setHighlightRow(row, mouse.modifiers)
                onDoubleClicked: page.openEditor(groups.getUserGroupId(row))
            }
        }
    }

    CorvaneSetupAskDialog {
        id: askDialog
        anchors.centerIn: parent
        msg: page.tr("Are you sure you want to delete the selected user group?")
        onAccepted: { if (dontAskAgain) page.askDelete = false; page.deleteChecked() }
        onRejected: dontAskAgain = false
    }
}
