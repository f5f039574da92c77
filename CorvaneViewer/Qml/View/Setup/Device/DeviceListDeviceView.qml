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
    // The address types the partner list's entries save (DeviceIpType): its
    // URL entries are the URL types, its "DDNS/SIP" the device's own partner
    // connection (its DDNS unless it is reached by SIP).
    readonly property var partnerTypeValues: [0, 1, 4, 5, partnerConnection]
    property int partnerConnection: 7
    readonly property bool isDdnsP2p: !partnerEdition && ipTypeBox.currentIndex === 6
    readonly property bool isDdnsSip: partnerEdition && ipTypeBox.currentIndex === 4
    readonly property bool byMac: sipKindBox.currentIndex === 0
    // The partner edition shows the protocol for one device not on DDNS/SIP.
    readonly property bool protocolShown: !partnerEdition || (single && !isDdnsSip)

    signal openWebPage()
    signal showMessage(bool success, string text)

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    // Reads every field from the view model (after a selection, a removal
    // or when the panel is shown again).
    function refresh() {
        if (!viewModel)
            return
        var type = viewModel.ipType
        partnerConnection = type === 8 ? 8 : 7
        if (partnerEdition)
            ipTypeBox.currentIndex = (type === 7 || type === 8) ? 4 : Math.max(0, Math.min(type, 4))
        else
            ipTypeBox.currentIndex = (type >= 0 && type <= 5) ? type : 6
        addressField.text = viewModel.host
        // A partner device known by its MAC address shows it in the MAC box;
        // one known by its serial number shows both, the MAC the device gave.
        if (viewModel.host.length === 12) {
            sipKindBox.currentIndex = 0
            macField.text = viewModel.host
            serialField.text = ""
        } else {
            sipKindBox.currentIndex = 1
            macField.text = viewModel.macAddress === "-" ? "" : viewModel.macAddress.toUpperCase()
            serialField.text = viewModel.serialNumber
        }
        portField.text = String(viewModel.port)
        protocolBox.currentIndex = viewModel.streamingProtocol
        connectionSwitch.checked = viewModel.connection
        dtlsSwitch.checked = viewModel.dtls
        nameField.text = viewModel.deviceName
    }

    function apply() {
        var type = partnerEdition ? partnerTypeValues[ipTypeBox.currentIndex] : ipTypeBox.currentIndex
        var address = addressField.text.trim()
        var protocol = protocolBox.currentIndex
        if (isDdnsSip) {
            address = (byMac ? macField.text : serialField.text).toUpperCase()
            if (byMac && !/^[0-9A-F]{12}$/.test(address)) {
                showError(tr("pleaseCheckMacAddress"))
                return
            }
            if (!byMac && address.length < 16) {
                showError(tr("pleaseCheckProductNumber"))
                return
            }
            // The partner's devices stream over HTTP.
            protocol = 2
            protocolBox.currentIndex = protocol
        }
        // A port text that is not all digits is no port (parseInt would
        // read "80a" as 80).
        var port = /^[0-9]+$/.test(portField.text) ? parseInt(portField.text, 10) : -1
        viewModel.changeConnectInfo(connectionSwitch.checked, type, protocol, port, address, nameField.text,
                                    dtlsSwitch.checked)
    }

    function showError(text) {
        errorDialog.text = text
        errorDialog.open()
    }

    Connections {
        target: panel.viewModel
        function onDeviceCountChanged() { panel.refresh() }
        function onRemovedDevice() { panel.refresh() }
        function onChangeErrorMessage(error) { panel.showError(error) }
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
                Caption { text: panel.tr("Address"); visible: panel.single && !panel.isDdnsSip }
                TextField {
                    id: addressField
                    objectName: "addressField"
                    Layout.fillWidth: true
                    visible: panel.single && !panel.isDdnsSip
                    // No validator: a keystroke it refused would change the
                    // address behind the operator's back ("300.1.1.1" into
                    // "30.1.1.1"). Apply checks the whole text.
                }
                // The partner's DDNS knows a device by its MAC address or
                // its serial number.
                ComboBox {
                    id: sipKindBox
                    objectName: "sipKindBox"
                    Layout.preferredWidth: 150
                    visible: panel.single && panel.isDdnsSip
                    model: [panel.tr("MAC address"), panel.tr("Serial number")]
                }
                Item {
                    Layout.fillWidth: true
                    implicitHeight: macField.implicitHeight
                    visible: panel.single && panel.isDdnsSip
                    TextField {
                        id: macField
                        objectName: "macField"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        visible: panel.byMac
                        maximumLength: 12
                        validator: RegularExpressionValidator { regularExpression: /[0-9A-Fa-f]{0,12}/ }
                    }
                    TextField {
                        id: serialField
                        objectName: "serialField"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        visible: !panel.byMac
                        maximumLength: 16
                        font.capitalization: Font.AllUppercase
                        validator: RegularExpressionValidator { regularExpression: /[0-9A-Za-z]{0,16}/ }
                    }
                }
                // Devices found through a directory (DDNS/P2P, the partner's
                // DDNS or SIP) have no port of their own here.
                Caption { text: panel.tr("Port"); visible: panel.single && !panel.isDdnsP2p && !panel.isDdnsSip }
                TextField { id: portField; objectName: "portField"; Layout.fillWidth: true
                            visible: panel.single && !panel.isDdnsP2p && !panel.isDdnsSip }
                Caption { text: panel.tr("Streaming Protocol"); visible: panel.protocolShown }
                ComboBox { id: protocolBox; objectName: "protocolBox"; Layout.fillWidth: true
                           visible: panel.protocolShown
                           model: ["TCP", "UDP", "HTTP"] }
                Caption { text: panel.tr("Connection") }
                Switch { id: connectionSwitch; objectName: "connectionSwitch" }
                Caption { text: panel.tr("DTLS"); visible: panel.isDdnsP2p }
                Switch { id: dtlsSwitch; objectName: "dtlsSwitch"; visible: panel.isDdnsP2p }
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
        onMissing: panel.showError(panel.tr("pleaseCheckIdAndPassword"))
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
