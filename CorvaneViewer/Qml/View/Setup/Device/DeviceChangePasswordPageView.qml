import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import CorvaneStyle 1.0
import Corvane.Setup 1.0

// The password-change tab: the ticked devices get a new login password; the
// stored credential follows and the devices reconnect with it. Devices
// whose password has expired say so in their status.
Item {
    id: tab
    property var configModel
    property bool shown: false
    property var messageDialog

    onShownChanged: {
        if (!shown)
            return
        current.text = ""
        password.text = ""
        confirm.text = ""
        configModel.reset(DeviceConfigViewModel.PasswordChangeViewType)
    }
    function change() {
        if (configModel.selectedRowCount === 0) {
            messageDialog.show(qsTranslate("CorvaneLinguist", "Please select device."))
            return
        }
        if (current.text === "" || password.text === "" || confirm.text === "") {
            messageDialog.show(qsTranslate("CorvaneLinguist", "Please enter password."))
            return
        }
        if (password.text !== confirm.text) {
            messageDialog.show(qsTranslate("CorvaneLinguist", "Passwords didn't matched."))
            return
        }
        if (typeof versionManager !== "undefined" && versionManager && versionManager.z4Support
                && typeof passwordStrengthChecker !== "undefined" && passwordStrengthChecker
                && passwordStrengthChecker.test(password.text) !== 0) {
            messageDialog.show(qsTranslate("CorvaneLinguist", "The password doesn't follow the rules."))
            return
        }
        configModel.startChangePasswordSetting(current.text, password.text)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        CorvaneTable {
            objectName: "passwordTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: tab.configModel
            columns: [{ title: "", width: 0, sortMode: 3 }, { title: "Check", width: 40, sortMode: 3 },
                      { title: "Model", width: 160, sortMode: 0 }, { title: "Device", width: 200, sortMode: 0 },
                      { title: "IP", width: 140, sortMode: 0 }, { title: "Status", width: 260, sortMode: 0 }]
            onAllChecked: tab.configModel.setAllCheckState(checked)
            cellDelegate: DeviceMaintenanceCell { configModel: tab.configModel; firmwareView: false }
        }
        GridLayout {
            columns: 2
            Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "Current password"); color: "white" }
            CorvaneTextField { id: current; objectName: "currentPassword"; echoMode: TextInput.Password }
            Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "Password"); color: "white" }
            CorvaneTextField { id: password; objectName: "newPassword"; echoMode: TextInput.Password }
            Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "Confirm password"); color: "white" }
            CorvaneTextField { id: confirm; objectName: "confirmPassword"; echoMode: TextInput.Password }
        }
        Button {
            objectName: "changePasswordButton"
            Layout.alignment: Qt.AlignRight
            text: qsTranslate("CorvaneLinguist", "Change")
            onClicked: tab.change()
        }
    }
}
