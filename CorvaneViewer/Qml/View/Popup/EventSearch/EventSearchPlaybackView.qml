import QtQuick 2.15

// The playback area of a search page: a viewing grid of its own over the
// media controller with a simple timeline. Results open their channel here
// in playback; the controller's bookmark editor adds and deletes the
// results' bookmarks. Both parts are loaded from the program's resources,
// so a build without them shows an empty area instead of failing.
Item {
    id: playback
    objectName: "eventSearchPlaybackView"

    readonly property var grid: gridLoader.item
    readonly property var mediaController: controllerLoader.item
    readonly property var focusedItem: grid ? grid.focusedItem : null
    readonly property int itemCount: grid ? grid.itemCount : 0
    readonly property var localSettings: typeof localSettingViewModel !== "undefined" ? localSettingViewModel : null

    // What the page passes on to its window or to its own models.
    signal smartSearchRequested(var item)
    signal selectedTrackIdChanged(int trackId)
    signal messageRequested(string text)

    // Opens the channel in playback at startTime (ms since the epoch, UTC).
    function playAt(deviceId, channelId, startTime, overlappedId) {
        if (!grid)
            return null
        var tile = grid.checkNewVideoChannel(deviceId, channelId, true, startTime,
                                             overlappedId === undefined ? -1 : overlappedId)
        timelineTile = null
        return tile
    }

    // A result's tile takes the focus before its first picture, when the
    // controller knows no play position yet; a recorder without a recording
    // period is searched for its timeline around that position, so the
    // controller selects the tile again once it plays, and the timeline is
    // centred on the play position once the tile's timeline has come.
    property var timelineTile: null
    readonly property real focusedPosition: focusedItem && focusedItem.player ? focusedItem.player.position : 0
    onFocusedPositionChanged: {
        if (!mediaController || focusedPosition <= 0 || timelineTile === focusedItem || !focusedItem.isCamera)
            return
        timelineTile = focusedItem
        mediaController.selectFocusedItem()
    }
    // The event's channel plays from the event, and the bookmark editor
    // opens on it (request: EventLogViewModel.bookmarkRequest).
    function addEventBookmark(request) {
        if (!mediaController)
            return
        playAt(request.deviceId, request.channelId, request.startTime, request.overlappedId)
        mediaController.addEventBookmark(request.deviceId, request.channelId, request.eventLogId, request.startTime,
                                         request.endTime, request.overlappedId, request.category, request.subCategory)
    }
    function deleteBookmark(bookmarkId, deviceId) {
        if (mediaController)
            mediaController.deleteBookmark(bookmarkId, deviceId)
    }
    function cleanUp() { if (grid) grid.cleanUp() }


    Loader {
        id: gridLoader
        objectName: "eventSearchPlaybackGrid"
        anchors { top: parent.top; left: parent.left; right: parent.right; bottom: controllerLoader.top }
        clip: true
        source: "qrc:/CorvaneViewingGrid/ViewingGrid.qml"
        onLoaded: {
            item.standalone = true
            item.isSmartSearchMode = false
            item.sleepModeDuration = 0
            if (playback.localSettings && playback.localSettings.maxAutoHighProfileCount !== undefined)
                item.maxAutoHighProfileCount = playback.localSettings.maxAutoHighProfileCount
        }
        Connections {
            target: gridLoader.item
            ignoreUnknownSignals: true
            function onSmartSearchRequested(item) { playback.smartSearchRequested(item) }
            function onMessageShown(text) { playback.messageRequested(text) }
        }
    }

    // The media controller under the grid, as tall as it makes itself
    // (no height is set on the loader, so it takes the controller's).
    Loader {
        id: controllerLoader
        objectName: "eventSearchMediaControllerLoader"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        source: "qrc:/MediaController/MediaControllerView.qml"
        onLoaded: {
            item.simpleTimeline = true
            // The search window is where the controller's search leads.
            item.enableSearch = false
            if (playback.localSettings) {
                item.enableBookmark = playback.localSettings.enableBookmark !== false
                item.enableThumbnail = playback.localSettings.enableThumbnail !== false
            }
        }
        Binding {
            target: controllerLoader.item
            property: "selectedViewingGrid"
            value: playback.grid
            when: controllerLoader.status === Loader.Ready
        }
        Binding {
            target: controllerLoader.item
            property: "focusedViewingGridItem"
            value: playback.focusedItem
            when: controllerLoader.status === Loader.Ready
        }
        Binding {
            target: controllerLoader.item
            property: "loginViewModel"
            value: typeof loginViewModel !== "undefined" ? loginViewModel : null
            when: controllerLoader.status === Loader.Ready
        }
        Binding {
            target: controllerLoader.item
            property: "userGroupModel"
            value: typeof userGroupModel !== "undefined" ? userGroupModel : null
            when: controllerLoader.status === Loader.Ready
        }
        Binding {
            target: controllerLoader.item
            property: "localSettings"
            value: playback.localSettings
            when: controllerLoader.status === Loader.Ready
        }
        Binding {
            target: controllerLoader.item
            property: "passwordChecker"
            value: typeof passwordStrengthChecker !== "undefined" ? passwordStrengthChecker : null
            when: controllerLoader.status === Loader.Ready
        }
        Connections {
            target: controllerLoader.item
            ignoreUnknownSignals: true
            function onSelectedTrackIdChanged(trackId) { playback.selectedTrackIdChanged(trackId) }
            function onSelectedTimelineUpdated() {
                if (playback.timelineTile && playback.timelineTile === playback.focusedItem)
                    controllerLoader.item.scrollToCenter(0)
            }
            // The search window's exports report in the popup host's
            // progress window.
            function onExportProgressView_Open() {
                if (typeof searchService !== "undefined" && searchService !== null)
                    searchService.exportProgressView_Open()
            }
        }
    }
}
