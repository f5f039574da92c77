import QtQuick 2.15

// The window's keys: the media controller's (play or pause, step or speed,
// timeline zoom, events), the grid's and full screen.
Item {
    id: actions
    property var monitoringView: null
    readonly property var controller: monitoringView ? monitoringView.mediaController : null
    signal fullScreenToggled()

    function toController(action) {
        if (controller)
            controller[action]()
    }
    Shortcut {
        sequence: "Space"
        context: Qt.WindowShortcut
        onActivated: actions.toController("actionPlayPause")
    }
    Shortcut {
        sequence: "Ctrl+Left"
        context: Qt.WindowShortcut
        onActivated: actions.toController("actionBackward")
    }
    Shortcut {
        sequence: "Ctrl+Right"
        context: Qt.WindowShortcut
        onActivated: actions.toController("actionForward")
    }
    Shortcut {
        sequences: ["Ctrl+Up", "+"]
        context: Qt.WindowShortcut
        onActivated: actions.toController("actionZoomIn")
    }
    Shortcut {
        sequences: ["Ctrl+Down", "-"]
        context: Qt.WindowShortcut
        onActivated: actions.toController("actionZoomOut")
    }
    Shortcut {
        sequence: "Z"
        context: Qt.WindowShortcut
        onActivated: actions.toController("actionPrevEvent")
    }
    Shortcut {
        sequence: "X"
        context: Qt.WindowShortcut
        onActivated: actions.toController("actionNextEvent")
    }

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
        sequences: [StandardKey.FullScreen]
        context: Qt.WindowShortcut
        onActivated: {
            if (fullScreenDebounce.running)
                return
            fullScreenDebounce.start()
            actions.fullScreenToggled()
        }
    }
}
