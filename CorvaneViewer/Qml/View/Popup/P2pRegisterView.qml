import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import CorvaneStyle 1.0

// The "DDNS/P2P register" pop-up: one device by its product ID, with ID,
// password and the DTLS choice. The checks and the registration are the
// shared registration model's (manualDiscoveryViewModel); the pop-up closes
// once the request is sent, and the outcome is told by the popup host.
Window {
    id: view
    objectName: "p2pRegisterView"
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    width: 440
    height: 330
    minimumWidth: 440
    minimumHeight: 330
    title: tr("DDNS/P2P register")
    color: "#2b2d31"

    property var viewModel: null
    property var settings: null

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    function openWindow() {
        productIdField.text = ""
        // The saved credential, when the operator chose to keep one.
        var saved = settings && settings.autoRegister
        idField.text = saved ? settings.autoRegisterId : ""
        passwordField.text = saved ? settings.autoRegisterPassword : ""
        saveCredentialBox.checked = saved
        dtlsBox.currentIndex = 0
        show()
        raise()
        requestActivate()
        productIdField.forceActiveFocus()
    }

    function register() {
        if (!viewModel)
            return
        var error = viewModel.checkInput("DDNS/P2P", idField.text, passwordField.text, productIdField.text.trim(),
                                         "", "", false)
        if (error !== "") {
            message.show(error)
            return
        }
        if (settings)
            settings.saveDeviceCredential(saveCredentialBox.checked, idField.text, passwordField.text)
        viewModel.startP2pRegister(productIdField.text, idField.text, passwordField.text, dtlsBox.currentIndex === 0)
        passwordField.text = ""
        close()
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 18
        columns: 2
        columnSpacing: 12
        rowSpacing: 10

        Label { textFormat: Text.PlainText; text: view.tr("Product ID"); color: "white" }
        TextField {
            id: productIdField
            objectName: "p2pProductIdField"
            Layout.fillWidth: true
            onAccepted: idField.forceActiveFocus()
        }
        Label { textFormat: Text.PlainText; text: view.tr("ID"); color: "white" }
        TextField { id: idField; objectName: "p2pIdField"; Layout.fillWidth: true }
        Label { textFormat: Text.PlainText; text: view.tr("Password"); color: "white" }
        TextField {
            id: passwordField
            objectName: "p2pPasswordField"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            onAccepted: view.register()
        }
        Label { textFormat: Text.PlainText; text: "DTLS"; color: "white" }
        ComboBox {
            id: dtlsBox
            objectName: "p2pDtlsBox"
            Layout.fillWidth: true
            model: [view.tr("On(Security first)"), view.tr("Off(Performance first)")]
        }
        Item { width: 1; height: 1 }
        CheckBox {
            id: saveCredentialBox
            objectName: "p2pSaveCredentialBox"
            palette.windowText: "white"
            text: view.tr("Save ID/password")
        }
        Item { Layout.fillHeight: true; Layout.columnSpan: 2 }
        RowLayout {
            Layout.columnSpan: 2
            Layout.alignment: Qt.AlignRight
            Button { objectName: "p2pRegisterButton"; text: view.tr("Register"); onClicked: view.register() }
            Button { objectName: "p2pCancelButton"; text: view.tr("Cancel"); onClicked: view.close() }
        }
    }

    Item {
        anchors.fill: parent
        CorvaneMessageDialog { id: message; objectName: "p2pRegisterMessage" }
    }
}
