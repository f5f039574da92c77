import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import CorvaneStyle 1.0

// The group editor window of the user group page.
Window {
    id: window
    objectName: "addUserGroupView"
    width: 560
    height: 520
    visible: false
    color: "#1f2126"
    modality: Qt.ApplicationModal
    title: tr(groupIdToOpen === "" ? "Add user group" : "Edit user group")

    property string groupIdToOpen: ""
    property alias groupModel: block.groupModel
    property alias block: block
    property alias messageDialog: messageDialog

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    function openGroup(groupId) {
        groupIdToOpen = groupId
        block.load(groupId)
        show()
        raise()
    }

    Connections {
        target: block.groupModel
        function onResultMessage(msg, groupId) {
            if (msg === "Success")
                window.hide()
            else
                messageDialog.show(msg)
        }
    }

    AddUserGroupComponentView {
        id: block
        groupView: true
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        onFailed: messageDialog.show(text)
    }
    Row {
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        spacing: 8
        Button { objectName: "groupOk"; text: window.tr("OK"); onClicked: block.save() }
        Button { objectName: "groupCancel"; text: window.tr("Cancel"); onClicked: window.hide() }
    }
    CorvaneMessageDialog { id: messageDialog; objectName: "groupMessage" }
}
