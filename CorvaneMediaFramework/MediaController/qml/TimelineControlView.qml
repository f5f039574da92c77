import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneMediaFramework 1.0
import Corvane.MediaController 1.0

// The timeline of the media controller: the date row (20 px), the record
// graph or the multi-channel rows, the time row (23 px) and the scroll bar
// (12 px, 3 px from the bottom). It turns the pointer into a moved or
// zoomed window, a selected range, seeks and its context menu; the models
// are the media controller's.
Item {
    id: root
    objectName: "timelineControlView"

    property var mediaController: null
    readonly property var mediaControlModel: mediaController ? mediaController.mediaControlModel : null

    // The drawn window, following the model's visible window (animated
    // while customAnimation is on).
    property real timelineStartTime: 0
    property real timelineEndTime: 0
    property int animationDuration: 500
    property bool customAnimation: false
    Behavior on timelineStartTime {
        enabled: root.customAnimation
        NumberAnimation { duration: root.animationDuration; easing.type: Easing.OutExpo }
    }
    Behavior on timelineEndTime {
        enabled: root.customAnimation
        NumberAnimation { duration: root.animationDuration; easing.type: Easing.OutExpo }
    }

    // The selected range (0 = not set; a start without an end marks an instant).
    property real selectionStartTime: 0
    property real selectionEndTime: 0
    onSelectionStartTimeChanged: if (selectionStartTime === 0) selectionEndTime = 0
    readonly property alias seekbarTime: seekBar.currentTime

    readonly property int sideMargin: 10
    readonly property real graphWidth: Math.max(0, width - 2 * sideMargin)
    readonly property int dateRowHeight: 20
    readonly property int timeRowHeight: 23
    readonly property int scrollBarHeight: 12
    readonly property int scrollBarBottom: 3
    readonly property real graphAreaHeight: Math.max(0, height - dateRowHeight - timeRowHeight - scrollBarHeight
                                                        - scrollBarBottom)
    readonly property bool multiTimeline: mediaControlModel ? mediaControlModel.isMultiTimelineMode : false

    // Drag state.
    property real pressedX: -1
    property real pressedStartTime: 0
    property real lastX: 0
    property real velocity: 0
    property bool dragging: false
    property real zoomX: 0
    // Range resizing: the fixed end (0 = not resizing).
    property real resizePivot: 0
    property real resizeMouseX: 0

    readonly property real modelVisibleStart: windowRevision, mediaControlModel ? mediaControlModel.visibleStartTime : 0
    readonly property real modelVisibleRange: windowRevision, mediaControlModel ? mediaControlModel.visibleTimeRange : 0
    property int windowRevision: 0

    readonly property real minRange: 10000
    readonly property real maxRange: 31536000000

    function convertPositionToMsec(pos) {
        if (graphWidth <= 0)
            return timelineStartTime
        return timelineStartTime + pos / graphWidth * (timelineEndTime - timelineStartTime)
    }

    function redraw(startTime, endTime) {
        if (!mediaController || !mediaController.shown || graphWidth < 1)
            return
        mediaController.dateAreaModel.refreshDateDataList(startTime, endTime, graphWidth)
        mediaController.timeAreaModel.updateTimeDataList(startTime, endTime, graphWidth)
        if (graphView.visible)
            graphView.redraw(startTime, endTime)
        if (multiGraphView.visible)
            multiGraphView.redrawAll()
        ++windowRevision
    }
    property bool redrawPending: false
    function scheduleRedraw() {
        if (redrawPending)
            return
        redrawPending = true
        Qt.callLater(function() {
            root.redrawPending = false
            root.redraw(root.timelineStartTime, root.timelineEndTime)
        })
    }
    onTimelineStartTimeChanged: scheduleRedraw()
    onTimelineEndTimeChanged: scheduleRedraw()
    onGraphWidthChanged: scheduleRedraw()

    // A requested seek moves the marker at once; it follows the play
    // position again when the tile reaches the time (or after 3 s).
    property real pendingSeekTime: 0
    function seekTo(pos) {
        pendingSeekTime = pos
        pendingSeekTimer.restart()
    }
    Timer {
        id: pendingSeekTimer
        interval: 3000
        onTriggered: root.pendingSeekTime = 0
    }
    Connections {
        target: root.mediaController
        function onFocusedMediaPlayPositionChanged() {
            if (root.pendingSeekTime > 0
                    && Math.abs(root.mediaController.focusedMediaPlayPosition - root.pendingSeekTime) < 2000)
                root.pendingSeekTime = 0
        }
    }

    // The drawn window goes to the model's window.
    function follow(animated) {
        if (!mediaControlModel)
            return
        customAnimation = animated
        timelineStartTime = mediaControlModel.visibleStartTime
        timelineEndTime = mediaControlModel.visibleEndTime
        customAnimation = false
        ++windowRevision
    }

    Connections {
        target: root.mediaControlModel
        function onVisibleTimeRangeChanged() {
            root.follow(true)
            root.animationDuration = 500
            if (root.mediaController)
                root.mediaController.timelineVisibleTimeChanged(root.mediaControlModel.visibleStartTime,
                                                                root.mediaControlModel.visibleEndTime)
        }
        function onVisibleStartTimeChanged() { ++root.windowRevision }
        function onTimelineStartTimeChanged() { ++root.windowRevision }
        function onTimelineEndTimeChanged() { ++root.windowRevision }
    }
    Component.onCompleted: follow(false)

    // Moves the window to start at visibleStartTime (kept inside the
    // timeline); a focused camera's timeline first widens to hold it.
    function scrollUpdate(visibleStartTime, enableAnimation) {
        var m = mediaControlModel
        if (!m)
            return
        var range = m.visibleTimeRange
        if (mediaController.focusedItemIsCamera && !m.isMultiTimelineMode) {
            if (visibleStartTime < m.timelineStartTime)
                m.timelineStartTime = Math.max(0, visibleStartTime)
            if (visibleStartTime + range > m.timelineEndTime)
                m.timelineEndTime = visibleStartTime + range
        }
        var start = Math.max(visibleStartTime, m.timelineStartTime)
        var end = start + range
        if (end > m.timelineEndTime) {
            end = m.timelineEndTime
            start = Math.max(m.timelineStartTime, end - range)
        }
        m.visibleStartTime = start
        m.visibleEndTime = end
        follow(enableAnimation)
    }

    // The window pushed so that the time at pos (graph x, possibly outside)
    // becomes its start or end.
    function scrollToPosition(pos) {
        var m = mediaControlModel
        if (!m)
            return
        var t = convertPositionToMsec(pos)
        var range = m.visibleTimeRange
        scrollUpdate(pos < 0 ? t : t - range, false)
    }

    function zoom(rangeDelta, anchorFraction) {
        var m = mediaControlModel
        if (!m)
            return
        var range = m.visibleTimeRange
        var next = Math.max(minRange, Math.min(maxRange, range + rangeDelta))
        rangeDelta = next - range
        if (rangeDelta === 0)
            return
        m.setVisibleTimeRange(-anchorFraction * rangeDelta, rangeDelta)
    }
    function actionZoomIn() {
        if (mediaControlModel && mediaControlModel.visibleTimeRange > minRange)
            zoom(-0.1 * mediaControlModel.visibleTimeRange, 0.5)
    }
    function actionZoomOut() {
        if (mediaControlModel && mediaControlModel.visibleTimeRange < maxRange)
            zoom(0.1 * mediaControlModel.visibleTimeRange, 0.5)
    }
    function wheelZoom(angle) {
        var m = mediaControlModel
        if (!m || angle === 0)
            return
        var range = m.visibleTimeRange
        if ((angle > 0 && range <= minRange) || (angle < 0 && range >= maxRange))
            return
        var offset = (angle / 120) * -0.1
        zoom(range * offset, graphWidth > 0 ? zoomX / graphWidth : 0.5)
    }

    // A plain click: seek to the recorded time nearest the click, and
    // select a tenth of the window around it.
    function singleClicked(clickedX) {
        if (!mediaController)
            return
        var t = mediaController.requestSeektoRecordExist(convertPositionToMsec(clickedX))
        if (!t || (mediaController.selectedViewingGrid && mediaController.selectedViewingGrid.isMaskingMode))
            return
        var m = mediaControlModel
        var half = m.visibleTimeRange / 20
        selectionStartTime = Math.max(m.timelineStartTime, t - half)
        selectionEndTime = Math.min(m.timelineEndTime, t + half)
    }

    function ctrlClicked(t) {
        if (selectionStartTime === 0) {
            selectionStartTime = t
        } else if (selectionEndTime !== 0) {
            selectionStartTime = t
            selectionEndTime = 0
        } else if (selectionStartTime > t) {
            selectionEndTime = selectionStartTime
            selectionStartTime = t
        } else {
            selectionEndTime = t
        }
    }

    function zoomToSelection() {
        var m = mediaControlModel
        if (!m || selectionStartTime === 0 || selectionEndTime === 0)
            return
        var range = Math.max(minRange, selectionEndTime - selectionStartTime)
        var centre = (selectionStartTime + selectionEndTime) / 2
        var start = centre - range / 2
        m.setVisibleTimeRange(start - m.visibleStartTime, range - m.visibleTimeRange)
    }

    // --- input ----------------------------------------------------------------
    Timer {
        id: clickTimer
        interval: 300
        property real clickX: 0
        onTriggered: root.singleClicked(clickX)
    }
    Timer {
        id: velocityTimer
        interval: 100
        repeat: true
        running: root.dragging
        onTriggered: root.velocity = 0
    }
    Timer {
        id: edgeTimer
        interval: 10
        repeat: true
        onTriggered: {
            var x = root.resizeMouseX
            root.scrollToPosition(x)
            var t = root.convertPositionToMsec(Math.max(0, Math.min(root.graphWidth, x)))
            root.selectionStartTime = Math.min(root.resizePivot, t)
            root.selectionEndTime = Math.max(root.resizePivot, t)
        }
    }

    MouseArea {
        id: timelineMouse
        objectName: "timelineMouseArea"
        x: root.sideMargin
        width: root.graphWidth
        height: root.height - root.scrollBarHeight - root.scrollBarBottom
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        property bool swallowRelease: false

        function hitHandle(x) {
            if (root.selectionStartTime === 0)
                return 0
            var sx = rangeArea.startX
            var ex = rangeArea.endX
            if (x >= sx - 8 && x <= sx)
                return 1
            if (root.selectionEndTime > 0 && x >= ex && x <= ex + 8)
                return 2
            return 0
        }

        onPositionChanged: {
            root.zoomX = mouse.x
            if (!pressed) {
                // A hovered range handle shows its edge's time on the range bar.
                var handle = hitHandle(mouse.x)
                rangeBar.currentTime = handle === 1 ? root.selectionStartTime
                                     : handle === 2 ? root.selectionEndTime : 0
                return
            }
            if (root.resizePivot > 0) {
                root.resizeMouseX = mouse.x
                if (mouse.x >= 0 && mouse.x <= root.graphWidth) {
                    edgeTimer.stop()
                    var t = root.convertPositionToMsec(mouse.x)
                    root.selectionStartTime = Math.min(root.resizePivot, t)
                    root.selectionEndTime = Math.max(root.resizePivot, t)
                    rangeBar.currentTime = t
                } else if (!edgeTimer.running) {
                    edgeTimer.start()
                }
                return
            }
            if (!root.dragging && Math.abs(mouse.x - root.pressedX) < 2)
                return
            root.dragging = true
            root.velocity += root.lastX - mouse.x
            root.lastX = mouse.x
            if (root.graphWidth > 0)
                root.scrollUpdate(root.pressedStartTime
                                  + (root.pressedX - mouse.x) / root.graphWidth * root.mediaControlModel.visibleTimeRange,
                                  false)
        }
        onPressed: {
            root.pressedX = mouse.x
            root.lastX = mouse.x
            root.velocity = 0
            root.dragging = false
            root.pressedStartTime = root.mediaControlModel ? root.mediaControlModel.visibleStartTime : 0
            root.resizePivot = 0
            if (mouse.button === Qt.LeftButton) {
                var handle = hitHandle(mouse.x)
                if (handle === 1)
                    root.resizePivot = root.selectionEndTime > 0 ? root.selectionEndTime : root.selectionStartTime
                else if (handle === 2)
                    root.resizePivot = root.selectionStartTime
            }
        }
        onReleased: {
            edgeTimer.stop()
            var wasDragging = root.dragging
            root.dragging = false
            root.pressedX = -1
            if (swallowRelease) {
                swallowRelease = false
                return
            }
            if (root.resizePivot > 0) {
                root.resizePivot = 0
                rangeBar.currentTime = 0
                return
            }
            if (wasDragging) {
                if (root.velocity !== 0 && root.graphWidth > 0) {
                    var m = root.mediaControlModel
                    root.scrollUpdate(m.visibleStartTime + root.velocity / root.graphWidth * m.visibleTimeRange * 2,
                                      true)
                }
                if (root.mediaController && root.mediaControlModel)
                    root.mediaController.timelineVisibleTimeChanged(root.mediaControlModel.visibleStartTime,
                                                                    root.mediaControlModel.visibleEndTime)
                return
            }
            if (mouse.button === Qt.RightButton) {
                contextMenu.openAt(mouse.x, mouse.y)
                return
            }
            if (mouse.modifiers & Qt.ControlModifier) {
                root.ctrlClicked(root.convertPositionToMsec(mouse.x))
                return
            }
            if (root.multiTimeline && mouse.y > root.dateRowHeight)
                multiGraphView.clickRowAt(mouse.y - multiGraphView.y)
            clickTimer.clickX = mouse.x
            clickTimer.restart()
        }
        onExited: if (!pressed) rangeBar.currentTime = 0
        onDoubleClicked: {
            clickTimer.stop()
            swallowRelease = true
        }
        onWheel: {
            root.zoomX = wheel.x
            root.wheelZoom(wheel.angleDelta.y)
        }
    }

    DateAreaView {
        id: dateArea
        x: root.sideMargin
        width: root.graphWidth
        dateModel: root.mediaController ? root.mediaController.dateAreaModel : null
    }

    MultiGraphAreaView {
        id: multiGraphView
        x: root.sideMargin
        y: root.dateRowHeight
        z: -1
        width: root.graphWidth
        height: root.graphAreaHeight
        visible: root.multiTimeline
        graphModel: root.mediaController ? root.mediaController.multiGraphAreaModel : null
        visibleStartTime: root.timelineStartTime
        visibleEndTime: root.timelineEndTime
        selectedDate: {
            var d = root.mediaControlModel ? root.mediaControlModel.calendarSelectedDate : null
            return d && !isNaN(d.getTime()) ? d : new Date()
        }
        onRowClicked: if (root.mediaController) root.mediaController.focusRow(deviceId, channelId)
    }

    GraphAreaView {
        id: graphView
        x: root.sideMargin
        y: root.dateRowHeight + 2
        width: root.graphWidth
        height: root.graphAreaHeight - 2
        visible: !root.multiTimeline
        mediaController: root.mediaController
        timelineStartTime: root.timelineStartTime
        timelineEndTime: root.timelineEndTime
        isSmartSearchMode: root.mediaController ? root.mediaController.isSmartSearchMode : false
        isThumbnailMode: root.mediaController ? root.mediaController.isThumbnailMode : false
        selectedMaskStartTime: root.mediaController ? root.mediaController.selectedMaskStartTime : 0
        selectedMaskEndTime: root.mediaController ? root.mediaController.selectedMaskEndTime : 0
        onBookmarkMenuRequested: bookmarkMenu.openFor(bookmarkId, x + root.sideMargin)
    }

    RangeAreaView {
        id: rangeArea
        x: root.sideMargin
        y: root.dateRowHeight
        width: root.graphWidth
        height: root.graphAreaHeight
        selectionStartTime: root.selectionStartTime
        selectionEndTime: root.selectionEndTime
        visibleStartTime: root.timelineStartTime
        visibleTimeRange: root.timelineEndTime - root.timelineStartTime
    }

    TimeAreaView {
        id: timeArea
        x: root.sideMargin
        y: root.dateRowHeight + root.graphAreaHeight
        width: root.graphWidth
        timeModel: root.mediaController ? root.mediaController.timeAreaModel : null
        visibleStartTime: root.timelineStartTime
        visibleTimeRange: root.timelineEndTime - root.timelineStartTime
    }

    RangeBarView {
        id: rangeBar
        x: root.sideMargin
        y: timeArea.y
        width: root.graphWidth
        selectionStartTime: root.selectionStartTime
        selectionEndTime: root.selectionEndTime
        visibleStartTime: root.timelineStartTime
        visibleTimeRange: root.timelineEndTime - root.timelineStartTime
    }

    SeekBarView {
        id: seekBar
        x: root.sideMargin
        y: root.dateRowHeight
        width: root.graphWidth
        height: root.graphAreaHeight + root.timeRowHeight
        playPosition: root.pendingSeekTime > 0 ? root.pendingSeekTime
                                               : root.mediaController ? root.mediaController.focusedMediaPlayPosition : 0
        hasPlayer: root.mediaController ? root.mediaController.focusedPlayer !== null : false
        isLive: root.mediaController ? root.mediaController.focusedIsLive : true
        visibleStartTime: root.timelineStartTime
        visibleTimeRange: root.timelineEndTime - root.timelineStartTime
        onSeekRequested: if (root.mediaController) root.mediaController.requestSeektoRecordExist(time)
        onContextMenuRequested: contextMenu.openAt(x, y)
        onEdgeScrollRequested: {
            root.scrollToPosition(x)
            windowMoved()
        }
    }

    // The scroll bar with its two buttons.
    Item {
        id: scrollBar
        x: root.sideMargin
        y: root.height - root.scrollBarHeight - root.scrollBarBottom
        width: root.graphWidth
        height: root.scrollBarHeight

        TimelineScrollButton {
            id: leftButton
            isLeft: true
            mediaControlModel: root.mediaControlModel
            playPosition: seekBar.playPosition
            onScrolled: root.follow(true)
        }
        ScrollAreaView {
            id: scrollArea
            x: leftButton.width + 2
            width: parent.width - leftButton.width - rightButton.width - 4
            timelineStartTime: root.windowRevision, root.mediaControlModel ? root.mediaControlModel.timelineStartTime : 0
            timelineEndTime: root.windowRevision, root.mediaControlModel ? root.mediaControlModel.timelineEndTime : 0
            visibleStartTime: root.modelVisibleStart
            visibleTimeRange: root.modelVisibleRange
            animationDuration: root.animationDuration
            onScrolled: {
                var m = root.mediaControlModel
                if (!m)
                    return
                m.visibleStartTime = startTime
                m.visibleEndTime = startTime + m.visibleTimeRange
                root.follow(false)
            }
            onScrollFinished: if (root.mediaController && root.mediaControlModel)
                                  root.mediaController.timelineVisibleTimeChanged(root.mediaControlModel.visibleStartTime,
                                                                                  root.mediaControlModel.visibleEndTime)
        }
        TimelineScrollButton {
            id: rightButton
            x: parent.width - width
            isLeft: false
            mediaControlModel: root.mediaControlModel
            playPosition: seekBar.playPosition
            onScrolled: root.follow(true)
        }
    }

    // --- menus ----------------------------------------------------------------
    // The menu of a time and the menu of a bookmark marker; their entries
    // and when each is shown are TimelineMenuModel's tables.
    ModelMenu {
        id: contextMenu
        objectName: "timelineContextMenu"
        model: TimelineMenuModel {
            id: timeMenu
            timeline: root
            controller: root.mediaController
            actions: root.mediaController ? root.mediaController.actions : null
        }
        function openAt(x, y) {
            timeMenu.prepareTime(root.convertPositionToMsec(x))
            popup(root, x + root.sideMargin, y)
        }
    }
    ModelMenu {
        id: bookmarkMenu
        objectName: "bookmarkContextMenu"
        model: TimelineMenuModel {
            id: markerMenu
            timeline: root
            controller: root.mediaController
            actions: root.mediaController ? root.mediaController.actions : null
        }
        function openFor(id, x) {
            markerMenu.prepareBookmark(id)
            popup(root, x, root.dateRowHeight)
        }
    }

    // --- what the menus' entries call (TimelineMenuModel) ----------------------
    function markSelectionStart(time) {
        selectionEndTime = 0
        selectionStartTime = time
    }
    function markSelectionEnd(time) {
        var a = selectionStartTime
        selectionStartTime = Math.min(a, time)
        selectionEndTime = Math.max(a, time)
    }
    function clearSelection() { selectionStartTime = 0 }
    // A range for a bookmark or an export: the selection, or a tenth of the
    // window from the time.
    function rangeFrom(time) {
        var m = mediaControlModel
        if (selectionStartTime > 0 && selectionEndTime > 0)
            return [selectionStartTime, selectionEndTime]
        return [time, Math.min(m.timelineEndTime, time + m.visibleTimeRange / 10)]
    }
    function addBookmarkAt(time) {
        var r = rangeFrom(time)
        selectionStartTime = r[0]
        selectionEndTime = r[1]
        mediaController.newBookmarkFromTimeline(r[0], r[1])
    }
    function exportAt(time) {
        var r = rangeFrom(time)
        mediaController.showExportVideoPopup(r[0], r[1], [])
    }
}
