import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The credential automatic registration sends to the recorders it finds,
// asked for when none is saved: kept (or not) in the local settings, then
// the discovery and registration run on the shared discovery model.
Dialog {
    id: root
    objectName: "deviceCredentialDialog"
    width: 420
    anchors.centerIn: parent
    modal: true
    title: qsTranslate("CorvaneLinguist", "Auto register")

    property var viewModel: null
    property var settings: null

    function openEmpty() {
        idField.text = ""
        passwordField.text = ""
        saveBox.checked = false
        message.text = ""
        open()
        idField.forceActiveFocus()
    }
    function submit() {
        if (idField.text === "" || passwordField.text === "") {
            message.text = qsTranslate("CorvaneLinguist", "Please check Id and Password.")
            return
        }
        if (settings)
            settings.saveDeviceCredential(saveBox.checked, idField.text, passwordField.text)
        if (viewModel)
            viewModel.startDiscoveryAndRegister("Nvr", idField.text, passwordField.text)
        close()
    }

    GridLayout {
        anchors.fill: parent
        columns: 2
        Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "ID") }
        TextField { id: idField; objectName: "credentialIdField"; Layout.fillWidth: true }
        Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "Password") }
        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: passwordField
                objectName: "credentialPasswordField"
                Layout.fillWidth: true
                echoMode: showButton.checked ? TextInput.Normal : TextInput.Password
                onAccepted: root.submit()
            }
            Button {
                id: showButton
                objectName: "credentialShowPasswordButton"
                checkable: true
                text: "\u25C9"
            }
        }
        Item { width: 1; height: 1 }
        CheckBox {
            id: saveBox
            objectName: "credentialSaveBox"
            text: qsTranslate("CorvaneLinguist", "Save ID/password")
        }
        Label {
            textFormat: Text.PlainText
            id: message
            objectName: "credentialMessage"
            Layout.columnSpan: 2
            color: "#d9534f"
            visible: text !== ""
        }
        RowLayout {
            Layout.columnSpan: 2
            Button {
                objectName: "credentialOkButton"
                text: qsTranslate("CorvaneLinguist", "OK")
                onClicked: root.submit()
            }
            Button {
                objectName: "credentialCancelButton"
                text: qsTranslate("CorvaneLinguist", "Cancel")
                onClicked: root.close()
            }
        }
    }
}
