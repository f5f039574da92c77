import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import CorvaneMediaFramework 1.0
import Corvane.MediaController 1.0

// The media controller under a video wall: the control bar (32 px) over the
// timeline. It follows the focused tile, turns the operator's timeline
// actions into seek, speed, pause, play and step requests on the wall,
// switches tiles between live and playback, keeps the wall's cameras in
// step in linked mode, and opens the bookmark, export and search screens.
// The window sets the wall, its focused tile and the services it has (the
// stand-alone player sets none of the services).
Item {
    id: root
    objectName: "mediaControllerView"
    clip: false

    // --- set by the window ---------------------------------------------------------
    property var selectedViewingGrid: null
    property var focusedViewingGridItem: null
    property bool simpleTimeline: false
    property bool isMediaFileOnly: false
    property bool enableSpeedControl: true
    property bool enableSearch: true
    property bool enableBookmark: true
    property bool enableThumbnail: true
    property bool isSmartSearchMode: false
    property real selectedMaskStartTime: 0
    property real selectedMaskEndTime: 0
    // The window's services; null where the program has none.
    property var loginViewModel: null
    property var userGroupModel: null
    // The window's actions (IWindowActions): the event search and log.
    property var actions: null
    property var localSettings: null
    // The export password rule (exportPasswordTest(text)); without it the
    // export dialog takes no password.
    property var passwordChecker: null

    // --- models ----------------------------------------------------------------
    MediaControlModel { id: mediaControlModel; objectName: "mediaControlModel" }
    TimeAreaModel { id: timeAreaModel }
    DateAreaModel { id: dateAreaModel }
    GraphAreaModel { id: graphAreaModel; objectName: "graphAreaModel" }
    GraphAreaModel { id: smartSearchGraphModel; isSmartSearchMode: true }
    MultiGraphAreaModel { id: multiGraphAreaModel; objectName: "multiGraphAreaModel" }
    BookmarkModel { id: bookmarkModel; objectName: "bookmarkModel" }
    ThumbnailModel { id: thumbnailModel }
    readonly property alias mediaControlModel: mediaControlModel
    readonly property alias timeAreaModel: timeAreaModel
    readonly property alias dateAreaModel: dateAreaModel
    readonly property alias graphAreaModel: graphAreaModel
    readonly property alias smartSearchGraphModel: smartSearchGraphModel
    readonly property alias multiGraphAreaModel: multiGraphAreaModel
    readonly property alias bookmarkModel: bookmarkModel
    readonly property alias thumbnailModel: thumbnailModel
    readonly property alias timeline: timelineControl
    readonly property alias controlBar: controlButtons

    // --- derived ---------------------------------------------------------------
    readonly property var focusedPlayer: focusedViewingGridItem && focusedViewingGridItem.isVideoItem
                                         && focusedViewingGridItem.player ? focusedViewingGridItem.player : null
    readonly property bool focusedIsVideo: focusedPlayer !== null
    readonly property bool focusedItemIsCamera: focusedIsVideo && focusedViewingGridItem.isCamera === true
    readonly property bool focusedIsLocalFile: focusedIsVideo && focusedViewingGridItem.isLocalFile === true
    readonly property bool supportDuration: focusedPlayer ? focusedPlayer.supportDuration : false
    readonly property bool supportTimeline: focusedPlayer ? focusedPlayer.supportTimeline : false
    readonly property bool supportDateDisplay: focusedItemIsCamera || supportTimeline
    readonly property int focusedStreamType: focusedPlayer ? focusedPlayer.streamType : CorvaneMediaParam.LiveAuto
    readonly property bool focusedIsLive: !focusedPlayer || focusedIsLocalFile ? !focusedPlayer
                                          : isLiveType(focusedStreamType)
    readonly property real focusedMediaPlayPosition: !focusedPlayer ? 0
                                                     : focusedPlayer.position
                                                       + (supportDuration ? mediaControlModel.recordingStartTime : 0)
    readonly property string focusedChannelName: focusedPlayer ? focusedPlayer.mediaName : ""
    readonly property bool mayPlayBack: !userGroupModel || userGroupModel.playback
    readonly property bool mayExport: !userGroupModel || userGroupModel.exportVideo
    readonly property bool isAdmin: userGroupModel ? userGroupModel.isAdmin : false
    enabled: mayPlayBack || (focusedIsLocalFile && (supportDuration || supportTimeline))

    function isLiveType(type) {
        return type === CorvaneMediaParam.LiveAuto || type === CorvaneMediaParam.LiveLow
                || type === CorvaneMediaParam.LiveHigh || type === CorvaneMediaParam.PosLive
    }
    function paramOf(item) { return item && item.player ? item.player.mediaParam : null }
    // The focused camera's media parameters, read from the tile itself (a
    // handler of the focus change may run before the derived values).
    function focusedCameraParam() {
        var item = focusedViewingGridItem
        return item && item.isVideoItem && item.isCamera === true ? paramOf(item) : null
    }
    function trackOf(item) {
        var p = paramOf(item)
        if (!p)
            return -1
        return p.trackId !== -1 ? p.trackId : mediaControlModel.getDefaultOverlappedId(p.deviceId, p.channelId)
    }

    // --- state -------------------------------------------------------------------
    property bool isLinkedMode: true
    property bool isThumbnailMode: false
    property alias isMultiTimelineMode: mediaControlModel.isMultiTimelineMode
    property real lastHeight: 100
    property real additionalHeight: 120
    property bool firstMediaReceived: false
    property bool resizing: false
    property alias selectionStartTime: timelineControl.selectionStartTime
    property alias selectionEndTime: timelineControl.selectionEndTime
    readonly property bool shown: state === "show"
    state: "show"
    states: [
        State { name: "show"; PropertyChanges { target: root; height: root.lastHeight } },
        State { name: "hide"; PropertyChanges { target: root; height: 0 } }
    ]
    Behavior on height {
        enabled: !root.resizing
        NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
    }
    visible: width > foldButton.width

    signal timelineVisibleTimeChanged(var startTime, var endTime)
    signal selectedBookmarkIdChanged(string bookmarkId)
    signal selectedTrackIdChanged(int trackId)
    signal exportProgressView_Open()
    signal selectedTimelineUpdated()
    signal panelFlipChanged(bool fliped)

    Component.onCompleted: {
        graphAreaModel.connectMediaControlModelSignals(mediaControlModel)
        // The smart-search graph draws the search's hits only: the channel's
        // recorded periods and their record-type filter are not its own.
        bookmarkModel.connectMediaControlModelSignals(mediaControlModel)
        selectFocusedItem()
    }

    // --- focus ---------------------------------------------------------------------
    function selectFocusedItem() {
        var item = focusedViewingGridItem
        if (!item) {
            mediaControlModel.setSelectedChannel("", "", -1, 0)
            thumbnailModel.thumbnailCap = false
        } else if (focusedCameraParam()) {
            var p = focusedCameraParam()
            mediaControlModel.setSelectedChannel(p.deviceId, p.channelId, p.trackId,
                                                 item.player.position > 0 ? item.player.position : 0)
            thumbnailModel.checkThumbnailCap(p.deviceId)
        } else {
            if (item.isVideoItem && item.isLocalFile === true && item.player)
                mediaControlModel.getLocalResourceTimeline(item.player)
            else
                mediaControlModel.setSelectedChannel("", "", -1, 0)
            thumbnailModel.thumbnailCap = false
        }
        var q = focusedCameraParam()
        if (isMultiTimelineMode && q)
            multiGraphAreaModel.focusedItemChanged(q.deviceId, q.channelId)
    }
    onFocusedViewingGridItemChanged: {
        firstMediaReceived = false
        if (focusedIsLocalFile && isMultiTimelineMode)
            setIsMultiTimelineMode(false)
        selectFocusedItem()
        if (shown)
            refreshCalendar(true)
    }
    onFocusedMediaPlayPositionChanged: {
        if (!firstMediaReceived && focusedMediaPlayPosition > 0) {
            firstMediaReceived = true
            // A tile focused before its first frame was selected without its
            // channel or play time: the model asks for the timeline now.
            var p = focusedCameraParam()
            if (p)
                mediaControlModel.refreshSelectedChannel(p.deviceId, p.channelId, p.trackId,
                                                         focusedViewingGridItem.player.position)
            scrollToCenter(0)
        }
    }
    // A local file's timeline once its player knows it (after the bindings
    // that read the timeline have settled).
    function reloadLocalTimeline() {
        if (focusedIsLocalFile && (supportDuration || supportTimeline))
            mediaControlModel.getLocalResourceTimeline(focusedPlayer)
    }
    onSupportDurationChanged: if (supportDuration) Qt.callLater(reloadLocalTimeline)
    onSupportTimelineChanged: if (supportTimeline) Qt.callLater(reloadLocalTimeline)

    // A row of the multi-channel timeline was clicked: its tile takes focus.
    function focusRow(deviceId, channelId) {
        var grid = selectedViewingGrid
        if (!grid || !grid.videoItems)
            return
        var items = grid.videoItems()
        for (var i = 0; i < items.length; ++i) {
            var p = paramOf(items[i])
            if (p && items[i].isCamera && p.deviceId === deviceId && p.channelId === channelId) {
                grid.focusedItem = items[i]
                return
            }
        }
    }

    // --- overlapped ids ------------------------------------------------------------
    function overlappedIdsAt(time) {
        var ids = graphAreaModel.getOverlappedIdList(time)
        var p = focusedCameraParam()
        if (ids.length === 0 && isMultiTimelineMode && p) {
            ids = multiGraphAreaModel.getOverlappedIdList(p.deviceId, p.channelId, time)
        }
        return ids
    }
    function getValidOverlappedId(time) {
        var ids = overlappedIdsAt(time)
        var current = mediaControlModel.selectedOverlappedID
        for (var i = 0; i < ids.length; ++i)
            if (ids[i] === current)
                return current
        return ids.length > 0 ? ids[0] : current
    }
    // The context menu's choice of another overlapped recording at time.
    function chooseOverlappedId(id, time) {
        if (id === mediaControlModel.selectedOverlappedID)
            return
        mediaControlModel.selectedOverlappedID = id
        selectedTrackIdChanged(id)
        if (focusedPlayer && !focusedIsLive)
            requestSeek(time)
    }
    function getDefaultOverlappedId(deviceId, channelId) { return mediaControlModel.getDefaultOverlappedId(deviceId, channelId) }
    function getHashPassword(userGuid, password) { return mediaControlModel.getHashPassword(userGuid, password) }
    function setSmartSearchResult(resultList) { smartSearchGraphModel.setSmartSearchResult(resultList) }

    // --- playback requests ---------------------------------------------------------
    function requestSeektoRecordExist(seekTime) {
        if (!focusedIsVideo || !selectedViewingGrid)
            return 0
        var id = getValidOverlappedId(seekTime)
        if (id !== mediaControlModel.selectedOverlappedID) {
            mediaControlModel.selectedOverlappedID = id
            selectedTrackIdChanged(id)
        }
        var forward = focusedPlayer.speed >= 0
        var ignoreFilter = !controlButtons.autoskip
        var t = graphAreaModel.getValidSeekTime(mediaControlModel.selectedOverlappedID, seekTime, forward, ignoreFilter)
        var p = focusedCameraParam()
        if (t === 0 && isMultiTimelineMode && p) {
            t = multiGraphAreaModel.getValidSeekTime(p.deviceId, p.channelId, mediaControlModel.selectedOverlappedID,
                                                     seekTime, forward, ignoreFilter)
        }
        if (t === 0)
            return 0
        requestSeek(t)
        return t
    }
    function requestSeek(pos) {
        if (!focusedIsVideo || !selectedViewingGrid)
            return
        var trackDiffers = trackOf(focusedViewingGridItem) !== mediaControlModel.selectedOverlappedID
        timelineControl.seekTo(pos)
        controlButtons.updateAutoskipTime(pos)
        var target = supportDuration ? pos - mediaControlModel.recordingStartTime : pos
        selectedViewingGrid.mediaSeek(focusedViewingGridItem, target, mediaControlModel.selectedOverlappedID)
        if (trackDiffers)
            timelineControl.redraw(timelineControl.timelineStartTime, timelineControl.timelineEndTime)
    }
    function seekableVideo() { return focusedIsVideo && focusedPlayer.seekable && selectedViewingGrid }
    function requestSpeed(speed) {
        if (!seekableVideo())
            return
        var old = focusedPlayer.speed
        selectedViewingGrid.mediaSetSpeed(focusedViewingGridItem, speed)
        if ((old < 0) !== (speed < 0) || !controlButtons.autoskip)
            controlButtons.updateAutoskipTime(focusedMediaPlayPosition)
    }
    function requestPause() { if (seekableVideo()) selectedViewingGrid.mediaPause(focusedViewingGridItem) }
    function requestPlay() { if (seekableVideo()) selectedViewingGrid.mediaPlay(focusedViewingGridItem) }
    function requestStep(isForward) {
        if (seekableVideo() && (focusedItemIsCamera || focusedIsLocalFile))
            selectedViewingGrid.mediaStep(focusedViewingGridItem, isForward)
    }

    // --- live and playback ---------------------------------------------------------
    function changeCameraStream(toLive) {
        var p = focusedCameraParam()
        if (!p)
            return
        var id = trackOf(focusedViewingGridItem)
        var playTime = mediaControlModel.getLiveToPlaybackTime(p.deviceId, p.channelId, id, focusedMediaPlayPosition)
        if (toLive) {
            selectionStartTime = 0
            focusedPlayer.changeCameraStream(CorvaneMediaParam.LiveAuto, "", 0, 0, -1)
        } else {
            focusedPlayer.changeCameraStream(CorvaneMediaParam.PlaybackAuto, "", playTime, 0, id)
            // The player tells its new stream type a moment later: the
            // timeline goes to the playback's start now.
            centreTimelineOn(playTime)
        }
        if (isLinkedMode)
            linkAllCamera(focusedViewingGridItem, playTime, !toLive)
    }
    // targetOpened: the target has just been opened at playTime.
    function linkAllCamera(targetItem, playTime, targetOpened) {
        var grid = selectedViewingGrid
        if (!isLinkedMode || !grid)
            return
        var target = targetItem || grid.getLinkedModeTargetItem("")
        if (!target || !target.player)
            return
        var tp = target.player
        var toLive = isLiveType(tp.streamType)
        if (!playTime)
            playTime = tp.position
        var paused = tp.playbackState === CorvaneMediaPlayer.PausedState
        var targetParam = paramOf(target)
        var targetId = trackOf(target)
        // The tiles opened here (and the target when it just was) start at
        // the moment: the wall sends them nothing more.
        var opened = targetOpened === true && target === targetItem ? [target] : []
        var items = grid.videoItems ? grid.videoItems() : []
        for (var i = 0; i < items.length; ++i) {
            var item = items[i]
            if (item === target || !item.isCamera || !item.player)
                continue
            var live = isLiveType(item.player.streamType)
            if (toLive && !live) {
                item.player.changeCameraStream(CorvaneMediaParam.LiveAuto, "", 0, 0, -1)
            } else if (!toLive && live) {
                var p = paramOf(item)
                var id = p.deviceId === targetParam.deviceId ? targetId : trackOf(item)
                item.player.changeCameraStream(CorvaneMediaParam.PlaybackAuto, "", playTime, 0, id, tp.speed, paused)
                opened.push(item)
            }
        }
        if (!toLive)
            grid.linkAllVideoChannels(target, playTime, opened)
    }
    function linkAllMediaFiles() { if (selectedViewingGrid) selectedViewingGrid.linkAllMediaFiles() }
    onIsLinkedModeChanged: {
        if (selectedViewingGrid && selectedViewingGrid.isLinkedMode !== isLinkedMode)
            selectedViewingGrid.isLinkedMode = isLinkedMode
    }
    // The multi-channel timeline shows the wall linked (its link button is
    // disabled meanwhile): a wall that comes unlinked is linked.
    onSelectedViewingGridChanged: {
        if (!selectedViewingGrid)
            return
        isLinkedMode = selectedViewingGrid.isLinkedMode
        if (isMultiTimelineMode)
            setIsLinkedMode(true)
    }
    Connections {
        target: root.selectedViewingGrid
        ignoreUnknownSignals: true
        function onIsLinkedModeChanged() {
            root.isLinkedMode = root.selectedViewingGrid.isLinkedMode
            if (root.isMultiTimelineMode)
                root.setIsLinkedMode(true)
        }
    }
    function setIsLinkedMode(linkedMode) {
        if (isLinkedMode === linkedMode)
            return
        isLinkedMode = linkedMode
        if (linkedMode) {
            if (isMediaFileOnly)
                linkAllMediaFiles()
            else
                linkAllCamera(null, 0)
        }
    }

    function scrollToCenter(playTime) {
        if (!focusedPlayer || focusedIsLive)
            return
        if (!playTime)
            playTime = focusedMediaPlayPosition
        centreTimelineOn(playTime)
    }
    function centreTimelineOn(playTime) {
        if (playTime <= 0)
            return
        mediaControlModel.setVisibleTimeRange(playTime - mediaControlModel.visibleTimeRange / 2
                                              - mediaControlModel.visibleStartTime, 0)
    }

    // --- modes and height ----------------------------------------------------------
    function applyModeHeight(on) {
        if (!shown)
            return
        if (on) {
            lastHeight = 100 + additionalHeight
        } else {
            additionalHeight = Math.max(120, lastHeight - 100)
            lastHeight = 100
        }
    }
    function setIsThumbnailMode(thumbnailMode) {
        if (!enableThumbnail)
            thumbnailMode = false
        if (thumbnailMode === isThumbnailMode)
            return
        isThumbnailMode = thumbnailMode
        if (!shown || isMultiTimelineMode)
            return
        applyModeHeight(thumbnailMode)
        if (thumbnailMode)
            requestTimelineThumbnail(additionalHeight + 4)
    }
    function setIsMultiTimelineMode(multiTimelineMode) {
        if (multiTimelineMode === isMultiTimelineMode)
            return
        mediaControlModel.isMultiTimelineMode = multiTimelineMode
        if (!isThumbnailMode)
            applyModeHeight(multiTimelineMode)
        // Also when the window restores the mode: the rows and the calendar
        // act on the whole wall.
        if (multiTimelineMode)
            setIsLinkedMode(true)
    }
    function setTimelineHeight(timelineHeight) {
        lastHeight = isThumbnailMode || isMultiTimelineMode ? timelineHeight : 100
        additionalHeight = Math.max(120, timelineHeight - 100)
    }
    Connections {
        target: mediaControlModel
        function onIsMultiTimelineModeChanged(isMultiTimeline) {
            if (!isMultiTimeline) {
                root.selectFocusedItem()
                root.refreshCalendar(true)
            } else {
                root.refreshMultiRows()
                if (root.supportDateDisplay && root.focusedMediaPlayPosition > 0)
                    calendar.selectDay(new Date(root.focusedMediaPlayPosition), false)
            }
        }
        function onSelectedTimelineUpdated() { root.selectedTimelineUpdated() }
        function onNeedToRefreshCalendar(deviceId) {
            if (root.isMultiTimelineMode) {
                var keys = root.wallChannelKeys()
                for (var i = 0; i < keys.length; ++i)
                    if (keys[i].indexOf(deviceId + "_") === 0) {
                        root.refreshCalendar(false)
                        return
                    }
            } else if (root.focusedCameraParam() && root.focusedCameraParam().deviceId === deviceId) {
                root.refreshCalendar(true)
            }
        }
    }
    // The rows of the multi-channel timeline: the wall's camera tiles.
    function refreshMultiRows() {
        if (!selectedViewingGrid || !selectedViewingGrid.gridItems)
            return
        var models = []
        var items = selectedViewingGrid.gridItems
        for (var i = 0; i < items.length; ++i)
            if (items[i].itemModel)
                models.push(items[i].itemModel)
        multiGraphAreaModel.refreshLayoutItems(models, mediaControlModel.calendarSelectedDate)
    }
    Connections {
        target: root.selectedViewingGrid
        ignoreUnknownSignals: true
        function onGridItemsChanged() { if (root.isMultiTimelineMode) root.refreshMultiRows() }
    }

    onSelectedMaskStartTimeChanged: timelineControl.redraw(mediaControlModel.timelineStartTime, mediaControlModel.timelineEndTime)
    onSelectedMaskEndTimeChanged: timelineControl.redraw(mediaControlModel.timelineStartTime, mediaControlModel.timelineEndTime)

    Connections {
        target: graphAreaModel
        function onTimelineUpdated() {
            if (root.focusedItemIsCamera)
                root.requestTimelineThumbnail(root.additionalHeight + 4)
        }
    }
    function requestTimelineThumbnail(height) {
        if (!isThumbnailMode || !focusedItemIsCamera)
            return
        thumbnailModel.refreshTimelineThumbnail(mediaControlModel.selectedDeviceID, mediaControlModel.selectedChannelID,
                                                mediaControlModel.selectedOverlappedID, mediaControlModel.visibleStartTime,
                                                mediaControlModel.visibleEndTime, timelineControl.graphWidth, height)
    }

    // --- calendar ------------------------------------------------------------------
    function wallChannelKeys() {
        var keys = []
        var items = selectedViewingGrid && selectedViewingGrid.videoItems ? selectedViewingGrid.videoItems() : []
        for (var i = 0; i < items.length; ++i) {
            var p = paramOf(items[i])
            if (p && items[i].isCamera)
                keys.push(p.deviceId + "_" + p.channelId)
        }
        return keys
    }
    function refreshCalendar(recordMapOnly) {
        if (!selectedViewingGrid)
            return
        var list = []
        if (isMultiTimelineMode) {
            list = wallChannelKeys()
        } else if (focusedCameraParam()) {
            var p = focusedCameraParam()
            list = [p.deviceId + "_" + p.channelId]
            recordMapOnly = true
        }
        calendar.calendarModel.clearRecordMap()
        mediaControlModel.refreshCalendar(list, calendar.visibleYear, calendar.visibleMonth + 1, recordMapOnly)
    }

    // --- bookmarks -----------------------------------------------------------------
    function openBookmarkPopup(bookMarkId) {
        bookmarkModel.id = bookMarkId
        bookmarkPopup.open(true)
    }
    function setSelectedBookmarkId(bookMarkId) { if (bookmarkModel.id !== bookMarkId) bookmarkModel.id = bookMarkId }
    function addEventBookmark(deviceID, channelID, eventLogID, startTime, endTime, overlappedID, category, subCategory) {
        bookmarkModel.newBookmark(deviceID, channelID, overlappedID, startTime, endTime, eventLogID, category, subCategory)
        bookmarkPopup.open(true)
    }
    // The timeline's "addBookmark": a new bookmark of the selected channel.
    function newBookmarkFromTimeline(startTime, endTime) {
        bookmarkModel.newBookmark(mediaControlModel.selectedDeviceID, mediaControlModel.selectedChannelID,
                                  mediaControlModel.selectedOverlappedID, startTime, endTime)
        bookmarkPopup.open(false)
    }
    // The bookmark marker's delete entry: the bookmark of the model's device.
    function deleteBookmarkOfMarker(bookmarkId) { deleteBookmark(bookmarkId, bookmarkModel.deviceId) }
    function deleteBookmark(bookmarkId, deviceId) {
        bookmarkModel.id = bookmarkId
        bookmarkModel.deviceId = deviceId
        deleteConfirm.bookmarkName = bookmarkModel.name
        deleteConfirm.visible = true
    }
    function refreshAllBookmarks() { bookmarkModel.refreshAllBookmarks() }
    Connections {
        target: bookmarkModel
        function onAddBookmarkFailed(isExceeded) {
            if (root.selectedViewingGrid && root.selectedViewingGrid.showMessage)
                root.selectedViewingGrid.showMessage(qsTranslate("CorvaneLinguist", isExceeded ? "maximumBookmarkExceeded"
                                                                                                : "addBookmarkFailed"))
        }
    }

    // --- export --------------------------------------------------------------------
    function openBookmarkExportVideoPopup(bookmarkId) {
        bookmarkModel.id = bookmarkId
        showExportVideoPopup(bookmarkModel.startTime, bookmarkModel.endTime,
                             [bookmarkModel.deviceId + "_" + bookmarkModel.channelId + "_" + bookmarkModel.trackId])
    }
    property var pendingExport: null
    function cameraPlayers() {
        var players = []
        var items = selectedViewingGrid && selectedViewingGrid.videoItems ? selectedViewingGrid.videoItems() : []
        for (var i = 0; i < items.length; ++i)
            if (items[i].isCamera && items[i].player)
                players.push(items[i].player)
        return players
    }
    function showExportVideoPopup(from, to, channelList) {
        if (to - from > 86400000)
            to = from + 86400000
        pendingExport = { from: from, to: to, channelList: channelList || [] }
        if (loginViewModel && !loginViewModel.exportAuthenticated)
            exportAuthPopup.open()
        else
            openPendingExport()
    }
    function openPendingExport() {
        var e = pendingExport
        if (!e)
            return
        pendingExport = null
        exportPopup.mediaPlayer = focusedPlayer
        exportPopup.mediaName = focusedChannelName
        exportPopup.overlappedIdList = graphAreaModel.getOverlappedIdList(e.from, e.to)
        exportPopup.openFor(e.from, e.to, e.channelList, e.channelList.length > 0 ? [] : cameraPlayers())
    }
    function openExportProgressPopup() { exportProgressView_Open() }

    // --- searches ------------------------------------------------------------------
    function focusedChannelList() {
        var p = focusedCameraParam()
        if (!p)
            return []
        return [p.deviceId + "_" + p.channelId]
    }
    // The event search on the focused channel, for the selected range or
    // today; the event log on it.
    function showEventSearchView() {
        if (!actions)
            return
        var from, to
        if (selectionStartTime > 0 && selectionEndTime > 0) {
            from = selectionStartTime
            to = selectionEndTime
        } else {
            var start = new Date()
            start.setHours(0, 0, 0, 0)
            var end = new Date()
            end.setHours(23, 59, 59, 0)
            from = start.getTime()
            to = end.getTime()
        }
        actions.openEventSearch(focusedItemIsCamera ? focusedChannelList() : [], from, to)
    }
    function showEventLogView() {
        if (actions)
            actions.openEventLog(focusedChannelList())
    }

    // --- other functions -----------------------------------------------------------
    function showAndHide(show) {
        if (show && !shown) {
            state = "show"
            content.visible = true
            foldButton.toolTipText = qsTranslate("CorvaneLinguist", "hideTimeline")
            timelineControl.redraw(mediaControlModel.visibleStartTime, mediaControlModel.visibleEndTime)
        } else if (!show && shown) {
            lastHeight = height
            state = "hide"
            content.visible = false
            foldButton.toolTipText = qsTranslate("CorvaneLinguist", "showTimeline")
        }
    }
    function checkSelectionRangeLimit(rangeLimit) {
        if (selectionStartTime > 0 && selectionEndTime - selectionStartTime > rangeLimit)
            selectionEndTime = Math.min(selectionStartTime + rangeLimit, mediaControlModel.timelineEndTime)
    }
    function actionPlayPause() { controlButtons.actionPlayPause() }
    function actionBackward() { controlButtons.actionBackward() }
    function actionForward() { controlButtons.actionForward() }
    function actionPrevEvent() { controlButtons.actionPrevEvent() }
    function actionNextEvent() { controlButtons.actionNextEvent() }
    function actionZoomIn() { timelineControl.actionZoomIn() }
    function actionZoomOut() { timelineControl.actionZoomOut() }

    // --- the two rows --------------------------------------------------------------
    Rectangle {
        anchors.fill: parent
        color: "#161616"
    }
    Item {
        id: content
        objectName: "mediaControllerContent"
        anchors.fill: parent
        clip: true

        ControlButtonAreaView {
            id: controlButtons
            width: parent.width
            mediaController: root
            onCalendarToggled: {
                if (calendar.visible) {
                    calendar.close()
                } else {
                    filterPopup.visible = false
                    calendar.openAt(root)
                }
            }
            onFilterRequested: {
                calendar.close()
                filterPopup.openAt(root)
            }
        }
        TimelineControlView {
            id: timelineControl
            y: controlButtons.height
            width: parent.width
            height: parent.height - controlButtons.height
            mediaController: root
        }
        // The resize handle along the top, in the thumbnail and
        // multi-channel modes.
        MouseArea {
            objectName: "mediaControllerResizeHandle"
            width: parent.width
            height: 4
            enabled: root.shown && (root.isThumbnailMode || root.isMultiTimelineMode)
            cursorShape: enabled ? Qt.SizeVerCursor : Qt.ArrowCursor
            property real pressY: 0
            property real pressHeight: 0
            onPressed: {
                pressY = mapToItem(null, mouse.x, mouse.y).y
                pressHeight = root.height
                root.resizing = true
            }
            onPositionChanged: {
                if (!pressed)
                    return
                var h = Math.max(220, Math.min(340, pressHeight + pressY - mapToItem(null, mouse.x, mouse.y).y))
                root.lastHeight = h
                root.additionalHeight = h - 100
                root.requestTimelineThumbnail(h - 96)
            }
            onReleased: root.resizing = false
        }
    }

    // The fold button above the top centre, while the wall shows its grid.
    Rectangle {
        id: foldButton
        objectName: "mediaControllerFoldButton"
        width: 30
        height: 18
        radius: 3
        x: (root.width - width) / 2
        y: -height
        visible: !root.selectedViewingGrid || root.selectedViewingGrid.guidesVisible !== false
        color: foldArea.pressed ? "#5a5a5a" : "#2d2d2d"
        property string toolTipText: qsTranslate("CorvaneLinguist", "hideTimeline")
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            color: "#ffffff"
            font.pixelSize: 10
            text: root.shown ? "\u25BC" : "\u25B2"
        }
        MouseArea {
            id: foldArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                root.showAndHide(!root.shown)
                root.panelFlipChanged(!root.shown)
            }
            ToolTip.visible: containsMouse
            ToolTip.text: foldButton.toolTipText
        }
    }

    // --- pop-ups, on the window's top layer ----------------------------------------
    Item {
        id: popupLayer
        objectName: "mediaControllerPopupLayer"
        parent: root.Window.window ? root.Window.window.contentItem : root
        anchors.fill: parent
        z: 1000

        CalendarControlView {
            id: calendar
            mediaController: root
            function openAt(item) {
                var p = item.mapToItem(popupLayer, 0, 0)
                x = Math.max(0, p.x)
                y = Math.max(0, p.y - height)
                open()
            }
        }
        RecordTypeFilterView {
            id: filterPopup
            mediaController: root
            function openAt(item) {
                var p = item.mapToItem(popupLayer, 38, 0)
                x = p.x
                y = Math.max(0, p.y - height)
                if (root.isSmartSearchMode) {
                    smartFilter.x = x
                    smartFilter.y = Math.max(0, p.y - smartFilter.height)
                    smartFilter.visible = true
                } else {
                    open()
                }
            }
        }
        SmartSearchFilterView {
            id: smartFilter
            visible: false
            smartSearchGraph: smartSearchGraphModel
            onFilterChanged: controlButtons.updateAutoskipTime(root.focusedMediaPlayPosition)
            onAutoskipModeChanged: controlButtons.changeAutoskipMode(on)
        }
        BookmarkPopupView {
            id: bookmarkPopup
            bookmarkModel: bookmarkModel
            x: (popupLayer.width - width) / 2
            y: (popupLayer.height - height) / 2
            onSeekRequested: root.requestSeektoRecordExist(time)
            onStartEdited: {
                root.requestSeektoRecordExist(time)
                root.selectionStartTime = time
            }
            onEndEdited: root.selectionEndTime = time
        }
        Rectangle {
            id: deleteConfirm
            objectName: "bookmarkDeleteConfirm"
            width: 449
            height: 257
            visible: false
            x: (popupLayer.width - width) / 2
            y: (popupLayer.height - height) / 2
            color: "#262626"
            border.color: "#4a4a4a"
            property string bookmarkName: ""
            Column {
                anchors { fill: parent; margins: 24 }
                spacing: 16
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    wrapMode: Text.Wrap
                    color: "#ffffff"
                    font.pixelSize: 14
                    text: qsTranslate("CorvaneLinguist", "deleteBookmarkConfirm")
                }
                Text {
                    objectName: "bookmarkDeleteName"
                    width: parent.width
                    elide: Text.ElideRight
                    color: "#00D1FF"
                    font.pixelSize: 14
                    textFormat: Text.PlainText
                    text: deleteConfirm.bookmarkName
                }
            }
            Row {
                anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
                spacing: 8
                Button {
                    objectName: "bookmarkDeleteOk"
                    text: qsTranslate("CorvaneLinguist", "OK")
                    onClicked: {
                        deleteConfirm.visible = false
                        bookmarkModel.removeBookmark()
                    }
                }
                Button {
                    objectName: "bookmarkDeleteCancel"
                    text: qsTranslate("CorvaneLinguist", "Cancel")
                    onClicked: deleteConfirm.visible = false
                }
            }
        }
        ExportVideoPopupView {
            id: exportPopup
            x: (popupLayer.width - width) / 2
            y: Math.max(0, (popupLayer.height - height) / 2)
            localRecordingPath: root.localSettings ? root.localSettings.localRecordingPath : ""
            passwordChecker: root.passwordChecker
            onExportStarted: root.openExportProgressPopup()
        }
        ExportAuthenticationPopup {
            id: exportAuthPopup
            x: (popupLayer.width - width) / 2
            y: (popupLayer.height - height) / 2
            loginViewModel: root.loginViewModel
            mediaControlModel: mediaControlModel
            onAuthenticated: root.openPendingExport()
        }
    }
}
