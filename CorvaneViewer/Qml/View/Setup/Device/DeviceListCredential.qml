import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The device account dialog: both fields must be filled. It starts empty:
// the stored password is never shown.
Dialog {
    id: dialog
    objectName: "deviceCredentialDialog"
    modal: true
    title: qsTranslate("CorvaneLinguist", "Account")

    property string account: accountField.text
    property string secret: passwordField.text
    signal missing()

    onAboutToShow: { accountField.text = ""; passwordField.text = "" }
    // Both fields are checked before the dialog closes.
    function confirm() {
        if (accountField.text === "" || passwordField.text === "") {
            missing()
            return
        }
        accept()
    }

    GridLayout {
        columns: 2
        Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "ID") }
        TextField { id: accountField; objectName: "credentialId"; Layout.preferredWidth: 220 }
        Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "Password") }
        TextField { id: passwordField; objectName: "credentialPassword"; echoMode: TextInput.Password
                    Layout.preferredWidth: 220 }
        Item { width: 1; height: 1 }
        Row {
            spacing: 8
            Button { objectName: "credentialOk"; text: qsTranslate("CorvaneLinguist", "OK"); onClicked: dialog.confirm() }
            Button { objectName: "credentialCancel"; text: qsTranslate("CorvaneLinguist", "Cancel"); onClicked: dialog.reject() }
        }
    }
}
