import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.MediaController 1.0

// The password check before an export, shown instead of the export dialog
// until the login is authenticated for export. Five wrong passwords lock it
// for thirty seconds. The entered text only ever goes to the comparison.
Rectangle {
    id: root
    objectName: "exportAuthenticationPopup"
    width: 400
    height: 210
    visible: false
    color: "#262626"
    border.color: "#4a4a4a"

    // The window's login view model and the media controller's model (for
    // the password hash).
    property var loginViewModel: null
    property var mediaControlModel: null
    property string message: ""
    readonly property alias locked: lock.locked

    signal authenticated()

    ExportAuthenticationLock { id: lock }

    function open() {
        passwordField.text = ""
        doNotAskAgain.checked = false
        message = ""
        visible = true
        passwordField.forceActiveFocus()
    }

    function close() {
        visible = false
    }

    function accept() {
        if (lock.locked) {
            message = qsTranslate("CorvaneLinguist", "loginLocked") + " (" + lock.secondsLeft + ")"
            return
        }
        var entered = passwordField.text
        if (loginViewModel && loginViewModel.hashPassword && mediaControlModel)
            entered = mediaControlModel.getHashPassword(loginViewModel.userGuid, entered)
        passwordField.text = ""
        if (lock.verify(entered, loginViewModel ? loginViewModel.password : "")) {
            if (doNotAskAgain.checked && loginViewModel)
                loginViewModel.exportAuthenticated = true
            close()
            authenticated()
        } else {
            message = qsTranslate("CorvaneLinguist", "invalidPassword")
        }
    }

    Connections {
        target: root.loginViewModel
        ignoreUnknownSignals: true
        function onLogoutChanged() {
            if (root.loginViewModel.logout)
                lock.reset()
        }
    }

    Column {
        x: 20
        y: 20
        width: root.width - 40
        spacing: 12

        Text {
            objectName: "exportAuthenticationLoginId"
            textFormat: Text.PlainText
            color: "#ffffff"
            font.pixelSize: 13
            text: qsTranslate("CorvaneLinguist", "id_") + " : " + (root.loginViewModel ? root.loginViewModel.loginId : "")
        }
        TextField {
            id: passwordField
            objectName: "exportAuthenticationPassword"
            width: parent.width
            echoMode: TextInput.Password
            placeholderText: qsTranslate("CorvaneLinguist", "password")
            onAccepted: root.accept()
        }
        CheckBox {
            id: doNotAskAgain
            objectName: "exportAuthenticationDoNotAskAgain"
            text: qsTranslate("CorvaneLinguist", "doNotAskAgain")
            palette.windowText: "#ffffff"
        }
        Text {
            objectName: "exportAuthenticationMessage"
            textFormat: Text.PlainText
            color: "#ff6060"
            font.pixelSize: 12
            text: root.message
        }
    }

    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 8
        Button {
            objectName: "exportAuthenticationOk"
            text: qsTranslate("CorvaneLinguist", "OK")
            onClicked: root.accept()
        }
        Button {
            objectName: "exportAuthenticationCancel"
            text: qsTranslate("CorvaneLinguist", "Cancel")
            onClicked: root.close()
        }
    }
}
