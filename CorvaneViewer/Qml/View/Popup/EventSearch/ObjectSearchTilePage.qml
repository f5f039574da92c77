import QtQuick 2.15
import QtQuick.Controls 2.15

// One page of best-shot tiles over a tile view: a non-interactive area as
// high as the view's content, stepped by its scroll bar (a quarter page per
// step, Up and Down keys too), one BestShotItem per tile near the shown part
// (the view's window model holds the tiles of the shown part and cacheBuffer
// pixels above and below it; the others have no item). The results page
// asks for more tiles at the bottom; Ctrl+wheel asks for a zoom step.
Item {
    id: page

    property var tileView: null
    property var filterTooltip: null
    property bool pagesMore: false
    property alias position: scrollBar.position
    readonly property alias contentY: area.contentY
    // The result view's detail pop-up is pinned: a press only selects.
    property bool popupAnchored: false
    // Content pixels above and below the shown part whose tiles are made too.
    property real cacheBuffer: area.height / 2

    signal zoomRequested(int step)
    signal playRequested(string deviceId, string channelId, var deviceTime)
    signal addBookmarkRequested(string deviceId, string channelId, var deviceTime, string eventLogId, int attributeType)
    signal deleteBookmarkRequested(string bookmarkId, string deviceId)
    // A tile's detail pop-up was pinned at (x, y) of the page's content.
    signal anchorRequested(real x, real y)

    function loadMoreIfShort() {
        if (pagesMore && tileView && area.contentHeight !== 0 && area.contentHeight < area.height)
            tileView.loadMoreBestShots(false)
    }
    onHeightChanged: loadMoreIfShort()
    function followArea() {
        if (tileView && tileView.bestShotWindowModel)
            tileView.bestShotWindowModel.setArea(area.contentY - cacheBuffer, area.contentY + area.height + cacheBuffer)
    }
    onTileViewChanged: followArea()
    onCacheBufferChanged: followArea()
    Connections {
        target: page.tileView
        ignoreUnknownSignals: true
        function onViewHeightChanged() { page.loadMoreIfShort() }
    }
    Timer {
        id: moreTimer
        interval: 50
        onTriggered: if (page.tileView) page.tileView.loadMoreBestShots()
    }

    Flickable {
        id: area
        anchors.fill: parent
        interactive: false
        clip: true
        contentWidth: width
        contentHeight: page.tileView ? page.tileView.viewHeight : 0
        focus: true
        onContentYChanged: page.followArea()
        onHeightChanged: page.followArea()
        Keys.onUpPressed: scrollBar.decrease()
        Keys.onDownPressed: scrollBar.increase()
        ScrollBar.vertical: ScrollBar {
            id: scrollBar
            objectName: "objectSearchTileScrollBar"
            stepSize: visualSize / 4
            policy: ScrollBar.AsNeeded
            // The bottom is where position + size reaches 1: over a long list
            // the handle keeps a minimum length, so visualSize is larger.
            onPositionChanged: {
                if (page.pagesMore && size < 1 && position + size > 1.0 - 0.0001)
                    moreTimer.restart()
            }
        }
        Repeater {
            model: page.tileView ? page.tileView.bestShotWindowModel : null
            BestShotItem {
                itemModel: model
                viewModel: page.tileView
                filterTooltip: page.filterTooltip
                scrollYPosition: area.contentY
                parentHeight: area.height
                isPopupAnchored: page.popupAnchored
                onAnchoredChanged: if (isAnchored) page.anchorRequested(x, y)
                onBestshotDoubleClicked: page.playRequested(deviceId, channelId, deviceTime)
                onAddBookmark: page.addBookmarkRequested(deviceId, channelId, deviceTime, eventLogId, attributeType)
                onDeleteBookmark: page.deleteBookmarkRequested(bookmarkId, deviceId)
            }
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            onWheel: {
                var step = wheel.angleDelta.y > 0 ? 1 : -1
                if (wheel.modifiers & Qt.ControlModifier) page.zoomRequested(step)
                else if (step > 0) scrollBar.decrease()
                else scrollBar.increase()
            }
        }
    }
}
