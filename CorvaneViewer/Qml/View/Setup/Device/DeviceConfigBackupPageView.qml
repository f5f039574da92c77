import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Dialogs 1.3 as Dialogs
import Qt.labs.platform 1.1 as Platform
import CorvaneStyle 1.0
import Corvane.Setup 1.0

// The backup tab: tick devices, choose a folder, say whether files of an
// earlier backup there may be replaced, give a key when a ticked device can
// encrypt its backup.
Item {
    id: tab
    property var configModel
    property bool shown: false
    property var messageDialog
    property string folder: ""

    onShownChanged: if (shown) configModel.reset(DeviceConfigViewModel.ConfigBackupViewType)
    function localPath(url) {
        if (typeof filePathConveter !== "undefined" && filePathConveter)
            return filePathConveter.getPathByUrl(url)
        return decodeURIComponent(url.toString().replace(/^file:\/\//, ""))
    }
    // After a folder is chosen (the dialog, or a test): files of an earlier
    // backup there are replaced only when the user says so.
    function folderChosen(path) {
        folder = path
        const existing = configModel.existingBackupFiles(folder)
        if (existing.length > 0) {
            overwriteAsk.msg = qsTranslate("CorvaneLinguist", "The backup file already exists. Do you want to overwrite it?")
                    + "\n" + existing.join("\n")
            overwriteAsk.open()
        } else {
            startBackup()
        }
    }
    function startBackup() {
        if (configModel.isConfigBackupRequirePassword())
            passwordDialog.open()
        else
            configModel.startConfigBackup(folder, "")
    }

    Connections {
        target: tab.configModel
        function onBackupFolderRefused(path) {
            tab.messageDialog.show(qsTranslate("CorvaneLinguist", "The folder could not be found.") + "\n" + path)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        CorvaneTable {
            objectName: "backupTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: tab.configModel
            columns: [{ title: "", width: 0, sortMode: 3 }, { title: "Check", width: 40, sortMode: 3 },
                      { title: "Model", width: 160, sortMode: 0 }, { title: "Device", width: 200, sortMode: 0 },
                      { title: "IP", width: 140, sortMode: 0 }, { title: "Version", width: 180, sortMode: 0 },
                      { title: "Status", width: 220, sortMode: 0 }]
            onAllChecked: tab.configModel.setAllCheckState(checked)
            cellDelegate: DeviceMaintenanceCell { configModel: tab.configModel; firmwareView: false }
        }
        Button {
            objectName: "backupButton"
            Layout.alignment: Qt.AlignRight
            text: qsTranslate("CorvaneLinguist", "Backup")
            onClicked: {
                if (tab.configModel.selectedRowCount === 0)
                    tab.messageDialog.show(qsTranslate("CorvaneLinguist", "Please select device."))
                else
                    folderDialog.open()
            }
        }
    }

    // The chosen folder is the dialog's selection (fileUrl); where it was
    // looking when it closed can be another. With several selected (a row
    // picked, then a path typed) the last one; with none (the folder it
    // shows was chosen) that folder.
    Dialogs.FileDialog {
        id: folderDialog
        selectFolder: true
        folder: Platform.StandardPaths.writableLocation(Platform.StandardPaths.DocumentsLocation)
        onAccepted: tab.folderChosen(tab.localPath(fileUrl.toString().length > 0 ? fileUrl : (fileUrls.length > 0 ? fileUrls[fileUrls.length - 1] : folder)))
    }

    CorvaneSetupAskDialog {
        id: overwriteAsk
        objectName: "backupOverwriteAsk"
        anchors.centerIn: parent
        offerDontAskAgain: false
        onAccepted: tab.startBackup()
    }

    DeviceConfigPasswordRequired {
        id: passwordDialog
        confirm: true
        onPasswordGiven: tab.configModel.startConfigBackup(tab.folder, password)
    }
}
