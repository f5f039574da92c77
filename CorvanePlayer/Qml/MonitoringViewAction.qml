import QtQuick 2.15

// The window's keys. The media controller's keys (play, step, timeline
// zoom, events) arrive with the media controller.
Item {
    id: actions
    property var monitoringView: null
    signal fullScreenToggled()

    Shortcut {
        sequence: "Ctrl+O"
        context: Qt.WindowShortcut
        onActivated: if (actions.monitoringView && actions.monitoringView.grid) actions.monitoringView.grid.openMediaFileDialog()
    }
    Shortcut {
        sequence: StandardKey.Refresh
        context: Qt.WindowShortcut
        onActivated: if (actions.monitoringView && actions.monitoringView.grid) actions.monitoringView.grid.setAutoFit()
    }
    // A second press within a second of the first is ignored.
    Timer { id: fullScreenDebounce; interval: 1000 }
    Shortcut {
        sequence: StandardKey.FullScreen
        context: Qt.WindowShortcut
        onActivated: {
            if (fullScreenDebounce.running)
                return
            fullScreenDebounce.start()
            actions.fullScreenToggled()
        }
    }
}
