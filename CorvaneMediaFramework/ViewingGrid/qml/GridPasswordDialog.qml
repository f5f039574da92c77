import QtQuick 2.15
import QtQuick.Controls 2.15

// Asked when a tile's export file needs a password; the grid hands the
// password to every tile that waits for one.
Popup {
    id: dialog
    objectName: "gridPasswordDialog"

    signal passwordEntered(string password)

    modal: true
    focus: true
    anchors.centerIn: parent
    width: 320
    height: 130
    closePolicy: Popup.CloseOnEscape

    function ask() {
        passwordField.text = ""
        open()
        passwordField.forceActiveFocus()
    }

    function accept() {
        var value = passwordField.text
        passwordField.text = ""
        close()
        passwordEntered(value)
    }

    Column {
        anchors.fill: parent
        spacing: 8
        Text { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "Password"); font.bold: true }
        TextField {
            id: passwordField
            objectName: "gridPasswordField"
            width: parent.width
            echoMode: TextInput.Password
            maximumLength: 64
            onAccepted: dialog.accept()
        }
        Row {
            spacing: 8
            Button { objectName: "gridPasswordOk"; text: qsTranslate("CorvaneLinguist", "OK"); onClicked: dialog.accept() }
            Button { text: qsTranslate("CorvaneLinguist", "Cancel"); onClicked: dialog.close() }
        }
    }
}
