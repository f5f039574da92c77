import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Qt.labs.platform 1.1 as Platform
import CorvaneStyle 1.0
import Corvane.Setup 1.0

// The firmware tab (firmwareView) and the restore tab: the device table with
// a file per row, "Apply to same model", and Update/Restore (Cancel while an
// update runs).
Item {
    id: tab
    property var configModel
    property bool firmwareView: true
    property bool shown: false
    property var messageDialog
    property int fileRow: -1
    readonly property bool updating: configModel ? configModel.isFirmwareUpdating : false

    onShownChanged: if (shown) refill()
    function refill() {
        configModel.reset(firmwareView ? DeviceConfigViewModel.FirmwareUpdateViewType
                                       : DeviceConfigViewModel.ConfigRestoreViewType)
    }
    function localPath(url) {
        if (typeof filePathConveter !== "undefined" && filePathConveter)
            return filePathConveter.getPathByUrl(url)
        return decodeURIComponent(url.toString().replace(/^file:\/\//, ""))
    }
    function pathTitle() {
        if (!firmwareView)
            return "Path"
        return (typeof versionManager !== "undefined" && versionManager && versionManager.z4Support) ? "Path"
                                                                                                     : QT_TRANSLATE_NOOP("CorvaneLinguist", "Recent version")
    }
    function okClicked() {
        if (updating) {
            cancelAsk.open()
            return
        }
        if (configModel.selectedRowCount === 0) {
            messageDialog.show(qsTranslate("CorvaneLinguist", "Please select device."))
            return
        }
        if (!configModel.isSetFilePath()) {
            messageDialog.show(qsTranslate("CorvaneLinguist", "Please select file path."))
            return
        }
        if (firmwareView)
            configModel.startUpdate(0)
        else if (configModel.isConfigRestoreRequirePassword())
            passwordDialog.open()
        else
            configModel.startConfigRestore(true, "")
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        CheckBox {
            id: sameModel
            objectName: "applySameModel"
            text: qsTranslate("CorvaneLinguist", "Apply to same model")
            palette.windowText: "white"
            checked: true
        }
        CorvaneTable {
            id: table
            objectName: tab.firmwareView ? "firmwareTable" : "restoreTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            enabled: !tab.updating
            model: tab.configModel
            // Hidden columns are zero wide. The names get the room: device
            // and channel texts carry model and name; the columns are fitted
            // to the page, the status taking what is left.
            fitColumns: true
            columns: tab.firmwareView
                     ? [{ title: "", width: 0, sortMode: 3 }, { title: "Check", width: 40, minWidth: 40, sortMode: 3 },
                        { title: "", width: 0, sortMode: 3 }, { title: "Device", width: 210, sortMode: 0 },
                        { title: "", width: 0, sortMode: 3 }, { title: "", width: 0, sortMode: 3 },
                        { title: "Channel", width: 200, sortMode: 0 }, { title: "IP", width: 100, sortMode: 0 },
                        { title: "Current version", width: 150, sortMode: 3 },
                        { title: tab.pathTitle(), width: 170, sortMode: 0 }, { title: "", width: 0, sortMode: 3 },
                        { title: "Status", width: 60, minWidth: 60, sortMode: 0 }]
                     : [{ title: "", width: 0, sortMode: 3 }, { title: "Check", width: 40, minWidth: 40, sortMode: 3 },
                        { title: "Model", width: 130, sortMode: 0 }, { title: "Device", width: 210, sortMode: 0 },
                        { title: "", width: 0, sortMode: 3 }, { title: "", width: 0, sortMode: 3 },
                        { title: "", width: 0, sortMode: 3 }, { title: "IP", width: 110, sortMode: 0 },
                        { title: "Current version", width: 140, sortMode: 3 }, { title: "Path", width: 230, sortMode: 0 },
                        { title: "", width: 0, sortMode: 3 }, { title: "Status", width: 110, minWidth: 60, sortMode: 0 }]
            onAllChecked: tab.configModel.setAllCheckState(checked)
            cellDelegate: DeviceMaintenanceCell {
                configModel: tab.configModel
                firmwareView: tab.firmwareView
                onFileRequested: { tab.fileRow = row; fileDialog.open() }
            }
        }
        Button {
            objectName: "maintenanceOk"
            Layout.alignment: Qt.AlignRight
            text: tab.updating ? qsTranslate("CorvaneLinguist", "Cancel")
                               : (tab.firmwareView ? qsTranslate("CorvaneLinguist", "Update")
                                                   : qsTranslate("CorvaneLinguist", "Restore"))
            onClicked: tab.okClicked()
        }
    }

    Platform.FileDialog {
        id: fileDialog
        nameFilters: [qsTranslate("CorvaneLinguist", "Upload files") + (tab.firmwareView ? " (*.img)" : " (*.bin *.dat)"),
                      qsTranslate("CorvaneLinguist", "All files") + " (*)"]
        onAccepted: {
            if (tab.firmwareView)
                tab.configModel.setServerUpdateMode(tab.fileRow, false)
            tab.configModel.setSameFile(sameModel.checked, tab.fileRow, tab.localPath(file))
        }
    }

    DeviceConfigPasswordRequired {
        id: passwordDialog
        confirm: false
        onPasswordGiven: tab.configModel.startConfigRestore(true, password)
    }

    CorvaneSetupAskDialog {
        id: cancelAsk
        anchors.centerIn: parent
        msg: qsTranslate("CorvaneLinguist", "Firmware update in progress.") + "\n"
             + qsTranslate("CorvaneLinguist", "Do you want to suspend the firmware upgrade?")
        onAccepted: { tab.configModel.cancelFirmwareUpdate(); tab.refill() }
    }
}
