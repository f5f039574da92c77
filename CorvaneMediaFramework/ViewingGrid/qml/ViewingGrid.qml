import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import CorvaneMediaFramework 1.0
import "ViewingGrid.js" as GridManager
import "GridTiles.js" as GridTiles
import "GridAdding.js" as GridAdding
import "GridRemoving.js" as GridRemoving
import "GridFitting.js" as GridFitting
import "GridMouse.js" as GridMouse
import "GridDrops.js" as GridDrops
import "GridController.js" as GridController

// One layout shown as a video wall and edited by the user. The grid edits
// its own grid model; every edit is announced with itemsAdded,
// itemsRemoved, itemsUpdated and layoutPropertyUpdated, which the layout
// tab forwards to its mirror. Rules and arithmetic live in C++
// (ViewingGridHelper, GridEditRules); GridManager holds the grid's steps.
FocusScope {
    id: root
    objectName: "viewingGrid"

    // --- layout ---------------------------------------------------------------
    readonly property alias layout: gridModel
    readonly property bool isLocked: gridModel.locked
    readonly property bool isShared: gridRules.isShared(gridModel.ownerId, gridModel.loginId)
    readonly property bool isEditable: !isLocked && !isShared
    readonly property bool isUserAdmin: gridModel.userAdmin
    property alias videoStatus: gridModel.videoStatus
    property var gridItems: []
    property var selectedItems: []
    property var focusedItem: null
    readonly property int itemCount: gridItems.length
    property bool isSequence: false
    // A grid out of sight (a hidden tab) opens no streams until
    // restoreMedia(); the tiles it has go to sleep after sleepModeDuration
    // and wake where they were when it is shown again.
    property bool mediaSuspended: false
    property bool isMaskingMode: false
    property bool isMediaFileOnly: false
    property bool standalone: false
    property bool isSmartSearchMode: false
    property int maxAutoHighProfileCount: 4
    property int sleepModeDuration: 5000
    property bool isLinkedMode: true
    // The window's "item names are always shown" setting: every tile shows
    // its name, not only the focused one.
    property bool displayOsd: false
    // The window's actions (IWindowActions: new tabs and windows, the
    // set-up, the web-page editor); null where the grid has no window
    // around it, and then the menus offer none of them.
    property var actions: null

    // --- view -----------------------------------------------------------------
    property real gridX: 0
    property real gridY: 0
    property real gridScale: 1
    readonly property real cellWidth: gridModel.cellRatioW * gridScale
    readonly property real cellHeight: gridModel.cellRatioH * gridScale
    property real minCellSize: 16
    property real maxCellSize: 40960
    property bool autoFit: true
    property bool fullScreen: false
    readonly property real autoFitPadding: fullScreen ? 1 : 8
    property bool zoomFullScreen: false
    property var zoomFullScreenItem: null
    property bool guidesVisible: true
    property bool animationsEnabled: true
    property int moveSensitivity: 200
    property int panSensitivity: 200
    property alias helper: gridHelper
    property alias viewArea: viewArea

    // --- messages -------------------------------------------------------------
    property string lastMessage: ""
    property bool maskConfirmSkipped: false

    signal itemsAdded(var items)
    signal itemsRemoved(var itemIds)
    signal itemsUpdated(var items)
    signal layoutPropertyUpdated(var layoutModel)
    signal savedLayoutLoaded()
    signal layoutDropped(var layoutItems)
    signal sequneceDropped(var sequenceItems)
    signal openInNewTabTriggered(var items)
    signal openInNewWindowTriggered(var items)
    signal showFullscreen(bool onOff)
    signal cameraSetupOpenTriggered(var items)
    signal nvrSetupOpenTriggered(var items)
    signal eventRulesSetupOpenTriggered(var items)
    signal webpageSettingTriggered(string webpageId)
    signal editNameTriggered(var item)
    signal mediaOpenResult(var item, int error)
    signal mediaOpenRequested(var items)
    signal mediaStatusChanged(var item, int status)
    signal messageShown(string text)
    // A camera tile's smart-search button (smart search grids only).
    signal smartSearchRequested(var item)

    MediaLayoutViewModel {
        id: gridModel
        cellRatioW: 160
        cellRatioH: 90
        locked: false
        viewingGridViewModel: true
        isMaskingMode: root.isMaskingMode
        onLayoutModelUpdated: GridManager.onLayoutModelUpdated(newModel)
        onDeviceRemoved: GridRemoving.removeCamerasOf(deviceIDs, [])
        onCameraRemoved: GridRemoving.removeCamerasOf([], cameraIDs)
        onWebpageSaved: GridRemoving.refreshWebpages(webpageId)
    }

    ViewingGridHelper {
        id: gridHelper
        gridX: root.gridX
        gridY: root.gridY
        gridScale: root.gridScale
        cellRatioW: gridModel.cellRatioW
        cellRatioH: gridModel.cellRatioH
        linkedMode: root.isLinkedMode
        mediaFileOnly: root.isMediaFileOnly
    }
    GridEditRules { id: gridRules }

    Component { id: videoItemComponent; VideoItem {} }
    Component { id: zoomTargetComponent; ZoomTargetItem {} }
    Component { id: imageItemComponent; ImageItem {} }
    // Loaded on first use: only grids that show web pages start the engine.
    property var webItemComponent: null

    Behavior on gridX { enabled: root.animationsEnabled; NumberAnimation { duration: 400; easing.type: Easing.OutQuad } }
    Behavior on gridY { enabled: root.animationsEnabled; NumberAnimation { duration: 400; easing.type: Easing.OutQuad } }
    Behavior on gridScale { enabled: root.animationsEnabled; NumberAnimation { duration: 400; easing.type: Easing.OutQuad } }

    Keys.onPressed: {
        if (event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) {
            GridRemoving.removeSelectedItems()
            event.accepted = true
        } else if (event.key === Qt.Key_Escape) {
            if (root.fullScreen)
                root.showFullscreen(false)
            event.accepted = true
        }
    }

    Item {
        id: viewArea
        objectName: "gridViewArea"
        anchors.fill: parent
        clip: true
        onWidthChanged: refitTimer.restart()
        onHeightChanged: refitTimer.restart()

        Rectangle { anchors.fill: parent; color: "#1e1e1e" }

        // Grid lines at cell borders (thin rectangles: cheap to draw in
        // both the OpenGL and the software scene graph).
        Item {
            id: gridLines
            anchors.fill: parent
            opacity: root.guidesVisible ? 1 : 0
            Behavior on opacity { enabled: root.animationsEnabled; NumberAnimation { duration: 400 } }
            readonly property bool dense: root.cellWidth < 4 || root.cellHeight < 4
            readonly property real firstX: root.gridX - Math.ceil(root.gridX / root.cellWidth) * root.cellWidth
            readonly property real firstY: root.gridY - Math.ceil(root.gridY / root.cellHeight) * root.cellHeight
            Repeater {
                model: gridLines.dense ? 0 : Math.max(0, Math.ceil((gridLines.width - gridLines.firstX) / root.cellWidth))
                Rectangle { x: gridLines.firstX + index * root.cellWidth; width: 1; height: gridLines.height; color: "#3a3a3a" }
            }
            Repeater {
                model: gridLines.dense ? 0 : Math.max(0, Math.ceil((gridLines.height - gridLines.firstY) / root.cellHeight))
                Rectangle { y: gridLines.firstY + index * root.cellHeight; height: 1; width: gridLines.width; color: "#3a3a3a" }
            }
        }

        // Target cells of a drag or the cell under a drop.
        Repeater {
            model: GridFitting.highlightCells(root.highlighted)
            Rectangle {
                x: modelData.x * root.cellWidth + root.gridX
                y: modelData.y * root.cellHeight + root.gridY
                width: modelData.width * root.cellWidth
                height: modelData.height * root.cellHeight
                color: "#303d8bfd"
                border.color: "#3d8bfd"
                z: 2
            }
        }

        MouseArea {
            id: gridMouse
            objectName: "gridMouseArea"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            hoverEnabled: true
            onPressed: GridMouse.onPressed(mouse)
            onPositionChanged: GridMouse.onPositionChanged(mouse)
            onReleased: GridMouse.onReleased(mouse)
            onDoubleClicked: GridMouse.onDoubleClicked(mouse)
            onWheel: GridMouse.onWheel(wheel)
        }

        Rectangle {
            id: rubberBand
            objectName: "rubberBand"
            visible: false
            color: "#203d8bfd"
            border.color: "#3d8bfd"
            z: 4
        }

        DropArea {
            id: dropArea
            objectName: "gridDropArea"
            anchors.fill: parent
            onEntered: GridDrops.onDragMoved(drag)
            onPositionChanged: GridDrops.onDragMoved(drag)
            onExited: root.highlighted = []
            onDropped: GridDrops.onDropped(drop)
        }
    }

    property var highlighted: []

    // The USB PTZ keyboard (GridController.js): the dewarped view its
    // joystick steers (1..4) and the count of window-switch presses.
    property int controllerFisheyeView: 1
    property int controllerWindowPresses: 0
    readonly property bool windowActive: Window.active
    onFocusedItemChanged: controllerFisheyeView = 1
    Connections {
        target: typeof gControllerManager !== "undefined" ? gControllerManager : null
        ignoreUnknownSignals: true
        function onPtzChanged(controllerMode, panValue, tiltValue, zoomValue) {
            GridController.onPtz(controllerMode, panValue, tiltValue, zoomValue)
        }
        function onButtonChanged(controllerMode, controllerButtonAction) {
            GridController.onButton(controllerMode, controllerButtonAction)
        }
    }

    Timer { id: refitTimer; objectName: "refitTimer"; interval: 150; onTriggered: GridFitting.fitAndMediaCheck(false) }
    Timer { id: overlapRefitTimer; interval: 160; onTriggered: GridFitting.fitAndMediaCheck(true) }
    Timer {
        id: guideTimer
        interval: 5000
        onTriggered: if (root.gridItems.length > 0 && !gridMouse.pressed) root.guidesVisible = false
    }
    Timer {
        id: sleepTimer
        interval: root.sleepModeDuration
        onTriggered: GridFitting.setSleep(true)
    }
    onVisibleChanged: {
        if (sleepModeDuration <= 0)
            return
        if (visible) {
            sleepTimer.stop()
            GridFitting.setSleep(false)
        } else {
            sleepTimer.restart()
        }
    }

    Rectangle {
        id: notification
        objectName: "gridNotification"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: notificationText.implicitWidth + 24
        height: notificationText.implicitHeight + 12
        radius: 4
        color: "#e0303030"
        visible: false
        z: 20
        Text { textFormat: Text.PlainText; id: notificationText; objectName: "gridNotificationText"; anchors.centerIn: parent; color: "white" }
        Timer { id: notificationTimer; interval: 3000; onTriggered: notification.visible = false }
    }

    LayoutSaveAsMediaDialog {
        id: saveDialog
        onNameAccepted: GridManager.onNameAccepted(name, purpose)
    }

    ContextMenu_Layout { id: layoutMenu; grid: root }
    ContextMenu_Item { id: itemMenu; grid: root }

    GridPasswordDialog {
        id: passwordDialog
        onPasswordEntered: GridManager.passwordForWaitingTiles(password)
    }
    MaskDropDialog { id: maskDropDialog }

    // The media file dialog, made when first asked for.
    Loader {
        id: fileDialogLoader
        active: false
        source: "MediaFileDialog.qml"
        onLoaded: {
            item.grid = root
            item.open()
        }
    }

    onIsMaskingModeChanged: if (isMaskingMode) GridManager.setLayoutFillMode(MediaLayoutItemViewModel.Stretch)

    // --- functions called by the window, the tab and the screens --------------
    function showMessage(text) {
        lastMessage = text
        notificationText.text = text
        notification.visible = true
        notificationTimer.restart()
        messageShown(text)
    }
    function setLayout(layout) { GridManager.setLayout(layout) }
    function saveLayout() { GridManager.saveLayout() }
    function saveAsDialog() { GridManager.saveAsDialog() }
    function setLock(on) { GridManager.setLock(on) }
    function setAutoFit() { autoFit = true; GridFitting.fitAndMediaCheck(true) }
    function setLayoutFillMode(mode) { GridManager.setLayoutFillMode(mode) }
    function setLayoutProfile(profile) { GridManager.setLayoutProfile(profile) }
    function setCellRatio(w, h) { GridManager.setCellRatio(w, h) }
    function openMediaFileDialog() { GridManager.openMediaFileDialog() }
    function addNewVideoChannel(deviceId, channelId, isPlayback, startTime, overlappedId, linkToNewItem, posId, isPosPlayback) {
        return GridAdding.addNewVideoChannel(deviceId, channelId, isPlayback, startTime, overlappedId, linkToNewItem, posId, isPosPlayback)
    }
    function checkNewVideoChannel(deviceId, channelId, isPlayback, startTime, overlappedId, linkToNewItem, posId, isPosPlayback) {
        return GridAdding.checkNewVideoChannel(deviceId, channelId, isPlayback, startTime, overlappedId, linkToNewItem, posId, isPosPlayback)
    }
    function addNewVideoChannels(devices) { return GridAdding.addNewVideoChannels(devices) }
    function addNewDragItems(dragItemListModel) { return GridAdding.addNewDragItems(dragItemListModel) }
    function addNewGroup(groupId) { return GridAdding.addNewGroup(groupId) }
    function addNewLocalFile(fileUrl) { return GridAdding.addNewLocalFiles([fileUrl], false, 0, 0) }
    // The one focused (and selected) tile, as a click on it makes it.
    function focusTile(item) { GridFitting.setSingleFocus(item) }
    function addNewLocalFiles(urls, hasBasePos, column, row) { return GridAdding.addNewLocalFiles(urls, hasBasePos === true, column || 0, row || 0) }
    function addNewWebpage(webPageId) { return GridAdding.addNewWebpage(webPageId) }
    function addNewGridItems(viewItems) { return GridAdding.addNewGridItems(viewItems) }
    function addOpenItems(openItems, hasBasePos, startX, startY) { return GridAdding.addOpenItems(openItems, hasBasePos, startX, startY) }
    function addZoomTarget(sourceItem, normalizedRect) { return GridAdding.addZoomTarget(sourceItem, normalizedRect) }
    function cleanUp() { GridRemoving.cleanUp() }
    function cleanUpForSequence() { GridRemoving.cleanUpForSequence() }
    function suspendMedia() { mediaSuspended = true }
    function restoreMedia() { mediaSuspended = false; GridFitting.fitAndMediaCheck(false) }
    // The masking screen's own ways of dropping the video (its window
    // closing) ask as the grid's do; true when action ran at once.
    function confirmMaskDrop(action) { return GridRemoving.guardMasks(action) }
    function masksAtRisk() { return gridRules.asksBeforeDroppingMasks(isMaskingMode, maskDropDialog.dontAskAgain, GridRemoving.maskCount()) }
    function removeSelectedItems() { GridRemoving.removeSelectedItems() }
    function removeOneItem(item) { GridRemoving.removeOneItem(item) }
    function updateVerifyStatus(fileUuid, verifyResult) { gridModel.updateVerifyResult(fileUuid, verifyResult) }
    function showVerifyFinished() { showMessage(qsTranslate("CorvaneLinguist", "Verification finished.")) }
    function fitAndMediaCheck(animate) { GridFitting.fitAndMediaCheck(animate === true) }
    function focusByDirection(pan, tilt) { GridFitting.focusByDirection(pan, tilt) }
    function rotateItem(item, angle) { GridManager.rotateItem(item, angle) }
    function setImageBackground(item, on) { GridManager.setImageBackground(item, on) }
    function setFisheyeDewarp(item, on) { GridManager.setFisheyeDewarp(item, on) }
    function setFisheyeViewMode(item, mode) { GridManager.setFisheyeViewMode(item, mode) }
    function setFisheyePtzControl(item, on) { GridManager.setFisheyePtzControl(item, on) }
    function onItemOpenResult(item, error) { GridManager.onItemOpenResult(item, error) }
    function openContextMenu(x, y) { layoutMenu.openAt(x, y) }
    // The layout menu's full screen and video status.
    function requestFullScreen(on) { showFullscreen(on) }
    function setVideoStatus(on) { gridModel.videoStatus = on }
    function openItemMenu(items, x, y) { itemMenu.openFor(items, x, y) }
    function setItemsFillMode(items, mode) { GridManager.setItemsFillMode(items, mode) }
    function setItemsProfile(items, profile) { GridManager.setItemsProfile(items, profile) }
    function mediaFileFilters() { return GridManager.mediaFileFilters() }

    // --- playback of the media controller -------------------------------------
    function videoItems() { return GridTiles.videoItems() }
    function getLinkedModeTargetItem(deviceId) { return gridHelper.linkedModeTargetItem(videoItems(), focusedItem, deviceId) }
    function mediaSeek(targetItem, pos, trackId) { gridHelper.mediaSeek(videoItems(), focusedItem, targetItem, pos, trackId) }
    function mediaSetSpeed(targetItem, speed) { gridHelper.mediaSetSpeed(videoItems(), focusedItem, targetItem, speed) }
    function mediaPause(targetItem) { gridHelper.mediaPause(videoItems(), focusedItem, targetItem) }
    function mediaPlay(targetItem) { gridHelper.mediaPlay(videoItems(), focusedItem, targetItem) }
    function mediaStep(targetItem, isForward) { gridHelper.mediaStep(videoItems(), focusedItem, targetItem, isForward) }
    // A third argument lists the tiles just opened at syncTime (sent nothing more).
    function linkAllVideoChannels(targetItem, syncTime) {
        var settled = arguments.length > 2 && arguments[2] ? arguments[2] : []
        gridHelper.linkAllVideoChannels(videoItems(), focusedItem, targetItem || null, syncTime || 0, false, settled)
    }
    function linkAllMediaFiles() { gridHelper.linkAllMediaFiles(videoItems(), focusedItem) }
}
