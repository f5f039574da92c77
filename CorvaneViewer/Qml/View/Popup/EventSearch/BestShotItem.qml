import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.ImageItem 1.0

// One best-shot tile of the AI object search: the picture at the place the
// tile list computed, a flag button, a filter button that opens the shared
// attribute pop-up for this result, and a detail pop-up with the result's
// attributes and its bookmark button. All values come from the list's
// roles; the flag is written back through the model.
Item {
    id: tile

    property var itemModel          // the delegate's model data
    property var viewModel          // the tile view: selectedIndex, viewWidth
    property var filterTooltip: null // the shared attribute pop-up
    property bool isPopupAnchored: false
    property real scrollYPosition: 0
    property real parentHeight: 0

    readonly property bool hovered: tileArea.containsMouse || filterArea.containsMouse || flagArea.containsMouse
    readonly property bool filterOpen: filterTooltip !== null && filterTooltip.visible && filterTooltip.parent === tile

    signal anchoredChanged(bool isAnchored, real x, real y)
    signal bestshotDoubleClicked(string deviceId, string channelId, var deviceTime)
    signal addBookmark(string deviceId, string channelId, var deviceTime, string eventLogId, int attributeType)
    signal deleteBookmark(string bookmarkId, string deviceId)

    objectName: "bestShotItem_" + itemModel.sequence
    x: itemModel.pointX
    y: itemModel.pointY
    width: itemModel.bestShotWidth
    height: itemModel.bestShotHeight
    visible: itemModel.visible

    // The detail pop-up is made at the first press: most tiles never open
    // it, and the page makes tile items as they scroll into sight.
    property var detail: null
    function detailPopup() {
        if (detail === null)
            detail = detailComponent.createObject(tile, { parent: tile })
        return detail
    }

    function showDetail() {
        if (filterTooltip !== null)
            filterTooltip.close()
        var popup = detailPopup()
        popup.openedByPress = true
        popup.open()
    }

    function openFilter() {
        var popup = filterTooltip
        if (popup === null)
            return
        popup.parent = tile
        popup.resetIcon()
        popup.setFilterVisible(itemModel.metaAttr)
        if (typeof objectSearchViewModel !== "undefined" && objectSearchViewModel)
            objectSearchViewModel.updateBestshotTooltipChecked()
        var below = filterButton.y + filterButton.height + 5
        popup.y = (tile.y + below + popup.height - scrollYPosition <= parentHeight)
                  ? below : filterButton.y - 5 - popup.height
        popup.x = (tile.x + filterButton.x + popup.width <= viewModel.viewWidth)
                  ? filterButton.x : filterButton.x + filterButton.width - popup.width
        popup.closeY = true
        popup.open()
        if (detail !== null)
            detail.close()
    }

    onHeightChanged: if (detail !== null && detail.openedByPress) detail.close()
    // The page drops the items of tiles scrolled far out of sight: the
    // shared pop-up does not stay behind on a tile that is gone.
    Component.onDestruction: if (filterOpen) filterTooltip.close()

    Rectangle {
        objectName: "bestShotFrame"
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: itemModel.sequence === tile.viewModel.selectedIndex ? "white" : "transparent"
    }
    ImageItem {
        objectName: "bestShotImage"
        anchors.fill: parent
        anchors.margins: 1
        image: tile.itemModel.image
    }
    MouseArea {
        id: tileArea
        anchors.fill: parent
        hoverEnabled: true
        onPressed: {
            tile.viewModel.selectedIndex = tile.itemModel.sequence
            if (!tile.isPopupAnchored)
                tile.showDetail()
        }
        onDoubleClicked: tile.bestshotDoubleClicked(tile.itemModel.deviceId, tile.itemModel.channelId,
                                                    tile.itemModel.deviceTime)
    }

    Rectangle {
        id: flagButton
        objectName: "bestShotFlagButton"
        width: 28
        height: 28
        x: tile.width - width - 4
        y: tile.height - height - 4
        radius: 2
        color: Qt.rgba(0, 0, 0, 0.7)
        visible: tile.hovered || tile.filterOpen || tile.itemModel.flagChecked
        // A small flag: the pole and the cloth, filled while flagged.
        Rectangle { x: 8; y: 5; width: 2; height: 18; color: "white" }
        Rectangle {
            objectName: "bestShotFlagCloth"
            x: 10; y: 5; width: 11; height: 8
            color: tile.itemModel.flagChecked ? "#f5a623" : "transparent"
            border.color: "white"
            border.width: 1
        }
        MouseArea {
            id: flagArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: tile.itemModel.flagChecked = !tile.itemModel.flagChecked
        }
    }

    Rectangle {
        id: filterButton
        objectName: "bestShotFilterButton"
        width: 28
        height: 28
        readonly property bool beside: tile.width > 2 * 28 + 10
        x: beside ? flagButton.x - width - 2 : flagButton.x
        y: beside ? flagButton.y : flagButton.y - height - 2
        radius: 2
        color: Qt.rgba(0, 0, 0, 0.7)
        visible: tile.itemModel.attributeType !== 3 && (tile.hovered || tile.filterOpen)
        // A funnel of three bars, 20 x 20.
        Column {
            anchors.centerIn: parent
            spacing: 3
            Repeater {
                model: 3
                Rectangle { width: 16 - index * 5; height: 3; color: "white"; anchors.horizontalCenter: parent.horizontalCenter }
            }
        }
        MouseArea {
            id: filterArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: tile.openFilter()
        }
    }

    Component {
        id: detailComponent
        Popup {
            id: popup
            objectName: "bestShotDetail"
            property bool openedByPress: false
            x: tile.width
            y: tile.height / 2
            width: 250
            padding: 10
            onClosed: openedByPress = false
            background: Rectangle { color: "#2b2f36"; border.color: "#4a505a" }
            contentItem: BestShotDetail {
                source: tile.itemModel
                bookmarkId: tile.itemModel.bookmarkId
                visible: popup.visible
                onBookmarkClicked: {
                    if (bookmarked)
                        tile.deleteBookmark(tile.itemModel.bookmarkId, tile.itemModel.deviceId)
                    else
                        tile.addBookmark(tile.itemModel.deviceId, tile.itemModel.channelId, tile.itemModel.deviceTime,
                                         tile.itemModel.eventLogId, tile.itemModel.attributeType)
                }
                // The result view holds the pinned pop-up, where this one was.
                onPinClicked: {
                    tile.anchoredChanged(true, popup.x + tile.x, popup.y + tile.y)
                    popup.close()
                }
            }
        }
    }
}
