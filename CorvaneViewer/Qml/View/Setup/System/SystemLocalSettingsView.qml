import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3 as Dialogs
import CorvaneStyle 1.0

// This computer's viewer settings: language (a change restarts the
// program), live buffer, local recording folder, length and format, start
// with the desktop session, hardware decoding and the USB keyboard switch.
Rectangle {
    id: page
    objectName: "systemLocalSettingsView"
    color: "#1f2126"

    readonly property var settings: typeof localSettingViewModel !== "undefined" ? localSettingViewModel : null
    readonly property var controllerManager: typeof gControllerManager !== "undefined" ? gControllerManager : null
    readonly property var languages: typeof languageManager !== "undefined" ? languageManager : null
    readonly property bool partnerEdition: typeof versionManager !== "undefined" && versionManager
                                           && versionManager.z4Support === 1
    readonly property var bufferValues: [0, 100, 200, 300, 400, 500]
    readonly property var timeValues: [5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120]
    property alias languageBox: languageBox
    property alias askDialog: askDialog
    property alias messageBox: messageBox

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    function languageNames() {
        var names = []
        if (!languages)
            return names
        for (var i = 0; i < 24; ++i)
            names.push(languages.getLanguageString(i))
        return names
    }
    function shownLanguages() {
        var all = languageNames()
        if (!partnerEdition)
            return all
        return all.filter(function (name) { return name.indexOf("Korean") === 0 || name.indexOf("English") === 0 })
    }
    function localPath(url) {
        if (typeof filePathConveter !== "undefined" && filePathConveter)
            return filePathConveter.getPathByUrl(url)
        return decodeURIComponent(url.toString().replace(/^file:\/\//, ""))
    }

    function load() {
        if (!settings)
            return
        languageBox.currentIndex = Math.max(0, languageBox.model.indexOf(settings.language))
        bufferBox.currentIndex = Math.max(0, bufferValues.indexOf(settings.liveBufferLength))
        timeBox.currentIndex = Math.max(0, timeValues.indexOf(settings.localRecordingTime))
        folderField.text = settings.localRecordingPath
        formatBox.currentIndex = settings.localRecordingFormat
        autoStart.checked = settings.autoStart
        hwDecoding.checked = settings.useHwDecoding
        controller.checked = settings.useController
    }

    function save() {
        settings.language = languageBox.currentText
        settings.liveBufferLength = bufferValues[bufferBox.currentIndex]
        settings.localRecordingTime = timeValues[timeBox.currentIndex]
        settings.localRecordingPath = folderField.text
        settings.localRecordingFormat = formatBox.currentIndex
        settings.autoStart = autoStart.checked
        settings.useHwDecoding = hwDecoding.checked
        settings.useController = controller.checked
        settings.saveSetting()
    }

    function apply() {
        if (languageBox.currentText !== settings.language)
            askDialog.open()
        else
            save()
    }

    onVisibleChanged: if (visible) load()
    Component.onCompleted: load()

    Connections {
        target: page.settings
        function onShowMessageBox(text, bQuit) {
            messageBox.quit = bQuit
            messageBox.show(text)
        }
    }

    // The USB keyboard's thread reports each time it found and opened the
    // keyboard; the page says so for a moment.
    Connections {
        target: page.controllerManager
        ignoreUnknownSignals: true
        function onControllerConnectStatusChanged() {
            controllerNotice.showMessage(page.tr("Controller connected"))
        }
    }

    Label {
        textFormat: Text.PlainText
        id: title
        x: 16; y: 12
        text: page.tr("Local Settings")
        color: "white"; font.pixelSize: 20; font.bold: true
    }

    Grid {
        anchors { left: parent.left; top: title.bottom; margins: 16 }
        columns: 2
        columnSpacing: 24
        rowSpacing: 10
        verticalItemAlignment: Grid.AlignVCenter

        Label { textFormat: Text.PlainText; text: page.tr("Language"); color: "white" }
        ComboBox { id: languageBox; objectName: "languageBox"; width: 240; model: page.shownLanguages() }

        Label { textFormat: Text.PlainText; text: page.tr("Live buffer"); color: "white" }
        ComboBox {
            id: bufferBox
            objectName: "bufferBox"
            width: 240
            model: page.bufferValues.map(function (v) { return v + " ms" })
        }

        Label { textFormat: Text.PlainText; text: page.tr("Local recording folder"); color: "white" }
        Row {
            spacing: 8
            CorvaneTextField { id: folderField; objectName: "recordingFolder"; width: 240; readOnly: true }
            Button { objectName: "recordingFolderChange"; text: page.tr("Change"); onClicked: folderDialog.open() }
        }

        Label { textFormat: Text.PlainText; text: page.tr("Local recording time"); color: "white" }
        ComboBox {
            id: timeBox
            objectName: "recordingTimeBox"
            width: 240
            model: page.timeValues.map(function (v) { return v + " " + page.tr("minute") })
        }

        Label { textFormat: Text.PlainText; text: page.tr("Local recording format"); color: "white" }
        ComboBox {
            id: formatBox
            objectName: "recordingFormatBox"
            width: 240
            model: ["Matroska (*.mkv)", "Corvane Media (*.kvx)"]
        }

        Label { textFormat: Text.PlainText; text: " " }
        CheckBox { id: autoStart; objectName: "autoStartBox"; text: page.tr("Auto run when OS start"); palette.windowText: "white" }

        Label { textFormat: Text.PlainText; text: " "; visible: hwDecoding.visible }
        CheckBox {
            id: hwDecoding
            objectName: "hwDecodingBox"
            palette.windowText: "white"
            text: page.tr("Use H/W acceleration")
            visible: typeof decoderManager === "undefined" || !decoderManager
                     || typeof decoderManager.supportsHardwareDecoding !== "function"
                     || decoderManager.supportsHardwareDecoding()
        }

        Label { textFormat: Text.PlainText; text: " "; visible: controller.visible }
        CheckBox {
            id: controller
            objectName: "controllerBox"
            palette.windowText: "white"
            text: page.tr("Enable Controller") + " (KPD-4100/4101)"
            visible: Qt.platform.os !== "osx"
        }

        Label { textFormat: Text.PlainText; text: " " }
        Button { objectName: "localSettingsOk"; text: page.tr("OK"); onClicked: page.apply() }
    }

    CorvaneSetupApplyResultMessage {
        id: controllerNotice
        objectName: "controllerConnectedNotice"
        anchors { right: parent.right; top: parent.top; margins: 16 }
    }

    // The chosen folder is the dialog's selection (fileUrl); where it was
    // looking when it closed can be another. With several selected (a row
    // picked, then a path typed) the last one; with none (the folder it
    // shows was chosen) that folder.
    Dialogs.FileDialog {
        id: folderDialog
        selectFolder: true
        folder: "file://" + folderField.text
        onAccepted: folderField.text = page.localPath(fileUrl.toString().length > 0 ? fileUrl : (fileUrls.length > 0 ? fileUrls[fileUrls.length - 1] : folder))
    }

    CorvaneSetupAskDialog {
        id: askDialog
        objectName: "languageAskDialog"
        anchors.centerIn: parent
        msg: page.tr("Do you want to change language? After change language, the program will restart.")
        onAccepted: page.save()
    }

    CorvaneMessageDialog {
        id: messageBox
        objectName: "localSettingsMessage"
        property bool quit: false
        onClosed: if (quit && typeof systemMaintenanceViewModel !== "undefined" && systemMaintenanceViewModel)
                      systemMaintenanceViewModel.restartApplication()
    }
}
