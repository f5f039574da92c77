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
// closed for good by exportProgressView_ForceClose.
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
        noLayout.close()
    }

    Connections {
        target: typeof popupService !== "undefined" ? popupService : null
        ignoreUnknownSignals: true
        function onAddNewSequence() { popupParent.openNewSequence() }
        function onEditSequence(displayName, itemUuid) { popupParent.openSequence(displayName, itemUuid) }
        function onOpenSequenceAddCancelDialog() { noLayout.show() }
        function onWebPageAddView_Open(title) { popupParent.openWebpage(title) }
        function onCloseAll() { popupParent.closeEverything() }
        function onExportProgressView_Open() {
            exportProgressWindow.show()
            exportProgressWindow.raise()
            exportProgressWindow.requestActivate()
        }
        function onExportProgressView_ForceClose() { exportProgressWindow.hide() }
    }
}
