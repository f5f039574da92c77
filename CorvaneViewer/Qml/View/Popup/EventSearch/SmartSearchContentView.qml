import QtQuick 2.15
import QtQuick.Controls 2.15

// The smart search page: device pane, a fold bar, the playback area (the
// grid in smart-search mode, on whose camera tiles lines and areas are
// drawn, above the media controller, whose marked range is the period) and
// the result pane. The search window's "smartSearchViewModel" does the
// searching; the hits of the focused tile are marked on the timeline.
Item {
    id: page
    objectName: "smartSearchContentView"

    readonly property var searchModel: typeof smartSearchViewModel !== "undefined" ? smartSearchViewModel : null
    readonly property var grid: playback.grid
    readonly property var mediaController: playback.mediaController
    readonly property var focusedTile: grid ? grid.focusedItem : null
    property bool filterOpen: true
    property bool resultOpen: false
    property real resultWidth: 400
    // The track chosen on the timeline for the focused tile (-1: none).
    property int selectedTrack: -1
    property alias filterView: filter
    property alias resultView: result
    readonly property int dayMs: 24 * 3600 * 1000

    function initializeTree() { filter.initializeTree() }
    function cleanUp() { clear() }
    // The window shows another page: its streams close, the results stay.
    function closePlayback() { playback.cleanUp() }
    function clear() {
        if (searchModel) searchModel.clear()
        playback.cleanUp()
        resultOpen = false
    }
    function showMessage(text) { messageText.text = text; messageDialog.open() }
    function tileTrack(tile) {
        return tile && tile.player && tile.player.mediaParam ? tile.player.mediaParam.trackId : -1
    }
    // The tile's track, else the channel's default track.
    function trackOf(tile) {
        var track = tileTrack(tile)
        if (track >= 0 || !tile || !tile.itemModel) return track
        return mediaController.getDefaultOverlappedId(tile.itemModel.deviceId, tile.itemModel.channelId)
    }
    function tileKey(tile) {
        if (!tile || !tile.isCamera || !tile.itemModel) return ""
        var track = selectedTrack >= 0 ? selectedTrack : trackOf(tile)
        return tile.itemModel.deviceId + "_" + tile.itemModel.channelId + "_" + track
    }
    // The focused tile's search button.
    function search(tile) {
        if (!searchModel || !tile) return
        if (mediaController.selectionEndTime === 0) {
            showMessage(qsTranslate("CorvaneLinguist", "Please set search period in the timeline."))
            return
        }
        // At most one day from the start.
        mediaController.checkSelectionRangeLimit(dayMs)
        var lines = tile.getVirtualLineList()
        var areas = tile.getVirtualAreaList()
        if (lines.length === 0 && areas.length === 0) {
            showMessage(qsTranslate("CorvaneLinguist", "Please set at least one virtual line or virtual area."))
            return
        }
        searchModel.clearRequest()
        searchModel.setSearchParam(Math.round(mediaController.selectionStartTime), Math.round(mediaController.selectionEndTime),
                                   trackOf(tile),
                                   tile.itemModel.deviceId + "_" + tile.itemModel.channelId)
        for (var i = 0; i < lines.length; ++i)
            if (lines[i].length === 2) searchModel.addLine(lines[i][0], lines[i][1])
        for (var j = 0; j < areas.length; ++j)
            if (areas[j].length === 4) searchModel.addArea(areas[j][0], areas[j][1], areas[j][2], areas[j][3])
        busy.open()
        // Nothing could be sent (an unknown channel): no answer will come.
        if (!searchModel.searchRequest()) busy.close()
    }
    function selectFocused() {
        if (!searchModel) return
        searchModel.selectChannel(tileKey(focusedTile))
    }

    onFocusedTileChanged: { selectedTrack = -1; selectFocused() }

    Connections {
        target: page.searchModel
        ignoreUnknownSignals: true
        function onResultUpdated(typeSet) {
            busy.close()
            page.mediaController.setSmartSearchResult(page.searchModel.getSelectedChannelResult())
        }
        function onSmartSearchFinished() { page.resultOpen = true }
        function onSmartSearchNoData(isSuccess) {
            page.showMessage(isSuccess ? qsTranslate("CorvaneLinguist", "No data")
                                       : qsTranslate("CorvaneLinguist", "No metadata found for smart search at chosen time. Unable to peform smart search"))
        }
    }
    Connections {
        target: page.grid
        ignoreUnknownSignals: true
        function onSmartSearchRequested(item) { page.search(item) }
    }
    Connections {
        target: page.mediaController
        function onSelectedTrackIdChanged(trackId) { page.selectedTrack = trackId; page.selectFocused() }
    }

    SmartSearchFilterView {
        id: filter
        anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
        width: page.filterOpen ? 243 : 0
        clip: true
        Behavior on width { NumberAnimation { duration: 300 } }
        onChannelOpenRequested: if (page.grid) page.grid.checkNewVideoChannel(deviceId, channelId)
    }
    Rectangle {
        id: foldBar
        objectName: "smartSearchFilterToggle"
        anchors { top: parent.top; bottom: parent.bottom; left: filter.right }
        width: 30
        color: "#2b2f36"
        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: page.filterOpen ? "\u2039" : "\u203A"; color: "white" }
        MouseArea { anchors.fill: parent; onClicked: page.filterOpen = !page.filterOpen }
    }
    SmartSearchPlaybackView {
        id: playback
        anchors { top: parent.top; bottom: parent.bottom; left: foldBar.right; right: result.left }
    }
    SmartSearchResultView {
        id: result
        anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
        width: page.resultOpen ? page.resultWidth : 0
        clip: true
        Behavior on width { NumberAnimation { duration: 300 } }
        tableModel: page.searchModel
        mediaName: page.focusedTile && page.focusedTile.isCamera ? page.focusedTile.mediaName : ""
        onPlayRequested: {
            var tile = page.focusedTile
            var allowed = typeof userGroupModel === "undefined" || !userGroupModel || userGroupModel.playback
            if (!allowed || !tile || !tile.itemModel || !tile.itemModel.deviceId || !tile.itemModel.channelId || !page.grid)
                return
            page.grid.checkNewVideoChannel(tile.itemModel.deviceId, tile.itemModel.channelId, true, startTime,
                                           page.trackOf(tile))
        }
        // Dragged between 200 and 400 px by its left edge.
        MouseArea {
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: 4
            cursorShape: Qt.SizeHorCursor
            onPositionChanged: page.resultWidth = Math.max(200, Math.min(400, page.resultWidth - mouse.x))
        }
    }

    Popup {
        id: busy
        objectName: "smartSearchBusyIndicator"
        modal: true
        closePolicy: Popup.NoAutoClose
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 160
        height: 160
        background: Rectangle { color: "#2b2f36"; radius: 6 }
        Column {
            anchors.centerIn: parent
            spacing: 10
            BusyIndicator { running: busy.visible; anchors.horizontalCenter: parent.horizontalCenter }
            // A device that never finishes would hold the page for ever.
            Button {
                objectName: "smartSearchBusyCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTranslate("CorvaneLinguist", "Cancel")
                onClicked: { if (page.searchModel) page.searchModel.cancelSearch(); busy.close() }
            }
        }
    }
    Dialog {
        id: messageDialog
        objectName: "smartSearchMessage"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 400
        height: 200
        modal: true
        Text {
            textFormat: Text.PlainText
            id: messageText
            objectName: "smartSearchMessageText"
            anchors.fill: parent
            wrapMode: Text.WordWrap
            color: "white"
        }
        footer: DialogButtonBox {
            Button { text: qsTranslate("CorvaneLinguist", "Close"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
    }
}
