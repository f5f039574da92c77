import QtQuick 2.15
import QtQuick.Window 2.15
import "MediaController" as MediaController

// Root document of the popups shared by every viewer window. It holds the
// export progress window, opened by any window's exportProgressView_Open
// and closed for good by exportProgressView_ForceClose.
Item {
    id: popupParent
    objectName: "popupParent"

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

    Connections {
        target: typeof popupService !== "undefined" ? popupService : null
        ignoreUnknownSignals: true
        function onExportProgressView_Open() {
            exportProgressWindow.show()
            exportProgressWindow.raise()
            exportProgressWindow.requestActivate()
        }
        function onExportProgressView_ForceClose() { exportProgressWindow.hide() }
    }
}
