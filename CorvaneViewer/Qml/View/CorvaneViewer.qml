import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtQuick.Layouts 1.15
import CorvaneLanguage 1.0

// One viewer window: a frameless window with its own header and borders
// that shows one of four views on request of its mainViewModel (end-user
// agreement, first-run password, login, monitoring), keeps its display
// settings in step with mainViewModel so the window manager can save and
// restore them, and asks before it closes. Every view is loaded from the
// resources of the part that builds it; a view that is not there leaves its
// area empty.
ApplicationWindow {
    id: corvaneViewerMainWindow
    objectName: "corvaneViewerMainWindow"

    // 1280 x 720, or the screen's free area where that is smaller: the
    // window, its header buttons and the grid's last column stay on screen.
    readonly property int fitWidth: fitScreen(1280, Screen.width, Screen.desktopAvailableWidth)
    readonly property int fitHeight: fitScreen(720, Screen.height, Screen.desktopAvailableHeight)
    width: fitWidth
    height: fitHeight
    minimumWidth: fitWidth
    minimumHeight: fitHeight
    visible: true
    visibility: Window.Windowed
    flags: Qt.FramelessWindowHint | Qt.Window
    title: CorvaneLinguist.corvaneViewer
    color: "#121212"

    readonly property int windowed: 0
    readonly property int maximized: 1
    readonly property int minimized: 2
    readonly property int fullScreen: 3

    property int viewerMode: windowed
    // The mode before the last change: where a restore from minimized or
    // the end of full screen returns to.
    property int lastViewerMode: windowed
    // The mode the window was last put in; viewerMode's change handler
    // compares against it to know the mode before the change.
    property int shownViewerMode: windowed
    property int lastWindowX: x
    property int lastWindowY: y
    property int lastWindowWidth: width
    property int lastWindowHeight: height
    property bool displayOsd: true
    property bool displayVideoStatus: false
    property var windowPanelFlipList: [false, false, false]
    property bool isPanelFlipApplied: false
    property bool isLinkedMode: true
    property bool isThumbnailMode: false
    property bool isMultiTimelineMode: versionManager ? versionManager.z4Support !== 0 : false
    property real timelineHeight: 100
    property bool closeByButton: false
    // The screens last sent to mainViewModel.setScreen.
    property var screenList: []
    // Which main view shows: "agreement", "firstRun", "login" or "monitoring".
    property string currentView: "login"

    // `wanted`, but no more than the screen's size and the desktop's free
    // size (a value of 0 is not known yet and limits nothing).
    function fitScreen(wanted, screenSize, availableSize) {
        var size = wanted
        if (screenSize > 0)
            size = Math.min(size, screenSize)
        if (availableSize > 0)
            size = Math.min(size, availableSize)
        return size
    }

    function showOnly(view) {
        currentView = view
    }

    // The layout navigation starts without tabs; a logged-in window always
    // shows one (a new, empty layout) unless a saved arrangement opens others.
    function checkEmptyNavigator() {
        if (typeof layoutNavigationViewModel === "undefined" || layoutNavigationViewModel === null)
            return
        var tabs = layoutNavigationViewModel.layoutTabModel
        if (tabs && tabs.count === 0)
            layoutNavigationViewModel.makeNewTab()
    }

    function screenEntries() {
        var list = []
        var screens = Qt.application.screens
        for (var i = 0; i < screens.length; ++i) {
            var s = screens[i]
            list.push(s.name + ":" + s.virtualX + ":" + s.virtualY + ":" + s.width + ":" + s.height)
        }
        return list
    }

    function storeWindowedGeometry() {
        lastWindowX = x
        lastWindowY = y
        lastWindowWidth = width
        lastWindowHeight = height
    }

    // The windowed geometry is stored when the window leaves Windowed (see
    // onViewerModeChanged), whatever it goes to.
    function applyViewerMode(mode) {
        if (mode === maximized || mode === fullScreen) {
            if (mode === fullScreen) {
                monitoringView.changeFullScreenMode(true)
                visibility = Window.FullScreen
            } else {
                visibility = Window.Maximized
            }
        } else if (mode === windowed) {
            visibility = Window.Windowed
            x = lastWindowX
            y = lastWindowY
            width = lastWindowWidth
            height = lastWindowHeight
        } else if (mode === minimized) {
            visibility = Window.Minimized
        }
    }

    function changeFullScreenMode(onOff) {
        header.visible = !onOff
        if (onOff) {
            if (viewerMode !== fullScreen) {
                lastViewerMode = viewerMode
                viewerMode = fullScreen
            }
        } else {
            if (lastViewerMode === fullScreen)
                lastViewerMode = windowed
            visibility = Window.Windowed
            viewerMode = lastViewerMode
        }
    }

    function requestClose() {
        exitDialog.multipleWindows = windowHandler && windowHandler.windowCount() > 1
        exitDialog.open()
    }

    onViewerModeChanged: {
        if (viewerMode === shownViewerMode)
            return
        var before = shownViewerMode
        shownViewerMode = viewerMode
        lastViewerMode = before
        if (before === windowed)
            storeWindowedGeometry()
        // mainViewModel echoes the write as its viewerModeChanged signal,
        // which the handler below ignores: the mode is already this one.
        if (mainViewModel && mainViewModel.viewerMode !== viewerMode)
            mainViewModel.viewerMode = viewerMode
        applyViewerMode(viewerMode)
    }
    // The task bar (or the window system) brought a minimized window back.
    onVisibilityChanged: {
        if (viewerMode === minimized && visibility !== Window.Minimized && visibility !== Window.Hidden)
            viewerMode = lastViewerMode === minimized ? windowed : lastViewerMode
    }
    onDisplayOsdChanged: if (mainViewModel) mainViewModel.displayOsd = displayOsd
    onDisplayVideoStatusChanged: if (mainViewModel) mainViewModel.displayVideoStatus = displayVideoStatus
    onWindowPanelFlipListChanged: if (mainViewModel) mainViewModel.panelFlipList = windowPanelFlipList
    onIsLinkedModeChanged: if (mainViewModel) mainViewModel.isLinkedMode = isLinkedMode
    onIsThumbnailModeChanged: if (mainViewModel) mainViewModel.isThumbnailMode = isThumbnailMode
    onIsMultiTimelineModeChanged: if (mainViewModel) mainViewModel.isMultiTimelineMode = isMultiTimelineMode
    onTimelineHeightChanged: if (mainViewModel) mainViewModel.timelineHeight = timelineHeight

    onClosing: {
        if (!closeByButton) {
            close.accepted = false
            requestClose()
        }
    }

    Component.onCompleted: {
        if (mainViewModel) {
            // A window opened in another mode returns to Windowed from it.
            viewerMode = mainViewModel.viewerMode
            mainViewModel.getServiceInformation()
        }
        console.log("screens", screenEntries())
    }

    Connections {
        target: mainViewModel
        ignoreUnknownSignals: true
        function onShowPasswordChangeView() { showOnly("firstRun") }
        function onShowMonitoringView() {
            checkEmptyNavigator()
            showOnly("monitoring")
        }
        function onShowLicenseAgreementView() { showOnly("agreement") }
        function onShowLoginView() {
            showOnly("login")
            if (!loginViewModel)
                return
            loginViewModel.loadLocalSetting()
            if (windowService) {
                windowService.setupMainView_SetSetupVisible(false)
                windowService.eventSearchView_SetVisible(false)
                windowService.maskingView_Close()
            }
            if (loginViewModel.autologinChecked && !loginViewModel.logout && !mainViewModel.LoginStatus)
                loginViewModel.loginExecute()
        }
        function onFocusCorvaneViewer(onOff) { header.isFocusedWindow = onOff }
        function onClose() { corvaneViewerMainWindow.close() }
        function onRefreshScreen() {
            screenList = screenEntries()
            mainViewModel.setScreen(screenList)
        }
        function onViewerModeChanged(mode) {
            if (mode === viewerMode)
                return
            if (mode === fullScreen)
                monitoringView.changeFullScreenMode(true)
            else
                viewerMode = mode
        }
        function onRefreshWindowPosition() {
            mainViewModel.setWindowPosition(x, y, viewerMode)
            if (viewerMode === windowed) {
                mainViewModel.setWidth(width)
                mainViewModel.setHeight(height)
            } else {
                mainViewModel.setWidth(lastWindowWidth)
                mainViewModel.setHeight(lastWindowHeight)
            }
        }
        function onSetPosition(px, py, pw, ph) {
            x = px
            y = py
            if (pw > 0)
                width = pw
            if (ph > 0)
                height = ph
            storeWindowedGeometry()
        }
        function onDisplayOsdChanged(osd) { displayOsd = osd }
        function onDisplayVideoStatusChanged(videoStatus) { displayVideoStatus = videoStatus }
        function onPanelFlipListChanged(list) {
            if (list.length === 3 && list[0] === windowPanelFlipList[0] && list[1] === windowPanelFlipList[1]
                    && list[2] === windowPanelFlipList[2])
                return
            windowPanelFlipList = list
            if (!isPanelFlipApplied && list.length === 3) {
                monitoringView.leftPanelFolded = list[0]
                monitoringView.rightPanelFolded = list[1]
                monitoringView.mediaControllerVisible = !list[2]
            }
            isPanelFlipApplied = true
        }
        function onIsLinkedModeChanged() { isLinkedMode = mainViewModel.isLinkedMode }
        function onIsThumbnailModeChanged() { isThumbnailMode = mainViewModel.isThumbnailMode }
        function onIsMultiTimelineModeChanged() { isMultiTimelineMode = mainViewModel.isMultiTimelineMode }
        function onTimelineHeightChanged() { timelineHeight = mainViewModel.timelineHeight }
    }

    Connections {
        target: windowHandler
        ignoreUnknownSignals: true
        function onSetCloseByButton(close) { closeByButton = close }
    }

    // Header: logo, title, CPU and memory load, window buttons. The window
    // bar moves the window.
    Rectangle {
        id: header
        objectName: "headerView"
        property bool isFocusedWindow: corvaneViewerMainWindow.activeFocusItem !== null
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 1 }
        height: 40
        color: "#232323"

        MouseArea {
            id: windowBar
            objectName: "windowBar"
            anchors.fill: parent
            property point pressPoint
            onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
            onPositionChanged: {
                if (viewerMode !== windowed)
                    return
                corvaneViewerMainWindow.x += mouse.x - pressPoint.x
                corvaneViewerMainWindow.y += mouse.y - pressPoint.y
            }
            onDoubleClicked: viewerMode = viewerMode === windowed ? maximized : windowed
        }

        Label {
            textFormat: Text.PlainText
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            text: corvaneViewerMainWindow.title
            color: "#ffffff"
            font.pixelSize: 15
            font.bold: true
        }

        Row {
            anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
            spacing: 4
            // The machine's CPU and memory load, from the shell's views.
            Loader {
                objectName: "headerResourceUsageLoader"
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/View/Shell/ResourceUsageIndicator.qml"
            }
            // Notifications and logout, from the shell's views.
            Loader {
                objectName: "headerShellControlsLoader"
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/View/Shell/HeaderShellControls.qml"
            }
            ToolButton {
                objectName: "minimizeButton"
                text: "\u2013"
                onClicked: viewerMode = minimized
            }
            ToolButton {
                objectName: "maximizeButton"
                text: viewerMode === windowed ? "\u25a1" : "\u2752"
                onClicked: viewerMode = viewerMode === windowed ? maximized : windowed
            }
            ToolButton {
                objectName: "headerCloseButton"
                text: "\u2715"
                onClicked: corvaneViewerMainWindow.requestClose()
            }
        }
    }

    MonitoringView {
        id: monitoringView
        anchors {
            left: parent.left; right: parent.right; bottom: parent.bottom
            top: header.visible ? header.bottom : parent.top
            margins: 1
        }
        visible: currentView === "monitoring"
        // The window's actions (WindowActions), for the screens' menus.
        actions: windowActions
        onFullScreenToggled: corvaneViewerMainWindow.changeFullScreenMode(onOff)
    }

    Loader {
        id: licenseAgreementView
        objectName: "licenseAgreementLoader"
        onLoaded: console.info("view shown:", objectName)
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; top: header.bottom; margins: 1 }
        active: currentView === "agreement"
        visible: active
        source: "qrc:/View/Shell/LicenseAgreementView.qml"
    }

    Loader {
        id: initialPasswordView
        objectName: "initialPasswordLoader"
        onLoaded: console.info("view shown:", objectName)
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; top: header.bottom; margins: 1 }
        active: currentView === "firstRun"
        visible: active
        source: "qrc:/View/Shell/InitialPasswordView.qml"
    }

    Loader {
        id: loginView
        objectName: "loginLoader"
        onLoaded: console.info("view shown:", objectName)
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; top: header.bottom; margins: 1 }
        active: currentView === "login"
        visible: active
        source: "qrc:/View/Shell/LoginView.qml"
    }

    ExitDialog {
        id: exitDialog
        onCloseWindowChosen: {
            closeByButton = true
            corvaneViewerMainWindow.close()
            windowHandler.destroyWindow(windowGuid)
        }
        onExitProgramChosen: {
            closeByButton = true
            if (windowService)
                windowService.exportProgressView_ForceClose()
            windowHandler.exitProgram()
        }
    }

    // Resize areas: edges 3 px wide, corners 3 x 3, in windowed mode only.
    Repeater {
        model: [
            { name: "left", edges: Qt.LeftEdge }, { name: "right", edges: Qt.RightEdge },
            { name: "top", edges: Qt.TopEdge }, { name: "bottom", edges: Qt.BottomEdge },
            { name: "topLeft", edges: Qt.TopEdge | Qt.LeftEdge }, { name: "topRight", edges: Qt.TopEdge | Qt.RightEdge },
            { name: "bottomLeft", edges: Qt.BottomEdge | Qt.LeftEdge },
            { name: "bottomRight", edges: Qt.BottomEdge | Qt.RightEdge }
        ]
        delegate: MouseArea {
            objectName: "resize_" + modelData.name
            readonly property int edges: modelData.edges
            enabled: viewerMode === windowed && !monitoringView.fullScreen
            hoverEnabled: enabled
            width: (edges & (Qt.LeftEdge | Qt.RightEdge)) ? 3 : parent.width - 6
            height: (edges & (Qt.TopEdge | Qt.BottomEdge)) ? 3 : parent.height - 6
            x: (edges & Qt.LeftEdge) ? 0 : (edges & Qt.RightEdge) ? parent.width - 3 : 3
            y: (edges & Qt.TopEdge) ? 0 : (edges & Qt.BottomEdge) ? parent.height - 3 : 3
            cursorShape: !enabled ? Qt.ArrowCursor
                         : (edges === (Qt.TopEdge | Qt.LeftEdge) || edges === (Qt.BottomEdge | Qt.RightEdge)) ? Qt.SizeFDiagCursor
                         : (edges === (Qt.TopEdge | Qt.RightEdge) || edges === (Qt.BottomEdge | Qt.LeftEdge)) ? Qt.SizeBDiagCursor
                         : (edges & (Qt.LeftEdge | Qt.RightEdge)) ? Qt.SizeHorCursor : Qt.SizeVerCursor
            onPressed: corvaneViewerMainWindow.startSystemResize(edges)
            onReleased: {
                if (mainViewModel) {
                    mainViewModel.setWidth(corvaneViewerMainWindow.width)
                    mainViewModel.setHeight(corvaneViewerMainWindow.height)
                }
            }
        }
    }

    // One-pixel border over everything, none in full screen.
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: "#5C5C5C"
        border.width: monitoringView.fullScreen ? 0 : 1
    }
}
