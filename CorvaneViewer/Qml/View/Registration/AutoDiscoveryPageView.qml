import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The "Auto" page of the add-device window: the devices discovery found,
// checked and registered, given new network settings or their first
// password. Rules live in the AutoDiscoveryViewModel; the page forwards.
Rectangle {
    id: root
    objectName: "autoDiscoveryPageView"
    color: "#1f2126"

    property var viewModel: null
    // The partner edition discovers IPv4 only: no IPv4/IPv6 choice.
    property bool partnerEdition: false
    property string messageText: ""
    // The column the table is sorted by and its order: a second click on
    // the same title turns the order round.
    property int sortColumn: -1
    property int sortOrder: Qt.AscendingOrder

    // A registration attempt starts (the window empties its result line).
    signal registerRequested()
    // IP-setting arguments kept while the operator is asked about plain passwords.
    property var pendingIpSetting: null

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    // The shared local settings, where the program publishes them.
    readonly property var settings: typeof localSettingViewModel !== "undefined" ? localSettingViewModel : null

    function register() {
        messageText = ""
        registerRequested()
        if (settings)
            settings.saveDeviceCredential(saveCredentialBox.checked, idField.text, passwordField.text)
        viewModel.startRegister(idField.text, passwordField.text)
    }

    function applyIpSetting(args) {
        var plain = viewModel.plainPasswordDevices()
        if (plain.length > 0) {
            // These devices cannot take the hashed password: the operator
            // decides whether the account password may go to them in the clear.
            pendingIpSetting = args
            plainPasswordList.model = plain
            plainPasswordDialog.open()
            return
        }
        viewModel.startIpSetting(args.dhcp, args.id, args.password, args.port, args.start, args.mask, args.gateway)
    }

    function sortBy(column) {
        sortOrder = column === sortColumn && sortOrder === Qt.AscendingOrder ? Qt.DescendingOrder
                                                                             : Qt.AscendingOrder
        sortColumn = column
        viewModel.sort(column, sortOrder)
    }

    // A click on a check cell: toggles it, highlights the row with the
    // keys held, and takes the tick off the check-all box when the row
    // ends up unchecked.
    function checkCellClicked(row, wasChecked, modifiers) {
        viewModel.setCheckState(row, wasChecked)
        viewModel.setHighlightRow(row, modifiers)
        if (wasChecked)
            checkAllBox.checked = false
    }

    function gatewayOf(address) {
        var parts = address.split(".").slice(0, 3)
        return parts.join(".") + ".1"
    }

    onVisibleChanged: {
        if (!visible || !viewModel)
            return
        viewModel.reset()
        sortColumn = -1
        messageText = ""
        if (settings) {
            idField.text = settings.autoRegisterId
            passwordField.text = settings.autoRegisterPassword
            saveCredentialBox.checked = settings.autoRegister
        }
        viewModel.startDiscovery(true)
    }

    Connections {
        target: root.viewModel
        function onIpv6ModeChanged() {
            root.viewModel.reset()
            root.sortColumn = -1
            restartTimer.start()
        }
        function onIpSettingErrorMsg(error) { root.messageText = error }
    }
    Timer { id: restartTimer; interval: 1000; onTriggered: root.viewModel.startDiscovery(true) }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        RowLayout {
            RadioButton {
                objectName: "ipv4Radio"
                visible: !root.partnerEdition
                palette.windowText: "white"
                text: "IPv4"
                checked: true
                onClicked: { root.viewModel.cancelDiscovery(); root.viewModel.ipv6Mode = false }
            }
            RadioButton {
                objectName: "ipv6Radio"
                visible: !root.partnerEdition
                palette.windowText: "white"
                text: "IPv6"
                onClicked: { root.viewModel.cancelDiscovery(); root.viewModel.ipv6Mode = true }
            }
            Button {
                objectName: "refreshButton"
                text: root.tr("Refresh")
                visible: root.viewModel && !root.viewModel.scanningStatus
                onClicked: root.viewModel.startDiscovery(false)
            }
            BusyIndicator {
                objectName: "scanningIndicator"
                implicitWidth: 26
                implicitHeight: 26
                running: root.viewModel && root.viewModel.scanningStatus
                visible: running
            }
        }

        Row {
            CheckBox {
                id: checkAllBox
                objectName: "checkAllBox"
                width: 50
                onClicked: root.viewModel.setAllCheckState(checked)
            }
            Repeater {
                model: [[2, "Model", 210], [3, "IP", 300], [4, "MAC address", 200], [5, "Port", 120],
                        [6, "Status", 270]]
                delegate: Label {
                    textFormat: Text.PlainText
                    objectName: "autoColumnTitle" + modelData[0]
                    width: modelData[2]
                    text: root.tr(modelData[1])
                          + (root.sortColumn === modelData[0] ? (root.sortOrder === Qt.AscendingOrder ? " ▲" : " ▼") : "")
                    color: "#c0c0c0"
                    MouseArea { anchors.fill: parent; onClicked: root.sortBy(modelData[0]) }
                }
            }
        }

        TableView {
            id: table
            objectName: "autoTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.viewModel
            columnWidthProvider: function (column) { return [0, 50, 210, 300, 200, 120, 270][column] }
            delegate: Rectangle {
                implicitHeight: 28
                color: highlightRole ? "#3a5a8c" : hoveredRole ? "#2c3e5c" : "transparent"
                CheckBox {
                    visible: column === 1
                    objectName: "rowCheck" + row
                    // model.display: a check box has a "display" property of
                    // its own (how it shows its text), which would hide the cell.
                    checked: column === 1 && !!model.display
                    // The click is taken by the mouse area below, which
                    // knows the keys held.
                    MouseArea {
                        anchors.fill: parent
                        enabled: column === 1
                        onClicked: root.checkCellClicked(row, !!model.display, mouse.modifiers)
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    visible: column !== 1
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 4
                    color: column === 6 && display === "IpConflict" ? "#ff5a5a"
                         : column === 6 && display === "InitDevicePassword" ? "orange"
                         : "#e0e0e0"
                    text: column === 6 ? root.viewModel.translate(display) : (display === undefined ? "" : display)
                }
                MouseArea {
                    enabled: column !== 1
                    anchors.fill: parent
                    hoverEnabled: true
                    onPressed: root.viewModel.setHighlightRow(row, mouse.modifiers)
                    onContainsMouseChanged: root.viewModel.setHoveredRow(row, containsMouse)
                }
            }
        }

        Label {
            textFormat: Text.PlainText
            objectName: "warningLine"
            Layout.alignment: Qt.AlignRight
            font.pixelSize: 11
            color: "#ff5a5a"
            text: {
                if (!root.viewModel)
                    return ""
                var parts = []
                if (root.viewModel.needPasswordCount > 0)
                    parts.push(root.tr("There are %1 devices that require initial password setting.")
                               .arg(root.viewModel.needPasswordCount))
                if (root.viewModel.conflictIpCount > 0)
                    parts.push(root.tr("There are %1 devices with conflict IPs").arg(root.viewModel.conflictIpCount))
                return parts.join(" ")
            }
        }

        RowLayout {
            Label { textFormat: Text.PlainText; text: root.tr("ID"); color: "white" }
            TextField { id: idField; objectName: "autoIdField"; Layout.preferredWidth: 160 }
            Label { textFormat: Text.PlainText; text: root.tr("Password"); color: "white" }
            TextField {
                id: passwordField
                objectName: "autoPasswordField"
                Layout.preferredWidth: 160
                echoMode: TextInput.Password
                onAccepted: if (idField.text !== "" && text !== "") root.register()
            }
            CheckBox {
                id: saveCredentialBox
                objectName: "autoSaveCredentialBox"
                palette.windowText: "white"
                text: root.tr("Save ID/password")
            }
            Button { objectName: "autoRegisterButton"; text: root.tr("Register"); onClicked: root.register() }
            Button {
                objectName: "initialPasswordButton"
                text: root.tr("Initial password")
                visible: root.viewModel && !root.viewModel.ipv6Mode
                onClicked: {
                    if (!root.viewModel.checkInitDeviceSelect())
                        root.messageText = root.tr("Please select initial password device.")
                    else {
                        newPasswordField.text = root.settings ? root.settings.autoRegisterPassword : ""
                        confirmPasswordField.text = ""
                        initialPasswordMessage.text = ""
                        initialPasswordDialog.open()
                    }
                }
            }
            Button {
                objectName: "ipConfigurationButton"
                text: root.tr("Ip Configuration")
                visible: root.viewModel && !root.viewModel.ipv6Mode
                onClicked: {
                    if (root.viewModel.selectedRowCount === 0) {
                        root.messageText = root.tr("Please select device.")
                        return
                    }
                    var first = root.viewModel.getFirstItemIp()
                    ipStartField.text = first !== "" ? first : "192.168.255.50"
                    ipGatewayField.text = root.gatewayOf(ipStartField.text)
                    ipIdField.text = root.settings ? root.settings.autoRegisterId : ""
                    ipPasswordField.text = root.settings ? root.settings.autoRegisterPassword : ""
                    ipConfigurationDialog.open()
                }
            }
        }

        Label {
            textFormat: Text.PlainText
            objectName: "autoMessageText"
            text: root.messageText
            color: "#ff8a65"
            visible: text !== ""
        }
    }

    Dialog {
        id: initialPasswordDialog
        objectName: "initialPasswordDialog"
        anchors.centerIn: parent
        width: 421
        height: 300
        modal: true
        title: root.tr("Initial password")
        ColumnLayout {
            anchors.fill: parent
            TextField { id: newPasswordField; objectName: "newPasswordField"; echoMode: TextInput.Password
                placeholderText: root.tr("Password") }
            TextField { id: confirmPasswordField; objectName: "confirmPasswordField"; echoMode: TextInput.Password
                placeholderText: root.tr("Confirm password") }
            Label { textFormat: Text.PlainText; id: initialPasswordMessage; color: "#ff8a65" }
            Button {
                objectName: "initialPasswordOkButton"
                text: root.tr("OK")
                onClicked: {
                    if (newPasswordField.text !== confirmPasswordField.text) {
                        initialPasswordMessage.text = root.tr("Please check password.")
                        return
                    }
                    root.viewModel.startInitPasswordSetting(newPasswordField.text)
                    initialPasswordDialog.close()
                }
            }
        }
    }

    Dialog {
        id: ipConfigurationDialog
        objectName: "ipConfigurationDialog"
        anchors.centerIn: parent
        width: 710
        height: 556
        modal: true
        title: root.tr("Ip Configuration")
        GridLayout {
            anchors.fill: parent
            columns: 2
            Label { textFormat: Text.PlainText; text: root.tr("ID") }
            TextField { id: ipIdField; objectName: "ipIdField"; placeholderText: root.tr("Input ID") }
            Label { textFormat: Text.PlainText; text: root.tr("Password") }
            TextField { id: ipPasswordField; objectName: "ipPasswordField"; echoMode: TextInput.Password }
            Label { textFormat: Text.PlainText; text: "DHCP" }
            CheckBox { id: dhcpBox; objectName: "dhcpBox"; text: root.tr("Enable") }
            Label { textFormat: Text.PlainText; text: root.tr("IP"); visible: !dhcpBox.checked }
            RowLayout {
                visible: !dhcpBox.checked
                TextField { id: ipStartField; objectName: "ipStartField"
                    onTextEdited: ipGatewayField.text = root.gatewayOf(text) }
                Label { textFormat: Text.PlainText; text: "~" }
                TextField { objectName: "ipEndField"; readOnly: true; text: ipStartField.text }
            }
            Label { textFormat: Text.PlainText; text: root.tr("Subnet mask"); visible: !dhcpBox.checked }
            TextField { id: ipMaskField; objectName: "ipMaskField"; visible: !dhcpBox.checked; text: "255.255.255.0" }
            Label { textFormat: Text.PlainText; text: root.tr("Port") }
            TextField { id: ipPortField; objectName: "ipPortField"; text: "80" }
            Label { textFormat: Text.PlainText; text: root.tr("Gateway"); visible: !dhcpBox.checked }
            TextField { id: ipGatewayField; objectName: "ipGatewayField"; visible: !dhcpBox.checked }
            Button {
                objectName: "ipConfigurationOkButton"
                text: root.tr("OK")
                onClicked: {
                    if (ipIdField.text === "" || ipPasswordField.text === "" || ipPortField.text === "")
                        return
                    ipConfigurationDialog.close()
                    root.applyIpSetting({ dhcp: dhcpBox.checked, id: ipIdField.text, password: ipPasswordField.text,
                                          port: ipPortField.text, start: ipStartField.text, mask: ipMaskField.text,
                                          gateway: ipGatewayField.text })
                }
            }
        }
    }

    Dialog {
        id: plainPasswordDialog
        objectName: "plainPasswordDialog"
        anchors.centerIn: parent
        width: 480
        height: 300
        modal: true
        title: root.tr("Password sent without encryption")
        ColumnLayout {
            anchors.fill: parent
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.tr("These devices cannot encrypt the password. It will be sent over the network as plain text.")
            }
            ListView {
                id: plainPasswordList
                Layout.fillWidth: true
                Layout.fillHeight: true
                delegate: Label { textFormat: Text.PlainText; text: modelData }
            }
            RowLayout {
                Button {
                    objectName: "plainPasswordSendButton"
                    text: root.tr("Send")
                    onClicked: {
                        for (var i = 0; i < plainPasswordList.model.length; ++i)
                            root.viewModel.confirmPlainPassword(plainPasswordList.model[i])
                        var a = root.pendingIpSetting
                        plainPasswordDialog.close()
                        root.viewModel.startIpSetting(a.dhcp, a.id, a.password, a.port, a.start, a.mask, a.gateway)
                    }
                }
                Button {
                    objectName: "plainPasswordSkipButton"
                    text: root.tr("Skip these devices")
                    onClicked: {
                        var a = root.pendingIpSetting
                        plainPasswordDialog.close()
                        root.viewModel.startIpSetting(a.dhcp, a.id, a.password, a.port, a.start, a.mask, a.gateway)
                    }
                }
            }
        }
    }
}
