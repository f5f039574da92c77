import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import CorvaneStyle 1.0
import Corvane.Setup 1.0

// The Maintenance page: one device table shared by four tabs (firmware
// update, restore, backup, password change); each tab re-fills it when it
// is shown. Leaving the firmware tab while an update runs asks first.
Rectangle {
    id: page
    objectName: "deviceMaintenanceView"
    color: "#1f2126"

    property alias configModel: configModel
    property int currentTab: 0
    property int pendingTab: -1

    DeviceConfigViewModel { id: configModel }

    function showTab(tab) {
        if (tab === currentTab)
            return
        if (currentTab === 0 && configModel.isFirmwareUpdating) {
            pendingTab = tab
            cancelAsk.open()
            return
        }
        currentTab = tab
    }
    // The menu's entries that open a tab of this page.
    function openTab(tab) { showTab(tab) }

    RowLayout {
        id: tabs
        anchors { top: parent.top; left: parent.left; margins: 12 }
        spacing: 4
        Repeater {
            model: [qsTranslate("CorvaneLinguist", "Firmware update"), qsTranslate("CorvaneLinguist", "Restore"),
                    qsTranslate("CorvaneLinguist", "Backup"), qsTranslate("CorvaneLinguist", "Password change")]
            Button {
                objectName: "maintenanceTab_" + index
                text: modelData
                checkable: true
                checked: page.currentTab === index
                onClicked: page.showTab(index)
            }
        }
    }

    StackLayout {
        anchors { top: tabs.bottom; left: parent.left; right: parent.right; bottom: parent.bottom; margins: 12 }
        currentIndex: page.currentTab
        DeviceFirmwareRestorePageView {
            objectName: "firmwareUpdatePage"
            configModel: configModel
            firmwareView: true
            shown: page.visible && page.currentTab === 0
            messageDialog: message
        }
        DeviceFirmwareRestorePageView {
            objectName: "configRestorePage"
            configModel: configModel
            firmwareView: false
            shown: page.visible && page.currentTab === 1
            messageDialog: message
        }
        DeviceConfigBackupPageView {
            objectName: "configBackupPage"
            configModel: configModel
            shown: page.visible && page.currentTab === 2
            messageDialog: message
        }
        DeviceChangePasswordPageView {
            objectName: "changePasswordPage"
            configModel: configModel
            shown: page.visible && page.currentTab === 3
            messageDialog: message
        }
    }

    CorvaneMessageDialog { id: message; objectName: "maintenanceMessage" }

    CorvaneSetupAskDialog {
        id: cancelAsk
        objectName: "maintenanceCancelAsk"
        anchors.centerIn: parent
        msg: qsTranslate("CorvaneLinguist", "Firmware update in progress.") + "\n"
             + qsTranslate("CorvaneLinguist", "Do you want to suspend the firmware upgrade?")
        onAccepted: {
            configModel.cancelFirmwareUpdate()
            if (page.pendingTab >= 0)
                page.currentTab = page.pendingTab
            page.pendingTab = -1
        }
        onRejected: page.pendingTab = -1
    }
}
