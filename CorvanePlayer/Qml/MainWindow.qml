import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import CorvanePlayer 1.0

// The player's one window: frameless, 1280 x 720 at least, with the header,
// the monitoring view and the exit question. Closing by any other way than
// the exit dialog's button opens the dialog instead.
Window {
    id: mainWindow
    objectName: "playerMainWindow"

    property int viewerMode: MainViewModel.Windowed
    property int lastViewerMode: MainViewModel.Windowed
    property int lastX: 0
    property int lastY: 0
    property int lastWidth: 1280
    property int lastHeight: 720
    property bool closeByButton: false
    readonly property bool isFullScreen: viewerMode === MainViewModel.FullScreen

    width: 1280
    height: 720
    minimumWidth: 1280
    minimumHeight: 720
    visible: true
    flags: Qt.FramelessWindowHint | Qt.Window
    title: CorvaneLinguist.corvanePlayer
    color: "#121212"

    function rememberGeometry() {
        lastX = x
        lastY = y
        lastWidth = width
        lastHeight = height
    }

    // On this platform maximized and full screen are the window system's
    // own states; the geometry of the windowed state is kept for the way
    // back.
    function setViewerMode(mode) {
        if (mode === viewerMode)
            return
        if (mode === MainViewModel.Maximized || mode === MainViewModel.FullScreen) {
            if (viewerMode === MainViewModel.Windowed)
                rememberGeometry()
            viewerMode = mode
            if (mode === MainViewModel.Maximized)
                showMaximized()
            else
                showFullScreen()
        } else if (mode === MainViewModel.Windowed) {
            viewerMode = mode
            lastViewerMode = MainViewModel.Windowed
            showNormal()
            x = lastX
            y = lastY
            width = lastWidth
            height = lastHeight
        } else if (mode === MainViewModel.Minimized) {
            if (viewerMode === MainViewModel.Windowed)
                rememberGeometry()
            lastViewerMode = viewerMode
            viewerMode = mode
            showMinimized()
        }
    }

    function toggleMaximized() {
        setViewerMode(viewerMode === MainViewModel.Maximized ? MainViewModel.Windowed : MainViewModel.Maximized)
    }

    function changeFullScreenMode(onOff) {
        if (onOff === isFullScreen)
            return
        monitoringView.changeFullScreenMode(onOff)
        if (onOff) {
            lastViewerMode = viewerMode
            setViewerMode(MainViewModel.FullScreen)
        } else {
            setViewerMode(lastViewerMode === MainViewModel.FullScreen ? MainViewModel.Windowed : lastViewerMode)
        }
    }

    // The exit question, built at once if the first picture has not shown yet.
    function openExitDialog() {
        exitDialogLoader.asynchronous = false
        exitDialogLoader.active = true
        exitDialogLoader.item.dialog.open()
    }

    function exitProgram() {
        closeByButton = true
        monitoringView.cleanUp()
        Qt.quit()
    }

    onVisibilityChanged: {
        if (visibility === Window.Windowed && viewerMode === MainViewModel.Minimized)
            viewerMode = lastViewerMode
    }

    onClosing: {
        if (!closeByButton) {
            close.accepted = false
            openExitDialog()
        }
    }

    Component.onCompleted: rememberGeometry()

    Rectangle {
        id: frame
        anchors.fill: parent
        color: "transparent"
        border.width: mainWindow.isFullScreen ? 0 : 1
        border.color: "#3a3a3a"
        z: 100
        enabled: false
    }

    HeaderView {
        id: header
        objectName: "headerView"
        hostWindow: mainWindow
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: mainWindow.isFullScreen ? 0 : 1 }
        height: mainWindow.isFullScreen ? 0 : 40
        visible: !mainWindow.isFullScreen
        onCloseRequested: mainWindow.openExitDialog()
    }

    MonitoringView {
        id: monitoringView
        objectName: "monitoringView"
        anchors {
            left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom
            margins: mainWindow.isFullScreen ? 0 : 1
        }
        fullScreen: mainWindow.isFullScreen
        onFullScreenRequested: mainWindow.changeFullScreenMode(onOff)
    }

    MonitoringViewAction {
        monitoringView: monitoringView
        onFullScreenToggled: mainWindow.changeFullScreenMode(!mainWindow.isFullScreen)
    }

    // Resize strips along the edges and corners, in the windowed state only.
    Repeater {
        model: [
            { edges: Qt.LeftEdge, cursor: Qt.SizeHorCursor, ax: 0, ay: 3, w: 3, h: -6 },
            { edges: Qt.RightEdge, cursor: Qt.SizeHorCursor, ax: -3, ay: 3, w: 3, h: -6 },
            { edges: Qt.TopEdge, cursor: Qt.SizeVerCursor, ax: 3, ay: 0, w: -6, h: 3 },
            { edges: Qt.BottomEdge, cursor: Qt.SizeVerCursor, ax: 3, ay: -3, w: -6, h: 3 },
            { edges: Qt.LeftEdge | Qt.TopEdge, cursor: Qt.SizeFDiagCursor, ax: 0, ay: 0, w: 3, h: 3 },
            { edges: Qt.RightEdge | Qt.BottomEdge, cursor: Qt.SizeFDiagCursor, ax: -3, ay: -3, w: 3, h: 3 },
            { edges: Qt.RightEdge | Qt.TopEdge, cursor: Qt.SizeBDiagCursor, ax: -3, ay: 0, w: 3, h: 3 },
            { edges: Qt.LeftEdge | Qt.BottomEdge, cursor: Qt.SizeBDiagCursor, ax: 0, ay: -3, w: 3, h: 3 }
        ]
        MouseArea {
            z: 101
            x: modelData.ax < 0 ? mainWindow.width + modelData.ax : modelData.ax
            y: modelData.ay < 0 ? mainWindow.height + modelData.ay : modelData.ay
            width: modelData.w < 0 ? mainWindow.width + modelData.w : modelData.w
            height: modelData.h < 0 ? mainWindow.height + modelData.h : modelData.h
            visible: !mainWindow.isFullScreen
            hoverEnabled: true
            cursorShape: mainWindow.viewerMode === MainViewModel.Windowed ? modelData.cursor : Qt.ArrowCursor
            onPressed: if (mainWindow.viewerMode === MainViewModel.Windowed) mainWindow.startSystemResize(modelData.edges)
        }
    }

    // Built after the first picture, or when first asked for. The loader's
    // item is a plain item holding the dialog, which takes it as its parent.
    Loader {
        id: exitDialogLoader
        active: monitoringView.startupDone
        asynchronous: true
        sourceComponent: Item {
            readonly property alias dialog: exitDialog
            Popup {
                id: exitDialog
                objectName: "exitDialog"
                modal: true
                anchors.centerIn: Overlay.overlay
                width: 360
                height: 150
                background: Rectangle { color: "#232323"; border.color: "#5c5c5c" }

                Text {
                    textFormat: Text.PlainText
                    objectName: "exitDialogMessage"
                    anchors { top: parent.top; topMargin: 18; horizontalCenter: parent.horizontalCenter }
                    text: CorvaneLinguist.closeMessage2
                    color: "#ffffff"
                    font.pixelSize: 14
                }
                Button {
                    objectName: "exitProgramButton"
                    anchors { bottom: parent.bottom; bottomMargin: 10; horizontalCenter: parent.horizontalCenter }
                    width: 140
                    height: 40
                    text: CorvaneLinguist.exitProgram
                    onClicked: { exitDialog.close(); mainWindow.exitProgram() }
                }
            }
        }
    }
}
