import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import CorvaneMediaFramework 1.0

// The masked export of the masking screen's file: where to, which part of
// the file (to the millisecond), the output's password and signature, and
// how the job goes; once it has written anything, a button opens its folder.
ColumnLayout {
    id: exportView
    objectName: "maskingExportSettingView"

    property var player: null
    // The file's recorded span as the player reports it.
    property var span: []
    readonly property alias range: exportRange
    readonly property var exportModel: player ? player.maskingExportProgressModel : null
    // The file can be masked (.kvx or .qel).
    property bool fileSupported: false

    spacing: 6
    onSpanChanged: exportRange.setSpan(span)

    MaskingExportRange { id: exportRange }

    RowLayout {
        Layout.fillWidth: true
        Label { textFormat: Text.PlainText; color: "#dddddd"; text: qsTranslate("CorvaneLinguist", "Export") }
        TextField {
            id: exportFolder
            objectName: "maskingExportFolder"
            Layout.fillWidth: true
            placeholderText: qsTranslate("CorvaneLinguist", "Folder")
        }
        TextField {
            id: exportName
            objectName: "maskingExportName"
            Layout.preferredWidth: 160
            text: "Export"
        }
        ComboBox {
            id: exportFormat
            objectName: "maskingExportFormat"
            Layout.preferredWidth: 90
            model: [".kvx", ".mkv"]
        }
    }
    // The part of the file to export, as times from its start; a .kvx copy
    // may be locked with a password of its own and is signed.
    RowLayout {
        Layout.fillWidth: true
        Label { textFormat: Text.PlainText; color: "#dddddd"; text: qsTranslate("CorvaneLinguist", "From") }
        TextField {
            objectName: "maskingExportFrom"
            Layout.preferredWidth: 120
            enabled: exportRange.known
            text: exportRange.fromText
            inputMethodHints: Qt.ImhPreferNumbers
            onEditingFinished: {
                exportRange.setFromText(text)
                text = Qt.binding(function () { return exportRange.fromText })
            }
        }
        Label { textFormat: Text.PlainText; color: "#dddddd"; text: qsTranslate("CorvaneLinguist", "To") }
        TextField {
            objectName: "maskingExportTo"
            Layout.preferredWidth: 120
            enabled: exportRange.known
            text: exportRange.toText
            inputMethodHints: Qt.ImhPreferNumbers
            onEditingFinished: {
                exportRange.setToText(text)
                text = Qt.binding(function () { return exportRange.toText })
            }
        }
        CheckBox {
            id: exportUsePassword
            objectName: "maskingExportUsePassword"
            text: qsTranslate("CorvaneLinguist", "Password")
            enabled: exportFormat.currentIndex === 0
            palette.windowText: "#dddddd"
        }
        TextField {
            id: exportPassword
            objectName: "maskingExportPassword"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            maximumLength: 64
            enabled: exportUsePassword.checked && exportFormat.currentIndex === 0
        }
        CheckBox {
            id: exportSigned
            objectName: "maskingExportSigned"
            text: qsTranslate("CorvaneLinguist", "Digital signature")
            checked: true
            enabled: exportFormat.currentIndex === 0
            palette.windowText: "#dddddd"
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Button {
            objectName: "maskingExportButton"
            text: qsTranslate("CorvaneLinguist", "Export")
            readonly property bool locked: exportUsePassword.checked && exportFormat.currentIndex === 0
            enabled: exportView.player !== null && exportView.fileSupported && exportFolder.text !== ""
                     && (!locked || exportPassword.text !== "")
            onClicked: {
                var player = exportView.player
                var start, end
                if (exportRange.known) {
                    start = exportRange.exportStartTime()
                    end = exportRange.exportEndTime()
                } else {
                    // Periods not known: from the position shown to the end.
                    start = player.position - player.position % 1000
                    end = start + Math.max(player.duration, 1000)
                }
                player.startMaskingExport(start, end, exportFolder.text, exportName.text + exportFormat.currentText,
                                          locked, locked ? exportPassword.text : "",
                                          exportSigned.checked && exportFormat.currentIndex === 0)
            }
        }
        Button {
            objectName: "maskingExportStop"
            text: qsTranslate("CorvaneLinguist", "Stop")
            visible: exportView.exportModel !== null && exportView.exportModel.progress < 100
                     && !exportView.exportModel.failed && !exportView.exportModel.canceled
            onClicked: exportView.player.stopMaskingExport()
        }
        ProgressBar {
            objectName: "maskingExportProgress"
            Layout.fillWidth: true
            from: 0
            to: 100
            value: exportView.exportModel ? exportView.exportModel.progress : 0
            enabled: exportView.exportModel !== null && !exportView.exportModel.failed && !exportView.exportModel.canceled
        }
        Label {
            textFormat: Text.PlainText
            objectName: "maskingExportState"
            color: "#dddddd"
            text: !exportView.exportModel ? ""
                  : exportView.exportModel.failed ? qsTranslate("CorvaneLinguist", "Failed")
                  : exportView.exportModel.canceled ? qsTranslate("CorvaneLinguist", "Canceled")
                  : exportView.exportModel.progress === 100 ? qsTranslate("CorvaneLinguist", "Success") : ""
        }
        Button {
            objectName: "maskingExportOpenFolder"
            text: qsTranslate("CorvaneLinguist", "Open folder")
            visible: exportView.exportModel !== null && exportView.exportModel.progress !== 0
            onClicked: exportView.exportModel.openFilePath()
        }
    }
}
