import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import CorvaneStyle 1.0
import "MediaController" as MediaController

// Root document of the popup host, shared by every viewer window. Each
// editor is a component of its own, made on first use: the sequence editor
// (popupService addNewSequence / editSequence), the web-page editor
// (webPageAddView_Open) and the "There is no layout." message that a new
// sequence gets without layouts. closeAll closes them all. It also holds the
// export progress window, opened by any window's exportProgressView_Open and
// closed for good by exportProgressView_ForceClose. openP2pView opens the
// one-device registration (the partner DDNS pop-up in the partner edition,
// else the P2P pop-up); its outcome, when it failed or ended in relay mode,
// is told once here, whichever window asked.
Item {
    id: popupParent
    objectName: "popupParent"

    Loader {
        id: sequenceEditor
        objectName: "sequenceAddViewLoader"
        active: false
        source: "qrc:/Qml/View/Popup/Sequence/SequenceAddView.qml"
    }

    Loader {
        id: webpageEditor
        objectName: "webpageAddViewLoader"
        active: false
        source: "qrc:/Qml/View/Popup/Webpage/WebpageAddView.qml"
    }

    readonly property bool partnerEdition: typeof versionManager !== "undefined" && versionManager !== null
                                           && versionManager.z4Support !== 0
    readonly property var registration: typeof manualDiscoveryViewModel !== "undefined" ? manualDiscoveryViewModel
                                                                                          : null

    Loader {
        id: p2pRegister
        objectName: "p2pRegisterViewLoader"
        active: false
        source: "qrc:/Qml/View/Popup/P2pRegisterView.qml"
        onLoaded: {
            item.viewModel = popupParent.registration
            item.settings = typeof localSettingViewModel !== "undefined" ? localSettingViewModel : null
        }
    }

    Loader {
        id: z4DdnsRegister
        objectName: "z4DdnsRegisterViewLoader"
        active: false
        source: "qrc:/Qml/View/Popup/Z4DdnsRegisterView.qml"
        onLoaded: {
            item.viewModel = popupParent.registration
            item.settings = typeof localSettingViewModel !== "undefined" ? localSettingViewModel : null
        }
    }

    function openRemoteRegistration() {
        withEditor(partnerEdition ? z4DdnsRegister : p2pRegister, function (view) {
            var place = popupService.centredOverActiveWindow(view.width, view.height)
            view.x = place.x
            view.y = place.y
            view.openWindow()
        })
    }

    // What a one-device registration ended with, when the operator needs to
    // know: its failure, or that the device is reached through the relay.
    Window {
        id: registrationResult
        objectName: "registrationResultWindow"
        flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
        width: 560
        height: 270
        title: popupParent.partnerEdition ? qsTranslate("CorvaneLinguist", "DDNS/SIP register")
                                          : qsTranslate("CorvaneLinguist", "DDNS/P2P register")
        color: "#2b2d31"

        function tell(text) {
            resultText.text = text
            var place = popupService.centredOverActiveWindow(width, height)
            x = place.x
            y = place.y
            show()
            raise()
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 18
            spacing: 16
            Label {
                textFormat: Text.PlainText
                id: resultText
                objectName: "registrationResultText"
                Layout.fillWidth: true
                Layout.fillHeight: true
                wrapMode: Text.Wrap
                color: "white"
            }
            Button {
                objectName: "registrationResultClose"
                Layout.alignment: Qt.AlignHCenter
                text: qsTranslate("CorvaneLinguist", "Close")
                onClicked: registrationResult.close()
            }
        }
    }

    Connections {
        target: popupParent.registration
        ignoreUnknownSignals: true
        function onConnectFailDevice(msg) { registrationResult.tell(qsTranslate("CorvaneLinguist", msg)) }
        function onConnectFailDeviceRelayMode() {
            registrationResult.tell(qsTranslate("CorvaneLinguist",
                                                "SystemEvent.CoreService.DeviceDisconnectedWithError.Message"))
        }
    }

    Window {
        id: noLayout
        objectName: "noLayoutDialog"
        flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
        width: 360
        height: 140
        title: qsTr("New Sequence")
        Rectangle {
            anchors.fill: parent
            color: "#2b2d31"
            ColumnLayout {
                anchors.centerIn: parent
                spacing: 16
                Label {
                    textFormat: Text.PlainText
                    objectName: "noLayoutText"
                    Layout.alignment: Qt.AlignHCenter
                    color: "white"
                    text: qsTr("There is no layout.")
                }
                Button {
                    objectName: "noLayoutClose"
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Close")
                    onClicked: noLayout.close()
                }
            }
        }
    }

    Window {
        id: exportProgressWindow
        objectName: "exportProgressWindow"
        title: qsTranslate("CorvaneLinguist", "Export")
        width: 560
        height: 420
        color: "#232323"
        visible: false
        onVisibleChanged: if (visible) exportProgressView.shown()
        onClosing: function(close) {
            // Closing asks before running exports are stopped.
            close.accepted = false
            exportProgressView.requestClose()
        }

        MediaController.ExportVideoProgressView {
            id: exportProgressView
            anchors.fill: parent
            onCloseRequested: exportProgressWindow.hide()
        }
    }

    function withEditor(loader, action) {
        if (!loader.active)
            loader.active = true
        if (loader.item)
            action(loader.item)
    }

    function openNewSequence() {
        withEditor(sequenceEditor, function (editor) { editor.openNew() })
    }

    function openSequence(name, id) {
        withEditor(sequenceEditor, function (editor) { editor.openEdit(name, id) })
    }

    function openWebpage(title) {
        withEditor(webpageEditor, function (editor) { editor.openWithTitle(title) })
    }

    function closeEverything() {
        if (sequenceEditor.item)
            sequenceEditor.item.close()
        if (webpageEditor.item)
            webpageEditor.item.close()
        if (p2pRegister.item)
            p2pRegister.item.close()
        if (z4DdnsRegister.item)
            z4DdnsRegister.item.close()
        registrationResult.close()
        noLayout.close()
    }

    Connections {
        target: typeof popupService !== "undefined" ? popupService : null
        ignoreUnknownSignals: true
        function onAddNewSequence() { popupParent.openNewSequence() }
        function onEditSequence(displayName, itemUuid) { popupParent.openSequence(displayName, itemUuid) }
        function onOpenSequenceAddCancelDialog() { noLayout.show() }
        function onWebPageAddView_Open(title) { popupParent.openWebpage(title) }
        function onOpenP2pView() { popupParent.openRemoteRegistration() }
        function onCloseAll() { popupParent.closeEverything() }
        function onExportProgressView_Open() {
            exportProgressWindow.show()
            exportProgressWindow.raise()
            exportProgressWindow.requestActivate()
        }
        function onExportProgressView_ForceClose() { exportProgressWindow.hide() }
    }
}
