import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The device panel: identity and state of the selected device, its
// connection settings, name and account, name from the device, delete, and
// the device's web page. The rules live in DeviceListViewModel.
Rectangle {
    id: panel
    objectName: "deviceListDeviceView"
    color: "#26292f"

    property var viewModel
    property bool partnerEdition: typeof versionManager !== "undefined" && versionManager !== null
                                  && versionManager.z4Support !== 0
    property bool askBeforeNameReset: true
    property bool askBeforeDelete: true
    readonly property bool single: viewModel && viewModel.deviceCount === 1
    readonly property var standardTypes: ["IPv4", "IPv4+SSL", "IPv6", "IPv6+SSL", "URL", "URL+SSL", "DDNS/P2P"]
    readonly property var partnerTypes: ["IPv4", "IPv4+SSL", "URL", "URL+SSL", "DDNS/SIP"]

    signal openWebPage()
    signal showMessage(bool success, string text)

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    // Reads every field from the view model (after a selection, a removal
    // or when the panel is shown again).
    function refresh() {
        if (!viewModel)
            return
        var type = viewModel.ipType
        if (partnerEdition)
            ipTypeBox.currentIndex = (type === 7 || type === 8) ? 4 : Math.max(0, Math.min(type, 4))
        else
            ipTypeBox.currentIndex = (type >= 0 && type <= 5) ? type : 6
        addressField.text = viewModel.host
        portField.text = String(viewModel.port)
        protocolBox.currentIndex = viewModel.streamingProtocol
        connectionSwitch.checked = viewModel.connection
        dtlsSwitch.checked = viewModel.dtls
        nameField.text = viewModel.deviceName
    }

    function apply() {
        var type = ipTypeBox.currentIndex
        // A port text that is not all digits is no port (parseInt would
        // read "80a" as 80).
        var port = /^[0-9]+$/.test(portField.text) ? parseInt(portField.text, 10) : -1
        viewModel.changeConnectInfo(connectionSwitch.checked, type, protocolBox.currentIndex,
                                    port, addressField.text.trim(), nameField.text,
                                    dtlsSwitch.checked)
    }

    Connections {
        target: panel.viewModel
        function onDeviceCountChanged() { panel.refresh() }
        function onRemovedDevice() { panel.refresh() }
        function onChangeErrorMessage(error) { errorDialog.text = error; errorDialog.open() }
    }
    onVisibleChanged: visible ? refresh() : (viewModel ? viewModel.reset() : undefined)

    ScrollView {
        anchors.fill: parent
        anchors.margins: 12
        clip: true
        ColumnLayout {
            width: panel.width - 24
            spacing: 6
            enabled: panel.viewModel && panel.viewModel.deviceCount > 0

            component Caption: Label { textFormat: Text.PlainText; color: "#a9b0ba"; Layout.preferredWidth: 150 }
            component Value: Label { textFormat: Text.PlainText; color: "white"; Layout.fillWidth: true; elide: Text.ElideRight }

            GridLayout {
                columns: 2
                Layout.fillWidth: true
                visible: panel.single
                Caption { text: panel.tr("Device ID") }
                Value { objectName: "deviceIdText"; text: panel.viewModel ? panel.viewModel.deviceGuid : "" }
                Caption { text: panel.tr("Model") }
                Value { objectName: "modelText"; text: panel.viewModel ? panel.viewModel.model : "" }
                Caption { text: panel.tr("Version") }
                Value { objectName: "versionText"; text: panel.viewModel ? panel.viewModel.version : "" }
                Caption { text: panel.tr("MAC Address") }
                Value { objectName: "macText"; text: panel.viewModel ? panel.viewModel.macAddress.toUpperCase() : "" }
                Caption { text: panel.tr("Certificate"); visible: !panel.partnerEdition }
                Value { objectName: "certText"; visible: !panel.partnerEdition
                        text: panel.viewModel ? panel.viewModel.translate(panel.viewModel.deviceCertResult) : "" }
                Caption { text: panel.tr("Connected Type") }
                Value { objectName: "connectedTypeText"; text: panel.viewModel ? panel.viewModel.connectedType : "" }
            }

            GridLayout {
                columns: 2
                Layout.fillWidth: true
                Caption { text: panel.tr("Device Name") }
                TextField { id: nameField; objectName: "deviceNameField"; Layout.fillWidth: true
                            enabled: panel.single }
                Caption { text: panel.tr("Address Type"); visible: panel.single }
                ComboBox { id: ipTypeBox; objectName: "ipTypeBox"; Layout.fillWidth: true; visible: panel.single
                           model: panel.partnerEdition ? panel.partnerTypes : panel.standardTypes }
                Caption { text: panel.tr("Address"); visible: panel.single }
                TextField {
                    id: addressField
                    objectName: "addressField"
                    Layout.fillWidth: true
                    visible: panel.single
                    // No validator: a keystroke it refused would change the
                    // address behind the operator's back ("300.1.1.1" into
                    // "30.1.1.1"). Apply checks the whole text.
                }
                Caption { text: panel.tr("Port"); visible: panel.single && ipTypeBox.currentIndex < 6 }
                TextField { id: portField; objectName: "portField"; Layout.fillWidth: true
                            visible: panel.single && ipTypeBox.currentIndex < 6 }
                Caption { text: panel.tr("Streaming Protocol") }
                ComboBox { id: protocolBox; objectName: "protocolBox"; Layout.fillWidth: true
                           model: ["TCP", "UDP", "HTTP"] }
                Caption { text: panel.tr("Connection") }
                Switch { id: connectionSwitch; objectName: "connectionSwitch" }
                Caption { text: panel.tr("DTLS"); visible: !panel.partnerEdition && ipTypeBox.currentIndex === 6 }
                Switch { id: dtlsSwitch; objectName: "dtlsSwitch"
                         visible: !panel.partnerEdition && ipTypeBox.currentIndex === 6 }
            }

            RowLayout {
                spacing: 8
                Button { objectName: "applyButton"; text: panel.tr("Apply"); onClicked: panel.apply() }
                Button {
                    objectName: "nameFromDeviceButton"
                    text: panel.tr("Name from device")
                    onClicked: panel.askBeforeNameReset ? nameResetDialog.open() : panel.viewModel.resetDeviceName()
                }
                Button {
                    objectName: "deleteButton"
                    text: panel.tr("Delete")
                    onClicked: panel.askBeforeDelete ? deleteDialog.open() : panel.viewModel.deleteDevices()
                }
            }
            RowLayout {
                spacing: 16
                visible: panel.single
                Label {
                    objectName: "accountLink"
                    text: "<a href='#'>" + panel.tr("Account") + "</a>"
                    color: "#8ab4f8"
                    onLinkActivated: credential.open()
                }
                Label {
                    objectName: "webPageLink"
                    text: "<a href='#'>" + panel.tr("Web Viewer") + "</a>"
                    color: "#8ab4f8"
                    onLinkActivated: panel.partnerEdition ? panel.viewModel.openBrowser() : panel.openWebPage()
                }
            }
        }
    }

    DeviceListCredential {
        id: credential
        anchors.centerIn: parent
        onAccepted: panel.viewModel.changeCredential(account, secret)
        onMissing: { errorDialog.text = panel.tr("pleaseCheckIdAndPassword"); errorDialog.open() }
    }

    component AskDialog: Dialog {
        id: ask
        property alias message: askText.text
        property alias dontAskAgain: dontAsk.checked
        modal: true
        anchors.centerIn: parent
        standardButtons: Dialog.Ok | Dialog.Cancel
        Column {
            spacing: 8
            Label { textFormat: Text.PlainText; id: askText }
            CheckBox { id: dontAsk; objectName: ask.objectName + "DontAsk"; text: panel.tr("Do not ask again") }
        }
    }
    AskDialog {
        id: nameResetDialog
        objectName: "nameResetDialog"
        message: panel.tr("Change the name to the device's name?")
        onAccepted: { panel.askBeforeNameReset = !dontAskAgain; panel.viewModel.resetDeviceName() }
    }
    AskDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        message: panel.tr("Delete the selected devices?")
        onAccepted: { panel.askBeforeDelete = !dontAskAgain; panel.viewModel.deleteDevices() }
    }
    Dialog {
        id: errorDialog
        objectName: "changeErrorDialog"
        property alias text: errorText.text
        modal: true
        anchors.centerIn: parent
        standardButtons: Dialog.Close
        Label { textFormat: Text.PlainText; id: errorText; objectName: "changeErrorText" }
    }
}
