import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.Setup 1.0
import CorvaneStyle 1.0

// The user list page: every user with its tick box, login ID, LDAP mark,
// name, group and contact data; "Add" and a double-click open the user
// editor. The owner is never deleted.
Rectangle {
    id: page
    objectName: "userListView"
    color: "#1f2126"

    property alias usersModel: users
    property alias editor: editor
    property bool askDelete: true
    readonly property bool partnerEdition: typeof versionManager !== "undefined" && versionManager
                                           && versionManager.z4Support === 1

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }
    function openEditor(userId) { editor.openUser(userId) }
    function deleteChecked() { users.deleteUser(); table.allCheckedState = false }

    UserListViewModel { id: users }
    AddUserView { id: editor }

    Connections {
        target: users
        function onResultMessage(success, msg) { result.showMessage(page.tr(success ? "Success" : "Failed")) }
    }
    Connections {
        target: editor.userModel
        function onResultMessage(msg) { result.showMessage(page.tr(msg === "Success" ? "Success" : "Failed")) }
    }

    Component.onCompleted: users.reset()
    onVisibleChanged: if (visible) users.reset()

    Label {
        textFormat: Text.PlainText
        id: title
        x: 16; y: 12
        text: page.tr("User List")
        color: "white"; font.pixelSize: 20; font.bold: true
    }
    Row {
        id: buttons
        anchors { left: parent.left; top: title.bottom; margins: 16 }
        spacing: 8
        Button {
            objectName: "userAdd"
            text: page.tr("Add")
            onClicked: { table.allCheckedState = false; page.openEditor("") }
        }
        Button {
            objectName: "userDelete"
            text: page.tr("Delete")
            enabled: users.selectedRowCount > 0
            onClicked: page.askDelete ? askDialog.open() : page.deleteChecked()
        }
        CorvaneSetupApplyResultMessage { id: result; objectName: "usersResult"; anchors.verticalCenter: parent.verticalCenter }
    }

    CorvaneTable {
        id: table
        objectName: "usersTable"
        anchors { left: parent.left; right: parent.right; top: buttons.bottom; bottom: parent.bottom; margins: 16 }
        model: users
        Component.onCompleted: sortOrders = { 2: Qt.AscendingOrder }
        columns: [{ title: "UserGuid", width: 0, sortMode: 3 }, { title: "Check", width: 50, sortMode: 3 },
                  { title: "ID", width: 170, sortMode: 0 }, { title: "LDAP", width: page.partnerEdition ? 0 : 50, sortMode: 0 },
                  { title: "Name", width: 170, sortMode: 0 }, { title: "Type", width: 0, sortMode: 3 },
                  { title: "Group Id", width: 0, sortMode: 0 }, { title: "Group name", width: 170, sortMode: 0 },
                  { title: "E-mail", width: 170, sortMode: 0 }, { title: "Description", width: 170, sortMode: 0 }]
        onAllChecked: users.setAllCheckState(checked)
        cellDelegate: Rectangle {
            implicitHeight: 28
            color: highlightRole ? "#35507a" : (hoveredRole ? "#2c3038" : "transparent")
            clip: true
            CheckBox {
                objectName: column === 1 ? "userCheck_" + row : ""
                visible: column === 1
                anchors.centerIn: parent
                checked: column === 1 && model.display === true
                onClicked: {
                    users.setCheckState(row, !checked)
                    users.setHighlightRow(row, 0)
                    if (!checked) table.allCheckedState = false
                }
            }
            Label {
                textFormat: Text.PlainText
                visible: column === 3 && model.display === true
                objectName: column === 3 ? "userLdap_" + row : ""
                anchors.centerIn: parent
                text: "\u2714"
                font.pixelSize: 16
                color: hoveredRole ? "#9fd0ff" : "white"
            }
            Label {
                textFormat: Text.PlainText
                visible: column >= 4 || column === 2
                anchors.fill: parent
                leftPadding: 6
                verticalAlignment: Text.AlignVCenter
                objectName: column === 2 ? "userLogin_" + row : ""
                text: (column >= 4 || column === 2) && model.display !== undefined ? model.display : ""
                color: "white"
                elide: Text.ElideRight
            }
            MouseArea {
                enabled: column >= 2
                anchors.fill: parent
                hoverEnabled: true
                onEntered: users.setHoveredRow(row, true)
                onExited: users.setHoveredRow(row, false)
                onPressed: users.setHighlightRow(row, mouse.modifiers)
                onDoubleClicked: page.openEditor(users.getUserId(row))
            }
        }
    }

    CorvaneSetupAskDialog {
        id: askDialog
        anchors.centerIn: parent
        msg: page.tr("Are you sure you want to delete the selected user?")
        onAccepted: { if (dontAskAgain) page.askDelete = false; page.deleteChecked() }
        onRejected: dontAskAgain = false
    }
}
