import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The AI search's results: page 0 the best-shot tiles, page 1 the table,
// page 2 the flagged tiles. The tile pages load more tiles when scrolled to
// the bottom, take the area's width, and share one attribute pop-up. A
// tile's detail pop-up can be pinned: it then stays, over the tile pages,
// showing the tile last pressed on either of them, until its pin is
// pressed again. Plays, bookmarks and deletes leave as the signals below,
// from the tiles, the pinned pop-up and the table alike.
Item {
    id: results
    objectName: "objectSearchResultView"

    property var searchModel: (typeof objectSearchViewModel !== "undefined") ? objectSearchViewModel : null
    property int viewIndex: 0
    readonly property var tileViews: searchModel ? [searchModel.bestShotViewModel, null, searchModel.flagViewModel] : [null, null, null]
    property alias gridView: grid

    // The pinned detail pop-up: whether it is pinned, the tile it shows (a
    // BestShotItemModel; null once its tile is gone) and that tile's
    // bookmark as the devices last reported it.
    property bool isPopupAnchored: false
    property QtObject anchoredItem: null
    property string anchoredBookmarkId: ""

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
    // Every pop-up of the page closes, the pinned ones unpinned.
    function closeAnchoredPopup() {
        filterTooltip.close()
        isPopupAnchored = false
        anchoredDetail.close()
        grid.closeAnchoredPopup()
    }
    function tilePageShown() { return viewIndex === 0 || viewIndex === 2 }
    // Pins the detail pop-up at (x, y) of the shown tile page's content.
    function anchorDetail(x, y) {
        isPopupAnchored = true
        var page = viewIndex === 2 ? flagPage : tilePage
        anchoredDetail.place(x, y - page.contentY)
        if (anchoredItem)
            anchoredDetail.open()
    }
    function showSelected(item) {
        anchoredItem = item
        anchoredBookmarkId = item ? item.bookmarkId : ""
        if (isPopupAnchored && item && tilePageShown())
            anchoredDetail.open()
    }

    // The first width counts at once; later ones once the resizing stops.
    onWidthChanged: {
        if (!widthGiven) refreshWidth()
        else widthTimer.restart()
    }
    // Each page shows its own pinned pop-up: the tiles' or the table's.
    onViewIndexChanged: {
        filterTooltip.close()
        anchoredDetail.close()
        grid.temporaryCloseAnchoredPopup()
        if (viewIndex === 1)
            grid.openAnchoredPopup()
        else if (isPopupAnchored && anchoredItem)
            anchoredDetail.open()
        if (viewIndex === 2 && searchModel) {
            searchModel.flagViewModel.clearAll()
            searchModel.flagViewModel.addFlagedItem(searchModel.bestShotViewModel)
        }
    }
    onAnchoredItemChanged: if (!anchoredItem) anchoredDetail.close()
    Timer { id: widthTimer; interval: 500; onTriggered: results.refreshWidth() }
    Connections {
        target: results.searchModel
        ignoreUnknownSignals: true
        function onRefreshWidth() { results.refreshWidth() }
        function onBookmarkAdded(eventLogId, bookmarkId) {
            if (results.anchoredItem && results.anchoredItem.eventLogId === eventLogId)
                results.anchoredBookmarkId = bookmarkId
        }
        function onBookmarkRemoved(bookmarkId) {
            if (results.anchoredBookmarkId === bookmarkId)
                results.anchoredBookmarkId = ""
        }
    }
    Connections {
        target: results.searchModel ? results.searchModel.bestShotViewModel : null
        ignoreUnknownSignals: true
        function onSelectedItemChanged(itemModel) { results.showSelected(itemModel) }
    }
    Connections {
        target: results.searchModel ? results.searchModel.flagViewModel : null
        ignoreUnknownSignals: true
        function onSelectedItemChanged(itemModel) { results.showSelected(itemModel) }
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
            popupAnchored: results.isPopupAnchored
            onZoomRequested: {
                var height = tileView.bestShotHeight + step * 10
                if (height >= 100 && height <= 500) results.bestShotHeightRequested(height)
            }
            onAnchorRequested: results.anchorDetail(x, y)
            onPlayRequested: results.playRequested(deviceId, channelId, deviceTime)
            onAddBookmarkRequested: results.addBookmarkRequested(deviceId, channelId, deviceTime, eventLogId, attributeType)
            onDeleteBookmarkRequested: results.deleteBookmarkRequested(bookmarkId, deviceId)
        }
        ObjectSearchGridView {
            id: grid
            supportBookmark: true
            supportPlayback: true
            onRowDoubleClicked: results.playRequested(deviceId, channelId, deviceTime)
            onAddBookmark: results.addBookmarkRequested(deviceId, channelId, deviceTime, eventLogId, attributeType)
            onDeleteBookmark: results.deleteBookmarkRequested(bookmarkId, deviceId)
        }
        ObjectSearchTilePage {
            id: flagPage
            objectName: "objectSearchFlagPage"
            tileView: results.tileViews[2]
            filterTooltip: filterTooltip
            pagesMore: false
            popupAnchored: results.isPopupAnchored
            onZoomRequested: {
                results.searchModel.bestShotViewModel.bestShotHeight += step * 5
                results.searchModel.flagViewModel.bestShotHeight += step * 5
            }
            onAnchorRequested: results.anchorDetail(x, y)
            onPlayRequested: results.playRequested(deviceId, channelId, deviceTime)
            onAddBookmarkRequested: results.addBookmarkRequested(deviceId, channelId, deviceTime, eventLogId, attributeType)
            onDeleteBookmarkRequested: results.deleteBookmarkRequested(bookmarkId, deviceId)
        }
    }

    // The pinned detail pop-up, over the tile pages: dragged with the left
    // button, kept inside them; its pin unpins and closes it.
    Popup {
        id: anchoredDetail
        objectName: "objectSearchAnchoredDetail"
        parent: pages
        width: 250
        padding: 10
        closePolicy: Popup.NoAutoClose
        background: Rectangle { color: "#2b2f36"; border.color: "#00D1FF" }
        function place(px, py) {
            x = Math.max(0, Math.min(pages.width - width, px))
            y = Math.max(0, Math.min(pages.height - height, py))
        }
        contentItem: Item {
            implicitWidth: anchoredContent.implicitWidth
            implicitHeight: anchoredContent.implicitHeight
            MouseArea {
                objectName: "objectSearchAnchoredDrag"
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton
                property point pressedAt
                onPressed: pressedAt = Qt.point(mouse.x, mouse.y)
                onPositionChanged: anchoredDetail.place(anchoredDetail.x + mouse.x - pressedAt.x,
                                                        anchoredDetail.y + mouse.y - pressedAt.y)
            }
            BestShotDetail {
                id: anchoredContent
                width: parent.width
                namePrefix: "anchoredBestShot"
                source: results.anchoredItem
                bookmarkId: results.anchoredBookmarkId
                pinned: true
                visible: anchoredDetail.visible
                onPinClicked: { results.isPopupAnchored = false; anchoredDetail.close() }
                onBookmarkClicked: {
                    var item = results.anchoredItem
                    if (!item)
                        return
                    if (bookmarked)
                        results.deleteBookmarkRequested(results.anchoredBookmarkId, item.deviceId)
                    else
                        results.addBookmarkRequested(item.deviceId, item.channelId, item.deviceTime, item.eventLogId,
                                                     item.attributeType)
                }
            }
        }
    }
}
