import QtQuick 2.15
import QtQuick.Controls 2.15

// The viewer download's progress bar and the note that the program
// restarts when the download is complete.
Column {
    id: progress
    objectName: "updateProgress"
    property var model
    spacing: 4

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    ProgressBar {
        objectName: "updateProgressBar"
        width: 175
        height: 8
        from: 0
        to: 100
        value: progress.model ? Number(progress.model.updateprogress) : 0
    }
    Label {
        textFormat: Text.PlainText
        objectName: "updateRestartNote"
        visible: progress.model ? progress.model.needUpdate === true : false
        text: progress.tr("After the download is complete, Corvane Viewer restarts")
        color: "#c8ccd2"
    }
}
