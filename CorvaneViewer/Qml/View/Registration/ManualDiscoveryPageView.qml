import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The "Manual" page of the add-device window: address, ID and password in,
// one table row per address with its registration status out. The checks
// and the registration live in the view model; this page only forwards.
Rectangle {
    id: root
    objectName: "manualDiscoveryPageView"
    color: "#1f2126"

    // The page's ManualDiscoveryViewModel (the window gives its own).
    property var viewModel: null
    property bool partnerEdition: false
    property string resultText: ""
    property bool resultFailed: false
    property string messageText: ""
    // The column the table is sorted by and its order: a second click on
    // the same title turns the order round.
    property int sortColumn: -1
    property int sortOrder: Qt.AscendingOrder

    readonly property string ipType: ipTypeCombo.currentText
    readonly property bool isIpv4: ipType === "IPv4" || ipType === "IPv4+SSL"
    readonly property bool isP2p: ipType === "DDNS/P2P"
    readonly property bool isSip: ipType === "DDNS/SIP"
    readonly property bool hasPort: !isP2p && !isSip

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    function sortBy(column) {
        sortOrder = column === sortColumn && sortOrder === Qt.AscendingOrder ? Qt.DescendingOrder
                                                                             : Qt.AscendingOrder
        sortColumn = column
        viewModel.sort(column, sortOrder)
    }

    function sortMark(column) {
        return sortColumn === column ? (sortOrder === Qt.AscendingOrder ? " ▲" : " ▼") : ""
    }

    function register() {
        // A new attempt starts clean: the last attempt's result, message
        // and rows go, also when this one is refused before it is sent.
        resultText = ""
        resultFailed = false
        messageText = ""
        sortColumn = -1
        var address = isIpv4 ? startIpField.text : addressField.text
        var error = viewModel.checkInput(ipType, idField.text, passwordField.text, address, endIpField.text,
                                         portField.text, sipKindCombo.currentIndex === 0)
        if (error !== "") {
            viewModel.reset()
            messageText = error
            return
        }
        firstColumnTitle.title = ipType.indexOf("URL") === 0 ? tr("URL")
                              : isP2p ? tr("Product ID")
                              : isSip ? (sipKindCombo.currentIndex === 0 ? tr("MAC address") : tr("Serial number"))
                              : tr("IP")
        if (root.settings)
            root.settings.saveDeviceCredential(saveCredentialBox.checked, idField.text, passwordField.text)
        viewModel.startRegister(ipType, idField.text, passwordField.text, address, endIpField.text, portField.text,
                                dtlsCombo.currentIndex === 0)
    }

    // The shared local settings, where the program publishes them.
    readonly property var settings: typeof localSettingViewModel !== "undefined" ? localSettingViewModel : null

    onVisibleChanged: {
        if (!visible || !viewModel)
            return
        if (root.settings) {
            idField.text = root.settings.autoRegisterId
            passwordField.text = root.settings.autoRegisterPassword
            saveCredentialBox.checked = root.settings.autoRegister
        }
        startIpField.text = ""
        endIpField.text = ""
        addressField.text = ""
        resultText = ""
        resultFailed = false
        messageText = ""
        sortColumn = -1
        viewModel.reset()
    }

    Connections {
        target: root.viewModel
        function onRegisterErrorMsg(error) { root.messageText = error }
        function onDeviceRegistering() {
            root.resultFailed = false
            root.resultText = root.tr("Registering")
        }
        function onDeviceRegisterCompleted(success) {
            root.resultFailed = !success
            root.resultText = success ? root.tr("Register completed") : root.tr("Register failed")
        }
        function onConnectFailDeviceRelayModeManual() {
            root.messageText = root.tr("SystemEvent.CoreService.DeviceDisconnectedWithError.Message")
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        GridLayout {
            columns: 2
            columnSpacing: 12
            rowSpacing: 6

            Label { textFormat: Text.PlainText; text: root.tr("IP Type"); color: "white" }
            ComboBox {
                id: ipTypeCombo
                objectName: "ipTypeCombo"
                Layout.preferredWidth: 228
                model: root.partnerEdition
                       ? ["IPv4", "IPv4+SSL", "URL", "URL+SSL", "DDNS/SIP"]
                       : ["IPv4", "IPv4+SSL", "IPv6", "IPv6+SSL", "URL", "URL+SSL", "DDNS/P2P"]
                onCurrentTextChanged: portField.text = currentText.indexOf("+SSL") >= 0 ? "443" : "80"
            }

            Label { textFormat: Text.PlainText; text: root.tr("IP"); color: "white"; visible: root.isIpv4 }
            RowLayout {
                visible: root.isIpv4
                TextField {
                    id: startIpField
                    objectName: "startIpField"
                    Layout.preferredWidth: 160
                    placeholderText: "192.168.1.100"
                    // The end of the range follows the start until it is edited.
                    onTextEdited: endIpField.text = text
                }
                Label { textFormat: Text.PlainText; text: "~"; color: "white" }
                TextField {
                    id: endIpField
                    objectName: "endIpField"
                    Layout.preferredWidth: 160
                }
            }

            Label {
                textFormat: Text.PlainText
                visible: !root.isIpv4
                color: "white"
                text: root.isP2p ? root.tr("Product ID") : root.ipType.indexOf("URL") === 0 ? root.tr("URL")
                                                          : root.isSip ? "" : root.tr("IP")
            }
            RowLayout {
                visible: !root.isIpv4
                ComboBox {
                    id: sipKindCombo
                    objectName: "sipKindCombo"
                    visible: root.isSip
                    model: [root.tr("MAC address"), root.tr("Serial number")]
                }
                TextField {
                    id: addressField
                    objectName: "addressField"
                    Layout.preferredWidth: 330
                    maximumLength: root.isSip ? (sipKindCombo.currentIndex === 0 ? 12 : 16) : 32767
                }
            }

            Label { textFormat: Text.PlainText; text: "DTLS"; color: "white"; visible: root.isP2p }
            ComboBox {
                id: dtlsCombo
                objectName: "dtlsCombo"
                visible: root.isP2p
                model: [root.tr("On(Security first)"), root.tr("Off(Performance first)")]
            }

            Label { textFormat: Text.PlainText; text: root.tr("Port"); color: "white"; visible: root.hasPort }
            TextField {
                id: portField
                objectName: "portField"
                visible: root.hasPort
                Layout.preferredWidth: 120
                text: "80"
                // Checked whole on registering; a validator would drop keystrokes.
            }

            Label { textFormat: Text.PlainText; text: root.tr("ID"); color: "white" }
            TextField { id: idField; objectName: "idField"; Layout.preferredWidth: 228 }

            Label { textFormat: Text.PlainText; text: root.tr("Password"); color: "white" }
            TextField {
                id: passwordField
                objectName: "passwordField"
                Layout.preferredWidth: 228
                echoMode: TextInput.Password
                onAccepted: root.register()
            }

            Item { width: 1; height: 1 }
            CheckBox {
                id: saveCredentialBox
                objectName: "saveCredentialBox"
                palette.windowText: "white"
                text: root.tr("Save ID/password")
            }
        }

        RowLayout {
            Button {
                id: registerButton
                objectName: "registerButton"
                text: root.tr("Register")
                onClicked: root.register()
            }
            Label {
                textFormat: Text.PlainText
                objectName: "resultBanner"
                text: root.resultText
                color: root.resultFailed ? "#ff5a5a" : "#8fd18f"
            }
        }

        Label {
            textFormat: Text.PlainText
            objectName: "messageText"
            text: root.messageText
            color: "#ff8a65"
            visible: text !== ""
        }

        Row {
            Layout.fillWidth: true
            Label { textFormat: Text.PlainText; id: firstColumnTitle; objectName: "manualColumnTitle0"; width: 300; color: "#c0c0c0"
                property string title: root.tr("IP")
                text: title + root.sortMark(0)
                MouseArea { anchors.fill: parent; onClicked: root.sortBy(0) } }
            Label { textFormat: Text.PlainText; id: portTitle; objectName: "manualColumnTitle1"; width: 120; color: "#c0c0c0"
                text: root.tr("Port") + root.sortMark(1)
                MouseArea { anchors.fill: parent; onClicked: root.sortBy(1) } }
            Label { textFormat: Text.PlainText; id: statusTitle; objectName: "manualColumnTitle2"; width: 270; color: "#c0c0c0"
                text: root.tr("Status") + root.sortMark(2)
                MouseArea { anchors.fill: parent; onClicked: root.sortBy(2) } }
        }

        TableView {
            id: table
            objectName: "manualTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.viewModel
            columnWidthProvider: function (column) { return [300, 120, 270][column] }
            delegate: Rectangle {
                implicitHeight: 28
                color: highlightRole ? "#3a5a8c" : "transparent"
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 4
                    color: "white"
                    text: column === 2 ? root.viewModel.translate(display) : display
                }
                MouseArea {
                    anchors.fill: parent
                    onPressed: root.viewModel.setHighlightRow(row, mouse.modifiers)
                }
            }
        }
    }
}
