import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import CorvaneStyle 1.0

// The partner edition's "DDNS/SIP register" pop-up: one device at the
// partner's DDNS by its MAC address (12 hexadecimal digits) or its serial
// number (16 letters and digits), with ID and password. The checks and the
// registration are the shared registration model's; the pop-up closes once
// the request is sent, and the outcome is told by the popup host.
Window {
    id: view
    objectName: "z4DdnsRegisterView"
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    width: 440
    height: 330
    minimumWidth: 440
    minimumHeight: 330
    title: tr("DDNS/SIP register")
    color: "#2b2d31"

    property var viewModel: null
    property var settings: null
    readonly property bool byMac: kindBox.currentIndex === 0

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    function openWindow() {
        macField.text = ""
        serialField.text = ""
        kindBox.currentIndex = 0
        var saved = settings && settings.autoRegister
        idField.text = saved ? settings.autoRegisterId : ""
        passwordField.text = saved ? settings.autoRegisterPassword : ""
        saveCredentialBox.checked = saved
        show()
        raise()
        requestActivate()
        macField.forceActiveFocus()
    }

    function register() {
        if (!viewModel)
            return
        var address = byMac ? macField.text : serialField.text.toUpperCase()
        var error = viewModel.checkInput("DDNS/SIP", idField.text, passwordField.text, address, "", "", byMac)
        if (error !== "") {
            message.show(error)
            return
        }
        if (settings)
            settings.saveDeviceCredential(saveCredentialBox.checked, idField.text, passwordField.text)
        // The partner's DDNS always: a SIP registration starts from a device
        // the DDNS already knows.
        viewModel.startZ4Register(address, idField.text, passwordField.text, false)
        passwordField.text = ""
        close()
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 18
        columns: 2
        columnSpacing: 12
        rowSpacing: 10

        ComboBox {
            id: kindBox
            objectName: "z4KindBox"
            Layout.preferredWidth: 150
            model: [view.tr("MAC address"), view.tr("Serial number")]
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: macField.implicitHeight
            TextField {
                id: macField
                objectName: "z4MacField"
                anchors.left: parent.left
                anchors.right: parent.right
                visible: view.byMac
                placeholderText: "00166C0A0B0C"
                maximumLength: 12
                validator: RegularExpressionValidator { regularExpression: /[0-9A-Fa-f]{0,12}/ }
            }
            TextField {
                id: serialField
                objectName: "z4SerialField"
                anchors.left: parent.left
                anchors.right: parent.right
                visible: !view.byMac
                maximumLength: 16
                font.capitalization: Font.AllUppercase
                validator: RegularExpressionValidator { regularExpression: /[0-9A-Za-z]{0,16}/ }
            }
        }
        Label { textFormat: Text.PlainText; text: view.tr("ID"); color: "white" }
        TextField { id: idField; objectName: "z4IdField"; Layout.fillWidth: true }
        Label { textFormat: Text.PlainText; text: view.tr("Password"); color: "white" }
        TextField {
            id: passwordField
            objectName: "z4PasswordField"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            onAccepted: view.register()
        }
        Item { width: 1; height: 1 }
        CheckBox {
            id: saveCredentialBox
            objectName: "z4SaveCredentialBox"
            palette.windowText: "white"
            text: view.tr("Save ID/password")
        }
        Item { Layout.fillHeight: true; Layout.columnSpan: 2 }
        RowLayout {
            Layout.columnSpan: 2
            Layout.alignment: Qt.AlignRight
            Button { objectName: "z4RegisterButton"; text: view.tr("Register"); onClicked: view.register() }
            Button { objectName: "z4CancelButton"; text: view.tr("Cancel"); onClicked: view.close() }
        }
    }

    Item {
        anchors.fill: parent
        CorvaneMessageDialog { id: message; objectName: "z4RegisterMessage" }
    }
}
