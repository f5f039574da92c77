import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.Setup 1.0
import CorvaneStyle 1.0

// The LDAP page: the directory's settings on the left; after a successful
// search (and "OK", which saves the settings) the users found on the right,
// with tick boxes, the group to register them in and "Register".
Rectangle {
    id: page
    objectName: "ldapView"
    color: "#1f2126"

    property alias ldapModel: ldap
    property alias resultDialog: resultDialog
    property alias busy: busy

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    function apply() {
        var failure = ""
        if (urlField.text === "") failure = "Please enter the Server URL."
        else if (!ldap.isServerUrl(urlField.text)) failure = "Please check the Server URL."
        else if (dnField.text === "") failure = "Please enter the Admin DN."
        else if (passwordField.text === "") failure = "Please enter password."
        else if (baseField.text === "") failure = "Please enter the Search Base."
        ldap.clear()
        if (failure !== "") {
            messageDialog.show(tr(failure))
            right.visible = false
            table.allCheckedState = false
            return
        }
        busy.open()
        ldap.serverUrl = urlField.text
        ldap.adminDN = dnField.text
        ldap.password = passwordField.text
        ldap.searchBase = baseField.text
        ldap.searchFilter = filterField.text
        ldap.checkLdapServerUrl()
    }

    function register() {
        // The users are registered into the group the administrator picks:
        // none is chosen for him, least of all the administrators' group.
        if (groupBox.currentIndex < 0) {
            messageDialog.show(tr("Please select a user group."))
            return
        }
        if (ldap.checkDuplicateUser())
            overwriteDialog.open()
        else
            ldap.registerLdapUser(groupBox.currentText)
    }

    // The page's state on being shown: the stored settings and the groups,
    // none of them chosen.
    function showSettings() {
        ldap.loadLdapSetting()
        groupBox.model = ldap.getUserGroupList()
        groupBox.currentIndex = -1
        urlField.text = ldap.serverUrl.toString()
        dnField.text = ldap.adminDN
        baseField.text = ldap.searchBase
        filterField.text = ldap.searchFilter
        passwordField.text = ""
    }

    LdapUserViewModel { id: ldap }

    // The set-up window makes the page when it is first shown, so no change
    // of visibility announces that first visit.
    Component.onCompleted: showSettings()
    onVisibleChanged: {
        if (visible) {
            showSettings()
        } else {
            ldap.loadLdapSetting()
            right.visible = false
            table.allCheckedState = false
            ldap.clear()
        }
    }

    Connections {
        target: ldap
        function onConnCompleted(connSuccess, searchSuccess, isServerChanged, fetchedUserCnt, error) {
            busy.close()
            // The password served this search only.
            passwordField.text = ""
            ldap.password = ""
            if (connSuccess && searchSuccess) {
                var text = page.tr("Connection is successful") + "\n" + page.tr("ID founded") + " : " + fetchedUserCnt
                if (isServerChanged)
                    text += "\n\n" + page.tr("Changing LDAP server URL will result in removing for all LDAP fetched users in Corvane Viewer's user list.")
                            + "\n" + page.tr("If you are using with LDAP ID now, you have to use new registered ID from next login.")
                countLabel.text = page.tr("Result : ") + fetchedUserCnt + page.tr(" user found")
                resultDialog.text = text
                resultDialog.offerOk = true
            } else {
                resultDialog.text = (connSuccess ? page.tr("Search Failed") : page.tr("Connection to LDAP server is failed."))
                                    + "\n" + error
                resultDialog.offerOk = false
                right.visible = false
            }
            resultDialog.open()
        }
        function onResultMessage(success, msg) { result.showMessage(page.tr(success ? "Success" : "Failed")) }
    }

    Label {
        textFormat: Text.PlainText
        id: title
        x: 16; y: 12
        text: "LDAP"
        color: "white"; font.pixelSize: 20; font.bold: true
    }

    Column {
        id: left
        anchors { left: parent.left; top: title.bottom; margins: 16 }
        width: 320
        spacing: 6
        Label { textFormat: Text.PlainText; text: page.tr("Server URL"); color: "white" }
        CorvaneTextField { id: urlField; objectName: "ldapUrl"; width: 300; placeholderText: "ldap://" }
        Label { textFormat: Text.PlainText; text: page.tr("Admin DN"); color: "white" }
        CorvaneTextField { id: dnField; objectName: "ldapAdminDn"; width: 300 }
        Label { textFormat: Text.PlainText; text: page.tr("Password"); color: "white" }
        CorvaneTextField { id: passwordField; objectName: "ldapPassword"; width: 300; echoMode: TextInput.Password }
        Label { textFormat: Text.PlainText; text: page.tr("Search base"); color: "white" }
        CorvaneTextField { id: baseField; objectName: "ldapSearchBase"; width: 300 }
        Label { textFormat: Text.PlainText; text: page.tr("Search filter") + " (" + page.tr("optional") + ")"; color: "white" }
        CorvaneTextField { id: filterField; objectName: "ldapSearchFilter"; width: 300 }
        Row {
            spacing: 8
            Button { objectName: "ldapApply"; text: page.tr("Apply"); onClicked: page.apply() }
            CorvaneSetupApplyResultMessage { id: result; objectName: "ldapResult"; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    Item {
        id: right
        objectName: "ldapRight"
        visible: false
        anchors { left: left.right; right: parent.right; top: title.bottom; bottom: parent.bottom; margins: 16 }
        CorvaneTable {
            id: table
            objectName: "ldapTable"
            anchors { left: parent.left; right: parent.right; top: parent.top; bottom: footer.top; bottomMargin: 8 }
            model: ldap
            columns: [{ title: "Check", width: 40, sortMode: 3 }, { title: "ID", width: 130, sortMode: 3 },
                      { title: "Name", width: 130, sortMode: 3 }, { title: "E-mail", width: 130, sortMode: 3 },
                      { title: "DN", width: 130, sortMode: 3 }]
            onAllChecked: ldap.setAllCheckState(checked)
            cellDelegate: Rectangle {
                implicitHeight: 28
                color: highlightRole ? "#35507a" : (hoveredRole ? "#2c3038" : "transparent")
                clip: true
                CheckBox {
                    objectName: column === 0 ? "ldapCheck_" + row : ""
                    visible: column === 0
                    anchors.centerIn: parent
                    checked: column === 0 && model.display === true
                    onClicked: {
                        ldap.setCheckState(row, !checked)
                        ldap.setHighlightRow(row, 0)
                        if (!checked) table.allCheckedState = false
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    visible: column > 0
                    anchors.fill: parent
                    leftPadding: 6
                    rightPadding: column === 1 && ldap.isDuplicateID(row) ? 20 : 0
                    verticalAlignment: Text.AlignVCenter
                    objectName: column === 1 ? "ldapId_" + row : ""
                    text: column > 0 && model.display !== undefined ? model.display : ""
                    color: "white"
                    elide: Text.ElideRight
                }
                Label {
                    textFormat: Text.PlainText
                    id: infoIcon
                    objectName: column === 1 ? "ldapExists_" + row : ""
                    visible: column === 1 && ldap.isDuplicateID(row)
                    anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                    text: "\u24D8"
                    color: "#9fd0ff"
                    ToolTip.visible: infoArea.containsMouse
                    ToolTip.text: page.tr("ID Already Exists")
                    MouseArea { id: infoArea; anchors.fill: parent; hoverEnabled: true }
                }
                MouseArea {
                    id: cellArea
                    enabled: column > 0
                    anchors.fill: parent
                    hoverEnabled: true
                    // The directory's text, shown as it is.
                    CorvanePlainToolTip {
                        visible: column === 4 && cellArea.containsMouse
                        text: column === 4 && model.display !== undefined ? model.display : ""
                    }
                    onEntered: ldap.setHoveredRow(row, true)
                    onExited: ldap.setHoveredRow(row, false)
                    onPressed: ldap.setHighlightRow(row, mouse.modifiers)
                }
            }
        }
        Row {
            id: footer
            anchors { left: parent.left; bottom: parent.bottom }
            spacing: 8
            Label { textFormat: Text.PlainText; id: countLabel; objectName: "ldapCount"; color: "white"; anchors.verticalCenter: parent.verticalCenter }
            ComboBox {
                id: groupBox
                objectName: "ldapGroup"
                width: 200
                displayText: currentIndex < 0 ? page.tr("Select a user group") : currentText
            }
            Button {
                objectName: "ldapRegister"
                text: page.tr("Register")
                enabled: ldap.selectedRowCount > 0
                onClicked: page.register()
            }
        }
    }

    Popup {
        id: busy
        objectName: "ldapBusy"
        modal: true
        anchors.centerIn: parent
        closePolicy: Popup.NoAutoClose
        BusyIndicator { running: busy.visible }
    }

    Dialog {
        id: resultDialog
        objectName: "ldapResultDialog"
        modal: true
        anchors.centerIn: parent
        property alias text: resultText.text
        property bool offerOk: false
        // A failure only informs: it offers Close, not a Cancel of nothing.
        standardButtons: offerOk ? (Dialog.Ok | Dialog.Cancel) : Dialog.Close
        Label { textFormat: Text.PlainText; id: resultText; objectName: "ldapResultText"; wrapMode: Text.Wrap; width: 360 }
        onAccepted: {
            if (!offerOk)
                return
            ldap.updateLdapSetting()
            right.visible = true
        }
    }

    Dialog {
        id: overwriteDialog
        objectName: "ldapOverwriteDialog"
        modal: true
        anchors.centerIn: parent
        standardButtons: Dialog.Ok | Dialog.Cancel
        Label { textFormat: Text.PlainText; text: page.tr("This ID is already in use. Do you want to overwrite user information? "); wrapMode: Text.Wrap; width: 360 }
        onAccepted: ldap.registerLdapUser(groupBox.currentText)
    }

    CorvaneMessageDialog { id: messageDialog; objectName: "ldapMessage" }
}
