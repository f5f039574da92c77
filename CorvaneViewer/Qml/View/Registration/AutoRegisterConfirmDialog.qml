import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// Automatic registration sends the saved device credentials to every device
// it found: the operator sees that list and confirms it first.
Dialog {
    id: root
    objectName: "autoRegisterConfirmDialog"
    width: 520
    height: 360
    modal: true
    title: qsTranslate("CorvaneLinguist", "Register these devices?")

    property var viewModel: null

    Connections {
        target: root.viewModel
        function onAutoRegisterConfirmationNeeded(devices) {
            deviceList.model = devices
            root.open()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        ListView {
            id: deviceList
            objectName: "autoRegisterDeviceList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            delegate: Label { textFormat: Text.PlainText; text: modelData }
        }
        RowLayout {
            Button {
                objectName: "autoRegisterConfirmButton"
                text: qsTranslate("CorvaneLinguist", "Register")
                onClicked: { root.close(); root.viewModel.confirmAutoRegister() }
            }
            Button {
                objectName: "autoRegisterCancelButton"
                text: qsTranslate("CorvaneLinguist", "Cancel")
                onClicked: { root.close(); root.viewModel.rejectAutoRegister() }
            }
        }
    }
}
