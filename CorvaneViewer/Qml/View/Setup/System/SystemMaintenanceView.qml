import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3 as Dialogs
import Qt.labs.platform 1.1 as Platform
import CorvaneStyle 1.0

// The system maintenance page: versions and the viewer update, the log
// folder, the service's backup, restore and reset, and the licence text.
Rectangle {
    id: page
    objectName: "systemMaintenanceView"
    color: "#1f2126"

    readonly property var model: typeof systemMaintenanceViewModel !== "undefined" ? systemMaintenanceViewModel : null
    readonly property bool partnerEdition: typeof versionManager !== "undefined" && versionManager
                                           && versionManager.z4Support === 1
    property alias messageBox: messageBox
    property alias resetDialog: resetDialog

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }
    function localPath(url) {
        if (typeof filePathConveter !== "undefined" && filePathConveter)
            return filePathConveter.getPathByUrl(url)
        return decodeURIComponent(url.toString().replace(/^file:\/\//, ""))
    }

    onVisibleChanged: if (visible && model) model.checkUpdate()
    Component.onCompleted: if (visible && model) model.checkUpdate()

    Connections {
        target: page.model
        function onShowMessageBox(tile, text, bQuit, fileName) {
            messageBox.quit = bQuit
            messageBox.show(bQuit ? tile + " " + text : tile + " " + text + "\n" + fileName)
        }
        function onUpdateresultChanged(updateresult) {
            if (updateresult === false)
                failureBox.show(page.tr("The download could not be completed. Please try again later."))
        }
    }

    Label {
        textFormat: Text.PlainText
        id: title
        x: 16; y: 12
        text: page.tr("Maintenance")
        color: "white"; font.pixelSize: 20; font.bold: true
    }

    Grid {
        anchors { left: parent.left; top: title.bottom; margins: 16 }
        columns: 2
        columnSpacing: 24
        rowSpacing: 14

        Label { textFormat: Text.PlainText; text: page.tr("Current version"); color: "white" }
        Label {
            textFormat: Text.PlainText
            objectName: "currentVersion"
            text: Qt.application.version + ", " + (page.model ? page.model.buildDate : "")
            color: "white"
        }

        Label { textFormat: Text.PlainText; text: page.tr("Latest version"); color: "white" }
        Column {
            spacing: 4
            Row {
                spacing: 12
                Label { textFormat: Text.PlainText; objectName: "latestVersion"; text: page.model ? page.model.latestversion : "-"; color: "white" }
                Label {
                    textFormat: Text.PlainText
                    objectName: "updateLink"
                    readonly property bool active: page.model ? page.model.needUpdate === true : false
                    text: "<u>" + page.tr("Update") + "</u>"
                    color: active ? "#5aa0ff" : "#5f6670"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: if (parent.active) page.model.startUpdate(0)
                    }
                }
            }
            UpdateProgress { model: page.model }
        }

        Label { textFormat: Text.PlainText; text: page.tr("Log"); color: "white" }
        Label {
            textFormat: Text.PlainText
            objectName: "logLink"
            text: "<u>" + page.tr("Open") + "</u>"
            color: "#5aa0ff"
            MouseArea { anchors.fill: parent; onClicked: page.model.openLogDir() }
        }

        Label { textFormat: Text.PlainText; text: page.tr("Backup"); color: "white" }
        Label {
            textFormat: Text.PlainText
            objectName: "backupLink"
            text: "<u>" + page.tr("Backup") + "</u>"
            color: "#5aa0ff"
            MouseArea { anchors.fill: parent; onClicked: folderDialog.open() }
        }

        Label { textFormat: Text.PlainText; text: page.tr("Restore"); color: "white" }
        Label {
            textFormat: Text.PlainText
            objectName: "restoreLink"
            text: "<u>" + page.tr("Restore") + "</u>"
            color: "#5aa0ff"
            MouseArea { anchors.fill: parent; onClicked: fileDialog.open() }
        }

        Label { textFormat: Text.PlainText; text: page.tr("reset"); color: "white" }
        Label {
            textFormat: Text.PlainText
            objectName: "resetLink"
            text: "<u>" + page.tr("reset") + "</u>"
            color: "#5aa0ff"
            MouseArea { anchors.fill: parent; onClicked: resetDialog.open() }
        }

        Label { textFormat: Text.PlainText; text: page.tr("Opensource license"); color: "white" }
        Label {
            textFormat: Text.PlainText
            objectName: "licenseLink"
            text: "<u>" + page.tr("View") + "</u>"
            color: "#5aa0ff"
            MouseArea { anchors.fill: parent; onClicked: page.model.openSourceLicense() }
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
        onAccepted: page.model.startBackup(page.localPath(fileUrl.toString().length > 0 ? fileUrl : (fileUrls.length > 0 ? fileUrls[fileUrls.length - 1] : folder)),
                                           !page.partnerEdition)
    }
    Platform.FileDialog {
        id: fileDialog
        title: page.tr("Please choose a file")
        folder: Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation)
        nameFilters: [page.tr("Upload files (*.mbk)")]
        onAccepted: page.model.startRestore(page.localPath(file))
    }

    CorvaneSetupAskDialog {
        id: resetDialog
        objectName: "resetAskDialog"
        anchors.centerIn: parent
        msg: page.tr("Do you want to reset it? After reset, the program resumes.")
        onAboutToShow: dontAskAgain = false
        onAccepted: page.model.startReset()
    }

    CorvaneMessageDialog {
        id: messageBox
        objectName: "maintenanceMessage"
        property bool quit: false
        onClosed: if (quit) page.model.restartApplication()
    }
    CorvaneMessageDialog { id: failureBox; objectName: "updateFailureMessage" }
}
