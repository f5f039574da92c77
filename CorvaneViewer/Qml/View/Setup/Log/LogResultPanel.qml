import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.labs.platform 1.1 as Platform
import CorvaneStyle 1.0

// The table part the log pages share: the table over a log table model, the
// result count, the export button with its save dialog and the message that
// says why an export could not be written, and the busy indicator that
// opens when a search has not finished within 200 ms.
Item {
    id: panel

    property var tableModel
    property alias table: table
    property var columns: []
    // The columns fitted to the table's width (CorvaneTable.fitColumns).
    property bool fitColumns: false
    property Component cellDelegate
    property bool exportVisible: true
    property string filePrefix: "EventLog_"
    // A device search can be given up: the busy indicator offers Cancel.
    property bool cancelable: false

    signal cancelClicked()

    function searchStarted() { busyTimer.restart() }
    function searchFinished() { busyTimer.stop(); busy.close() }
    function scrollToTop() { table.view.contentY = table.view.originY }

    Timer { id: busyTimer; interval: 200; onTriggered: busy.open() }

    CorvaneTable {
        id: table
        objectName: "logTable"
        anchors { top: parent.top; left: parent.left; right: parent.right; bottom: footer.top; bottomMargin: 6 }
        model: panel.tableModel
        columns: panel.columns
        fitColumns: panel.fitColumns
        descendingFirst: true
        cellDelegate: panel.cellDelegate
    }

    Item {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 36
        Text {
            textFormat: Text.PlainText
            objectName: "logResultCount"
            anchors.verticalCenter: parent.verticalCenter
            text: (panel.tableModel ? Number(panel.tableModel.totalCount).toLocaleString(Qt.locale("en_US"), "f", 0) : "0")
                  + " " + qsTranslate("CorvaneLinguist", "results")
            color: "#c8ccd2"
            font.pixelSize: 13
        }
        Button {
            objectName: "logExportButton"
            visible: panel.exportVisible
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTranslate("CorvaneLinguist", "Export")
            onClicked: {
                saveDialog.currentFile = Platform.StandardPaths.writableLocation(Platform.StandardPaths.DocumentsLocation)
                        + "/" + panel.filePrefix + Qt.formatDateTime(new Date(), "yyyy-MM-dd_h-mm-ss") + ".csv"
                saveDialog.open()
            }
        }
    }

    Platform.FileDialog {
        id: saveDialog
        title: qsTranslate("CorvaneLinguist", "Export")
        fileMode: Platform.FileDialog.SaveFile
        acceptLabel: qsTranslate("CorvaneLinguist", "Export")
        rejectLabel: qsTranslate("CorvaneLinguist", "Cancel")
        nameFilters: ["Comma-Separated Values (*.csv)"]
        // The file chosen is written: its folder and its name.
        onAccepted: {
            if (typeof filePathConveter === "undefined" || !filePathConveter || !panel.tableModel)
                return
            const url = file.toString()
            panel.tableModel.exportCSV(filePathConveter.getPathByUrl(url.substring(0, url.lastIndexOf("/") + 1)),
                                       filePathConveter.getFileNameByUrl(file))
        }
    }

    Connections {
        target: panel.tableModel
        ignoreUnknownSignals: true
        function onExportFinished(ok, filePath, error) {
            if (!ok)
                exportFailure.show(qsTranslate("CorvaneLinguist", "The file could not be written.") + "\n"
                                   + filePath + "\n" + error)
        }
    }

    CorvaneMessageDialog {
        id: exportFailure
        objectName: "logExportFailure"
    }

    Popup {
        id: busy
        objectName: "logBusyIndicator"
        modal: true
        closePolicy: Popup.NoAutoClose
        anchors.centerIn: Overlay.overlay
        width: 160
        height: panel.cancelable ? 160 : 100
        background: Rectangle { color: "#2b2f36"; radius: 6 }
        Column {
            anchors.centerIn: parent
            spacing: 10
            BusyIndicator { running: busy.visible; anchors.horizontalCenter: parent.horizontalCenter }
            Button {
                objectName: "logBusyCancel"
                visible: panel.cancelable
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTranslate("CorvaneLinguist", "Cancel")
                onClicked: panel.cancelClicked()
            }
        }
    }
}
