import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import CorvaneLanguage 1.0

// Asks before a window is closed or the program ends. With one window only
// the program can be ended.
Popup {
    id: exitDialog
    objectName: "exitDialog"
    property bool multipleWindows: false
    signal closeWindowChosen()
    signal exitProgramChosen()

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 420
    height: 160
    background: Rectangle { color: "#232323"; border.color: "#5C5C5C" }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16
        Label {
            textFormat: Text.PlainText
            objectName: "exitDialogMessage"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: "#ffffff"
            text: exitDialog.multipleWindows
                  ? CorvaneLinguist.closeCurrentWindowQuestion + " " + CorvaneLinguist.exitProgramQuestion
                  : CorvaneLinguist.exitProgramQuestion
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                objectName: "closeWindowButton"
                visible: exitDialog.multipleWindows
                implicitWidth: 140; implicitHeight: 40
                text: CorvaneLinguist.closeWindow
                onClicked: { exitDialog.close(); exitDialog.closeWindowChosen() }
            }
            Button {
                objectName: "exitProgramButton"
                implicitWidth: 140; implicitHeight: 40
                text: CorvaneLinguist.exitProgram
                onClicked: { exitDialog.close(); exitDialog.exitProgramChosen() }
            }
            Button {
                objectName: "exitCancelButton"
                implicitWidth: 100; implicitHeight: 40
                text: CorvaneLinguist.cancel
                onClicked: exitDialog.close()
            }
        }
    }
}
