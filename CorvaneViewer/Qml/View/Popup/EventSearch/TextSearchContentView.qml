import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.TextSearchViewModel 1.0

// The text search page: filter pane, fold bar, the results as receipt
// tiles or as a list, and on the right the playback area above the till's
// live text. The page owns its table model.
Item {
    id: page
    objectName: "textSearchContentView"

    property bool filterOpen: true
    // 0 receipt tiles, 1 list (the window's "View Text" and "View list").
    property int viewIndex: 0
    property int zoom: 50
    property real playbackWidth: 0
    property alias filterView: filter
    property alias tableModel: textModel
    property alias playbackView: playback

    function initializeTree() { filter.initializeTree() }
    function cleanUp() { playback.cleanUp() }
    // The window shows another page: its streams close, the results stay.
    function closePlayback() { playback.cleanUp() }
    function channelOf(channels) { return String((parseInt(String(channels).split(",")[0]) || 0) + 1) }
    function bookmark(deviceName, dateTime, channels) {
        var deviceId = textModel.getDeviceID(deviceName)
        playback.addBookmark(deviceId, channelOf(channels), textModel.getServiceTime(dateTime) * 1000)
    }
    function play(deviceName, dateTime, channels) {
        if (!deviceName || !channels || !dateTime)
            return
        playback.play(textModel.getDeviceID(deviceName), channelOf(channels), textModel.getServiceTime(dateTime) * 1000)
    }

    onViewIndexChanged: playbackWidth = viewIndex === 0 ? 0 : 300
    onVisibleChanged: textModel.initialize()
    Component.onCompleted: textModel.initialize()

    TextSearchViewModel {
        id: textModel
        objectName: "textSearchModel"
        onSearchStarted: busyTimer.restart()
        onSearchFinished: { busyTimer.stop(); busy.close() }
    }
    Timer { id: busyTimer; interval: 200; onTriggered: busy.open() }

    TextSearchFilterView {
        id: filter
        anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
        width: page.filterOpen ? 243 : 0
        clip: true
        Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutQuad } }
        onSearchClicked: {
            textModel.search(allDevice, channels, keyword, from, to, isWholeWord, isCaseSensitive)
            list.markSearched()
        }
    }
    Rectangle {
        id: foldBar
        objectName: "textSearchFilterToggle"
        anchors { top: parent.top; bottom: parent.bottom; left: filter.right }
        width: 30
        color: "#2b2f36"
        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: page.filterOpen ? "\u2039" : "\u203A"; color: "white" }
        MouseArea { anchors.fill: parent; onClicked: page.filterOpen = !page.filterOpen }
    }
    Item {
        id: results
        anchors { top: parent.top; bottom: parent.bottom; left: foldBar.right; right: splitter.left; margins: 8 }
        TextSearchGridView {
            id: tiles
            anchors.fill: parent
            visible: page.viewIndex === 0
            tableModel: textModel
            zoom: page.zoom
            onTileDoubleClicked: page.play(deviceName, dateTime, channels)
        }
        TextSearchResultView {
            id: list
            anchors.fill: parent
            visible: page.viewIndex === 1
            tableModel: textModel
            bookmarkEnabled: typeof localSettingViewModel === "undefined" || !localSettingViewModel
                             || localSettingViewModel.enableBookmark !== false
            onVisibleChanged: textModel.initialize()
            onBookmarkClicked: page.bookmark(deviceName, dateTime, channels)
            onRowDoubleClicked: page.play(deviceName, dateTime, channels)
        }
    }
    Rectangle {
        id: splitter
        objectName: "textSearchSplitter"
        anchors { top: parent.top; bottom: parent.bottom; right: side.left }
        width: 25
        color: "#1a1c20"
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.SizeHorCursor
            property real pressX: 0
            onPressed: pressX = mouse.x
            onPositionChanged: {
                // The playback area keeps 300 px, the results 420 px.
                var most = page.width - foldBar.x - foldBar.width - 420 - splitter.width - 25
                page.playbackWidth = Math.max(300, Math.min(most, page.playbackWidth - (mouse.x - pressX)))
            }
        }
    }
    Column {
        id: side
        objectName: "textSearchSide"
        anchors { top: parent.top; bottom: parent.bottom; right: parent.right; rightMargin: page.playbackWidth > 0 ? 25 : 0 }
        width: page.playbackWidth
        clip: true
        spacing: 8
        Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutQuad } }
        TextSearchPlaybackView {
            id: playback
            width: parent.width
            height: page.height / 2.2
            onItemCountChanged: {
                if (itemCount > 0 && page.playbackWidth === 0) page.playbackWidth = 300
                else if (itemCount > 1 && page.playbackWidth === 300) page.playbackWidth = 600
                else if (itemCount === 0) page.playbackWidth = 0
            }
        }
        TextListView {
            width: parent.width
            height: parent.height - playback.height - parent.spacing
        }
    }

    Popup {
        id: busy
        objectName: "textSearchBusyIndicator"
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
            // A recorder that never finishes would hold the page for ever.
            Button {
                objectName: "textSearchBusyCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTranslate("CorvaneLinguist", "Cancel")
                onClicked: textModel.cancelSearch()
            }
        }
    }
}
