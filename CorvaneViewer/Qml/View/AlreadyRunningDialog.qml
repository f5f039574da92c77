import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import CorvaneLanguage 1.0
import Corvane.Process 1.0

// Shown by a second instance while another one runs. "OK" ends the running
// instance and starts the program again through the restart helper; closing
// ends this process.
Window {
    id: dialog
    objectName: "alreadyRunningDialog"
    width: 460
    height: 170
    visible: true
    title: CorvaneLinguist.corvaneViewer
    color: "#1e1e1e"

    ProcessModel { id: processModel }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16

        Label {
            textFormat: Text.PlainText
            objectName: "alreadyRunningMessage"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: "#ffffff"
            font.pixelSize: 14
            text: CorvaneLinguist.alreadyRunning + " " + CorvaneLinguist.shutDownAndRunAgain
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                objectName: "alreadyRunningApplyButton"
                text: CorvaneLinguist.ok
                onClicked: {
                    console.log("Already running message")
                    processModel.runRestartBatch()
                    dialog.close()
                }
            }
            Button {
                objectName: "alreadyRunningCloseButton"
                text: CorvaneLinguist.close
                onClicked: dialog.close()
            }
        }
    }
}
