import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/Setup/Log"

// The event search page: filter pane, result table and the playback area.
// The playback area holds the media controller when the program carries
// it; without it the area stays closed and rows play nowhere.
Item {
    id: page
    objectName: "eventSearchContentView"

    property bool filterOpen: true
    property alias filterView: filter
    property alias resultView: result

    function resetFilter() { filter.reset() }
    function setChannelFilter(channels) { filter.setChannelFilter(channels) }
    function setDateFilter(from, to) { filter.setDateFilter(from, to) }
    function searchByFilter() { filter.search() }
    function initializeTree() { filter.initializeTree() }
    function cleanUp() { if (playback.item && playback.item.cleanUp) playback.item.cleanUp() }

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
        Text { anchors.centerIn: parent; text: page.filterOpen ? "\u2039" : "\u203A"; color: "white" }
        MouseArea { anchors.fill: parent; onClicked: page.filterOpen = !page.filterOpen }
    }
    EventSearchResultView {
        id: result
        anchors { top: parent.top; bottom: parent.bottom; left: splitter.right; right: playback.left; margins: 8 }
        supportPlayback: true
        supportBookmark: true
        searchFromDevice: true
        onPlayRequested: if (playback.item && playback.item.playAt) playback.item.playAt(deviceId, channelId, startTime)
    }
    Loader {
        id: playback
        objectName: "eventSearchPlayback"
        anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
        width: item && item.hasItems ? Math.max(220, page.width * 0.4) : 0
        // Absent until the media controller is part of the program.
        source: ""
    }
}
