import QtQuick 2.15
import QtQuick.Controls 2.15

// The AI object search page of the search window: the filter pane, a fold
// bar, the results (tiles, table, flagged tiles) and the playback area,
// the search's progress with its Cancel, and the no-result message.
Item {
    id: page
    objectName: "objectSearchContentView"

    property var searchModel: (typeof objectSearchViewModel !== "undefined") ? objectSearchViewModel : null
    property bool filterOpen: true
    // 0 tiles, 1 table, 2 flagged tiles (the window's view buttons).
    property int viewIndex: 0
    property real playbackWidth: 0
    readonly property int filterWidth: 243
    property alias filterView: filter
    property alias resultView: result

    // A Ctrl+wheel zoom of the tile page, for the window header's slider.
    signal bestShotHeightChanged(int height)

    function initializeTree() { filter.initializeTree() }
    function cleanUp() { playback.cleanUp() }
    // The window shows another page: its streams close, the results stay.
    function closePlayback() { playback.cleanUp() }
    function clear() {
        result.closeAnchoredPopup()
        progress.close()
        busy.close()
        noResult.close()
        if (searchModel) searchModel.clear()
        filter.reset()
        playback.cleanUp()
    }
    // The window header's image export: the shown tiles of the page shown,
    // as PNG files in `folder`.
    function exportImage(folder) {
        if (!searchModel || viewIndex === 1)
            return
        (viewIndex === 2 ? searchModel.flagViewModel : searchModel.bestShotViewModel).exportImage(folder)
    }
    function setBestShotHeight(height) {
        if (!searchModel) return
        searchModel.bestShotViewModel.bestShotHeight = height
        searchModel.flagViewModel.bestShotHeight = height
    }
    function closeAnchoredPopup() { result.closeAnchoredPopup() }
    function category(attributeType) {
        return ["AI_PERSON", "AI_VEHICLE", "AI_FACE", "AI_LICENSEPLATE"][attributeType] || "TIME"
    }

    Connections {
        target: page.searchModel
        ignoreUnknownSignals: true
        function onOpenLoading() { progress.open() }
        function onCloseLoading() { progress.close() }
        function onPopupNoResult() { noResult.open() }
    }
    Connections {
        target: page.searchModel ? page.searchModel.bestShotViewModel : null
        ignoreUnknownSignals: true
        function onOpenLoading() { busy.open() }
        function onCloseLoading() { progress.close(); busy.close() }
    }

    ObjectSearchFilterView {
        id: filter
        anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
        width: page.filterOpen ? page.filterWidth : 0
        clip: true
        Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutQuad } }
        onResetListPosition: { result.resetListPosition(); playback.cleanUp() }
    }
    Rectangle {
        id: foldBar
        objectName: "objectSearchFilterToggle"
        anchors { top: parent.top; bottom: parent.bottom; left: filter.right }
        width: 30
        color: "#2b2f36"
        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: page.filterOpen ? "\u2039" : "\u203A"; color: "white" }
        MouseArea { anchors.fill: parent; onClicked: page.filterOpen = !page.filterOpen }
    }
    ObjectSearchResultView {
        id: result
        anchors { top: parent.top; bottom: parent.bottom; left: foldBar.right; right: splitter.left; leftMargin: 8 }
        viewIndex: page.viewIndex
        onBestShotHeightRequested: page.bestShotHeightChanged(height)
        onPlayRequested: {
            if (page.playbackWidth < 220) page.playbackWidth = 220
            playback.playAt(deviceId, channelId, deviceTime - 5000, -1)
        }
        onAddBookmarkRequested: {
            if (page.playbackWidth < 220) page.playbackWidth = 220
            playback.addEventBookmark({ deviceId: deviceId, channelId: channelId, eventLogId: eventLogId,
                                        startTime: deviceTime, endTime: deviceTime, overlappedId: -1,
                                        category: page.category(attributeType), subCategory: "" })
        }
        onDeleteBookmarkRequested: playback.deleteBookmark(bookmarkId, deviceId)
    }
    Rectangle {
        id: splitter
        objectName: "objectSearchSplitter"
        anchors { top: parent.top; bottom: parent.bottom; right: playback.left }
        width: page.playbackWidth > 0 ? 25 : 0
        visible: width > 0
        color: "#1a1c20"
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.SizeHorCursor
            property real pressX: 0
            onPressed: pressX = mouse.x
            onPositionChanged: {
                // The results keep 490 px, the playback area 220 px.
                var wanted = page.playbackWidth - (mouse.x - pressX)
                var most = page.width - foldBar.x - foldBar.width - 490 - splitter.width
                if (wanted >= 220 && wanted <= most) page.playbackWidth = wanted
            }
        }
    }
    EventSearchPlaybackView {
        id: playback
        anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
        width: page.playbackWidth
        visible: width > 0
        clip: true
        Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutQuad } }
        onItemCountChanged: {
            if (itemCount > 0 && page.playbackWidth < 220) page.playbackWidth = 220
            else if (itemCount > 1 && page.playbackWidth === 220) page.playbackWidth = 440
            else if (itemCount === 0) page.playbackWidth = 0
        }
    }

    // The search's progress: what has arrived of what the devices announced.
    Popup {
        id: progress
        objectName: "objectSearchProgress"
        modal: true
        closePolicy: Popup.NoAutoClose
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 200
        height: 170
        background: Rectangle { color: "#2b2f36"; radius: 6 }
        Column {
            anchors.centerIn: parent
            spacing: 10
            BusyIndicator { running: progress.visible; anchors.horizontalCenter: parent.horizontalCenter }
            Text {
                objectName: "objectSearchProgressText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.searchModel ? page.searchModel.receivedMetaCount + "/" + page.searchModel.totalMetaCount : ""
                textFormat: Text.PlainText
                color: "white"
            }
            Button {
                objectName: "objectSearchCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTranslate("CorvaneLinguist", "Cancel")
                onClicked: if (page.searchModel) page.searchModel.cancel()
            }
        }
    }
    Popup {
        id: busy
        objectName: "objectSearchBusy"
        modal: true
        closePolicy: Popup.NoAutoClose
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 120
        height: 120
        background: Rectangle { color: "#2b2f36"; radius: 6 }
        BusyIndicator { objectName: "objectSearchBusyIndicator"; anchors.centerIn: parent; running: busy.visible }
    }
    Popup {
        id: noResult
        objectName: "objectSearchNoResult"
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 320
        background: Rectangle { color: "#2b2f36"; border.color: "#41464f" }
        Column {
            width: parent.width
            spacing: 16
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTranslate("CorvaneLinguist", "There are no search results.")
                textFormat: Text.PlainText
                color: "white"
            }
            Button {
                objectName: "objectSearchNoResultClose"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTranslate("CorvaneLinguist", "Close")
                onClicked: noResult.close()
            }
        }
    }
}
