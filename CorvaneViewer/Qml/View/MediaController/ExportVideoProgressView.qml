import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The export progress window's content: one row per export job with its
// name, a progress bar, and a stop button while the job runs, else its
// outcome and a button that opens the job's folder; below them, why the
// stand-alone player could not be copied beside the files. Closing stops
// every job still running, after a question, unless all have ended.
Rectangle {
    id: root
    objectName: "exportVideoProgressView"
    property var progressModel: typeof exportVideoProgressModel !== "undefined" ? exportVideoProgressModel : null
    // Asked by the host window to go away.
    signal closeRequested()

    implicitWidth: 560
    implicitHeight: 420
    color: "#232323"

    function requestClose() {
        if (!progressModel || progressModel.exportFinished) {
            root.closeRequested()
            return
        }
        confirm.ask(qsTranslate("CorvaneLinguist", "Stop every export?"), function() {
            progressModel.stopAllExportItem()
            root.closeRequested()
        })
    }
    // Called each time the window is shown.
    function shown() {
        if (progressModel)
            progressModel.clearFinishedItem()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        Label {
            textFormat: Text.PlainText
            objectName: "exportProgressTitle"
            text: qsTranslate("CorvaneLinguist", "Export")
            color: "#ffffff"
            font.pixelSize: 16
        }

        ListView {
            id: rows
            objectName: "exportProgressList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 4
            model: root.progressModel
            delegate: Rectangle {
                id: row
                objectName: "exportProgressRow" + index
                readonly property bool active: model.progress !== 100 && !model.isFailed && !model.isCanceled
                width: rows.width
                height: 52
                color: "#2e2e2e"

                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            textFormat: Text.PlainText
                            objectName: "exportProgressName" + index
                            Layout.fillWidth: true
                            text: model.name
                            color: "#ffffff"
                            elide: Text.ElideRight
                        }
                        ProgressBar {
                            id: bar
                            objectName: "exportProgressBar" + index
                            Layout.fillWidth: true
                            from: 0
                            to: 100
                            value: model.progress
                            enabled: !model.isFailed && !model.isCanceled
                            background: Rectangle { implicitHeight: 6; radius: 3; color: "#4a4a4a" }
                            contentItem: Item {
                                implicitHeight: 6
                                Rectangle {
                                    width: bar.visualPosition * parent.width
                                    height: parent.height
                                    radius: 3
                                    color: bar.enabled ? "#3d8fe0" : "#7a7a7a"
                                }
                            }
                        }
                    }
                    Button {
                        objectName: "exportStopButton" + index
                        visible: row.active
                        text: qsTranslate("CorvaneLinguist", "Stop")
                        onClicked: {
                            var at = index
                            if (model.progress > 0)
                                confirm.ask(qsTranslate("CorvaneLinguist", "Stop this export?"),
                                            function() { root.progressModel.stopExportItem(at) })
                            else
                                root.progressModel.stopExportItem(at)
                        }
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "exportStatus" + index
                        visible: !row.active
                        color: model.isFailed ? "#ff6b6b" : model.isCanceled ? "#c8c8c8" : "#7fd67f"
                        text: model.isFailed ? qsTranslate("CorvaneLinguist", "Failed")
                              : model.isCanceled ? qsTranslate("CorvaneLinguist", "Canceled")
                              : qsTranslate("CorvaneLinguist", "Success")
                    }
                    Button {
                        objectName: "exportOpenFolderButton" + index
                        visible: !row.active && model.progress !== 0
                        text: qsTranslate("CorvaneLinguist", "Open folder")
                        onClicked: root.progressModel.openFilePath(index)
                    }
                }
            }
        }

        Label {
            objectName: "exportPlayerCopyMessage"
            Layout.fillWidth: true
            visible: root.progressModel !== null && root.progressModel.playerCopyProblem !== ""
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: "#ff6b6b"
            text: root.progressModel
                  ? qsTranslate("CorvaneLinguist", "The player could not be copied beside the exported files.") + "\n"
                    + root.progressModel.playerCopyProblem
                  : ""
        }

        Button {
            objectName: "exportProgressCloseButton"
            Layout.alignment: Qt.AlignRight
            text: qsTranslate("CorvaneLinguist", "Close")
            onClicked: root.requestClose()
        }
    }

    Dialog {
        id: confirm
        objectName: "exportConfirmDialog"
        property var onYes: null
        property alias message: confirmText.text
        function ask(text, yes) {
            message = text
            onYes = yes
            open()
        }
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Yes | Dialog.No
        Label { textFormat: Text.PlainText; id: confirmText; color: "#ffffff" }
        onAccepted: if (onYes) onYes()
    }
}
