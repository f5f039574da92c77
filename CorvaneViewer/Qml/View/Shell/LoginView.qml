import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Corvane.Shell 1.0

// The login screen: id, password, "Save ID", "Auto login", and the error
// dialog of a refused login. Reads loginViewModel.
Rectangle {
    id: root
    objectName: "loginView"
    color: "#1e2228"
    implicitWidth: 800
    implicitHeight: 600

    property bool busy: false

    function login() {
        // Enter typed while a message is open belongs to the message.
        if (busy || errorDialog.visible || idField.text.length === 0)
            return
        busy = true
        loginViewModel.loginExecute(idField.text, passwordField.text, saveIdCheck.checked, autoLoginCheck.checked)
    }

    Component.onCompleted: idField.text = loginViewModel.id

    Connections {
        target: loginViewModel
        function onLoginFinished() { root.busy = false }
        function onResetPassword() { passwordField.text = "" }
        function onIdChanged() { idField.text = loginViewModel.id }
        // The boxes show the stored choices whenever the view model reloads
        // them (a click on a box would otherwise have cut its binding).
        function onSavePasswordCheckedChanged(arg) { saveIdCheck.checked = arg }
        function onAutologinCheckedChanged(arg) { autoLoginCheck.checked = arg }
        function onOpenErrorMessageDialog(errorCode, lockedSeconds) {
            errorText.text = ShellTexts.loginErrorText(errorCode, lockedSeconds)
            errorDialog.open()
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: 320
        spacing: 12

        Label {
            textFormat: Text.PlainText
            text: "Corvane Viewer"
            color: "#ffffff"
            font.pixelSize: 26
            font.bold: true
            Layout.alignment: Qt.AlignHCenter
        }
        TextField {
            id: idField
            objectName: "loginIdField"
            Layout.fillWidth: true
            placeholderText: qsTranslate("CorvaneLinguist", "ID")
            onAccepted: passwordField.forceActiveFocus()
        }
        TextField {
            id: passwordField
            objectName: "loginPasswordField"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            placeholderText: qsTranslate("CorvaneLinguist", "Password")
            onAccepted: root.login()
        }
        RowLayout {
            CheckBox {
                id: saveIdCheck
                objectName: "saveIdCheckBox"
                text: qsTranslate("CorvaneLinguist", "Save ID")
                checked: loginViewModel.savePasswordChecked
                onToggled: loginViewModel.savePasswordChecked = checked
                contentItem: Text { textFormat: Text.PlainText; text: saveIdCheck.text; color: "#ffffff"; leftPadding: saveIdCheck.indicator.width + 6; verticalAlignment: Text.AlignVCenter }
            }
            CheckBox {
                id: autoLoginCheck
                objectName: "autoLoginCheckBox"
                text: qsTranslate("CorvaneLinguist", "Auto login")
                checked: loginViewModel.autologinChecked
                onToggled: loginViewModel.autologinChecked = checked
                contentItem: Text { textFormat: Text.PlainText; text: autoLoginCheck.text; color: "#ffffff"; leftPadding: autoLoginCheck.indicator.width + 6; verticalAlignment: Text.AlignVCenter }
            }
        }
        Button {
            objectName: "loginButton"
            Layout.fillWidth: true
            text: qsTranslate("CorvaneLinguist", "Login")
            enabled: !root.busy && idField.text.length > 0
            onClicked: root.login()
        }
        BusyIndicator {
            objectName: "loginBusyIndicator"
            Layout.alignment: Qt.AlignHCenter
            running: root.busy
            visible: root.busy
        }
    }

    // Modal: covers the screen and takes every click and key until closed;
    // Enter, Return or Escape close it, and the password box has the keys
    // again.
    Rectangle {
        id: errorDialog
        objectName: "loginErrorDialog"
        anchors.fill: parent
        color: "#99000000"
        visible: false

        function open() {
            visible = true
            forceActiveFocus()
        }
        function close() {
            visible = false
            passwordField.forceActiveFocus()
        }

        Keys.onReturnPressed: close()
        Keys.onEnterPressed: close()
        Keys.onEscapePressed: close()
        // Nothing typed reaches the boxes behind the message.
        Keys.onPressed: event.accepted = true

        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }

        Rectangle {
            anchors.centerIn: parent
            width: 360
            height: dialogColumn.implicitHeight + 32
            color: "#2a2f37"
            border.color: "#3d444f"

            ColumnLayout {
                id: dialogColumn
                anchors { fill: parent; margins: 16 }
                spacing: 12
                Text {
                    textFormat: Text.PlainText
                    id: errorText
                    objectName: "loginErrorText"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    color: "#ffffff"
                }
                Button {
                    objectName: "loginErrorCloseButton"
                    Layout.alignment: Qt.AlignRight
                    text: qsTranslate("CorvaneLinguist", "Close")
                    onClicked: errorDialog.close()
                }
            }
        }
    }
}
