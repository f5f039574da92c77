import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// A message with a single "Close" button, centred over its parent.
Popup {
    id: dialog
    property alias text: message.text
    modal: true
    focus: true
    anchors.centerIn: parent
    width: 320
    closePolicy: Popup.CloseOnEscape

    function show(messageText) {
        message.text = messageText
        open()
    }

    contentItem: ColumnLayout {
        spacing: 16
        Label {
            textFormat: Text.PlainText
            id: message
            objectName: "messageDialogText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Button {
            objectName: "messageDialogClose"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Close")
            onClicked: dialog.close()
        }
    }
}
