import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The AI search's results: page 0 the best-shot tiles, page 1 the table,
// page 2 the flagged tiles. The tile pages load more tiles when scrolled to
// the bottom, take the area's width, and share one attribute pop-up.
Item {
    id: results
    objectName: "objectSearchResultView"

    property var searchModel: (typeof objectSearchViewModel !== "undefined") ? objectSearchViewModel : null
    property int viewIndex: 0
    readonly property var tileViews: searchModel ? [searchModel.bestShotViewModel, null, searchModel.flagViewModel] : [null, null, null]

    signal bestShotHeightRequested(int height)
    signal playRequested(string deviceId, string channelId, var deviceTime)
    signal addBookmarkRequested(string deviceId, string channelId, var deviceTime, string eventLogId, int attributeType)
    signal deleteBookmarkRequested(string bookmarkId, string deviceId)

    // Before the page is laid out it has no width to give.
    property bool widthGiven: false
    function refreshWidth() {
        if (!searchModel || width <= 15) return
        widthGiven = true
        searchModel.bestShotViewModel.viewWidth = Math.max(0, width - 15)
        searchModel.flagViewModel.viewWidth = Math.max(0, width - 15)
    }
    function resetListPosition() { tilePage.position = 0; flagPage.position = 0 }
    function closeAnchoredPopup() { filterTooltip.close() }

    // The first width counts at once; later ones once the resizing stops.
    onWidthChanged: {
        if (!widthGiven) refreshWidth()
        else widthTimer.restart()
    }
    onViewIndexChanged: {
        filterTooltip.close()
        if (viewIndex === 2 && searchModel) {
            searchModel.flagViewModel.clearAll()
            searchModel.flagViewModel.addFlagedItem(searchModel.bestShotViewModel)
        }
    }
    Timer { id: widthTimer; interval: 500; onTriggered: results.refreshWidth() }
    Connections {
        target: results.searchModel
        ignoreUnknownSignals: true
        function onRefreshWidth() { results.refreshWidth() }
    }
    Component.onCompleted: refreshWidth()

    BestShotFilterTooltip { id: filterTooltip }

    Rectangle {
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: 1
        color: "#3a3f47"
    }

    StackLayout {
        id: pages
        anchors { fill: parent; topMargin: 19 }
        currentIndex: results.viewIndex

        ObjectSearchTilePage {
            id: tilePage
            objectName: "objectSearchTilePage"
            tileView: results.tileViews[0]
            filterTooltip: filterTooltip
            pagesMore: true
            onZoomRequested: {
                var height = tileView.bestShotHeight + step * 10
                if (height >= 100 && height <= 500) results.bestShotHeightRequested(height)
            }
            onPlayRequested: results.playRequested(deviceId, channelId, deviceTime)
            onAddBookmarkRequested: results.addBookmarkRequested(deviceId, channelId, deviceTime, eventLogId, attributeType)
            onDeleteBookmarkRequested: results.deleteBookmarkRequested(bookmarkId, deviceId)
        }
        // The table comes with the grid list's view.
        Loader {
            id: gridLoader
            objectName: "objectSearchGridLoader"
            source: "ObjectSearchGridView.qml"
        }
        ObjectSearchTilePage {
            id: flagPage
            objectName: "objectSearchFlagPage"
            tileView: results.tileViews[2]
            filterTooltip: filterTooltip
            pagesMore: false
            onZoomRequested: {
                results.searchModel.bestShotViewModel.bestShotHeight += step * 5
                results.searchModel.flagViewModel.bestShotHeight += step * 5
            }
            onPlayRequested: results.playRequested(deviceId, channelId, deviceTime)
            onAddBookmarkRequested: results.addBookmarkRequested(deviceId, channelId, deviceTime, eventLogId, attributeType)
            onDeleteBookmarkRequested: results.deleteBookmarkRequested(bookmarkId, deviceId)
        }
    }
}
