import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/Setup/Log"

// The event search page: filter pane, result table and, once a result
// plays, the playback area behind a draggable splitter: a viewing grid of
// its own over the media controller, whose bookmark editor adds and
// deletes the results' bookmarks.
Item {
    id: page
    objectName: "eventSearchContentView"

    property bool filterOpen: true
    property alias filterView: filter
    property alias resultView: result
    property alias playbackView: playback
    // The width the operator dragged the playback area to (0: not yet).
    property real playbackWidth: 0
    readonly property real resultMinimumWidth: 465
    readonly property real playbackMinimumWidth: playback.itemCount > 1 ? 440 : 220
    readonly property real playbackMaximumWidth: Math.max(playbackMinimumWidth,
        page.width - splitter.x - splitter.width - 2 * 8 - resultMinimumWidth - playbackSplitter.width)
    readonly property real shownPlaybackWidth: playback.itemCount === 0 ? 0
        : Math.min(playbackMaximumWidth, Math.max(playbackMinimumWidth,
                                                  playbackWidth > 0 ? playbackWidth : page.width * 0.4))

    function resetFilter() { filter.reset() }
    function setChannelFilter(channels) { filter.setChannelFilter(channels) }
    function setDateFilter(from, to) { filter.setDateFilter(from, to) }
    function searchByFilter() { filter.search() }
    function initializeTree() { filter.initializeTree() }
    function cleanUp() { playback.cleanUp() }
    // The window shows another page: its streams close.
    function closePlayback() { playback.cleanUp() }

    EventSearchFilterView {
        id: filter
        anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
        width: page.filterOpen ? 243 : 0
        clip: true
        Behavior on width { NumberAnimation { duration: 300 } }
        onSearchClicked: {
            result.search(from, to, allDevice, devices, allEvent, events)
            result.scrollToTop()
        }
    }
    Rectangle {
        id: splitter
        objectName: "eventSearchFilterToggle"
        anchors { top: parent.top; bottom: parent.bottom; left: filter.right }
        width: 12
        color: "#2b2f36"
        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: page.filterOpen ? "\u2039" : "\u203A"; color: "white" }
        MouseArea { anchors.fill: parent; onClicked: page.filterOpen = !page.filterOpen }
    }
    EventSearchResultView {
        id: result
        anchors { top: parent.top; bottom: parent.bottom; left: splitter.right; right: playbackSplitter.left; margins: 8 }
        supportPlayback: true
        supportBookmark: true
        searchFromDevice: true
        onPlayRequested: playback.playAt(deviceId, channelId, startTime, -1)
        onBookmarkAddRequested: playback.addEventBookmark(request)
        onBookmarkDeleteRequested: playback.deleteBookmark(bookmarkId, deviceId)
    }
    Rectangle {
        id: playbackSplitter
        objectName: "eventSearchPlaybackSplitter"
        anchors { top: parent.top; bottom: parent.bottom; right: playback.left }
        width: playback.itemCount > 0 ? 8 : 0
        visible: width > 0
        color: "#2b2f36"
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.SizeHorCursor
            property real pressX: 0
            onPressed: pressX = mouse.x
            onPositionChanged: {
                var wanted = page.shownPlaybackWidth - (mouse.x - pressX)
                page.playbackWidth = Math.min(page.playbackMaximumWidth, Math.max(page.playbackMinimumWidth, wanted))
            }
        }
    }
    EventSearchPlaybackView {
        id: playback
        anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
        width: page.shownPlaybackWidth
        visible: width > 0
        clip: true
    }
}
