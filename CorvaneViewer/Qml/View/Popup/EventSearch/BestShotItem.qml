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
    readonly property bool bookmarked: itemModel.bookmarkId !== "" && itemModel.bookmarkId !== "00000000000000000000000000000000"
    readonly property var className: ["Person", "Vehicle", "Face", "LPR"]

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

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    // [label, value] per attribute line of the detail pop-up.
    function detailLines() {
        switch (itemModel.attributeType) {
        case 0: return [[tr("Gender"), itemModel.personGender],
                        [tr("Clothing") + " (" + tr("Top") + ")", itemModel.personClothingTopColor],
                        [tr("Clothing") + " (" + tr("Bottom") + ")", itemModel.personClothingBottomColor],
                        [tr("Bag"), itemModel.personBag]]
        case 1: return [[tr("Type"), itemModel.vehicleType], [tr("Color"), itemModel.vehicleColor]]
        case 2: return [[tr("Gender"), itemModel.faceGender], [tr("Age"), itemModel.faceAge],
                        [tr("Glasses"), itemModel.faceGlasses], [tr("Mask"), itemModel.faceMask]]
        case 3: return [[tr("LPR"), itemModel.ocrNumber === "" ? "-" : itemModel.ocrNumber]]
        }
        return []
    }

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
            contentItem: Column {
                spacing: 4
                Item {
                    width: parent.width
                    height: Math.max(cameraText.height, pinButton.height)
                    Text {
                        id: cameraText
                        objectName: "bestShotDetailCamera"
                        width: parent.width - pinButton.width - bookmarkButton.width - 8
                        text: tile.itemModel.cameraName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: "white"
                        font.pixelSize: 14
                        font.bold: true
                    }
                    Button {
                        id: bookmarkButton
                        objectName: "bestShotBookmarkButton"
                        width: 24; height: 24
                        x: parent.width - width - pinButton.width - 4
                        text: tile.bookmarked ? "\u2605" : "\u2606"
                        enabled: typeof localSettingViewModel !== "undefined" && localSettingViewModel
                                 && localSettingViewModel.enableBookmark
                        onClicked: {
                            if (tile.bookmarked)
                                tile.deleteBookmark(tile.itemModel.bookmarkId, tile.itemModel.deviceId)
                            else
                                tile.addBookmark(tile.itemModel.deviceId, tile.itemModel.channelId, tile.itemModel.deviceTime,
                                                 tile.itemModel.eventLogId, tile.itemModel.attributeType)
                        }
                    }
                    Button {
                        id: pinButton
                        objectName: "bestShotPinButton"
                        width: 24; height: 24
                        x: parent.width - width
                        text: "\u2197"
                        onClicked: {
                            tile.anchoredChanged(true, popup.x + tile.x, popup.y + tile.y)
                            popup.close()
                        }
                    }
                }
                Text {
                    objectName: "bestShotDetailTime"
                    text: tile.itemModel.displayTime
                    textFormat: Text.PlainText
                    color: "#c8ccd2"
                    font.pixelSize: 12
                }
                Text {
                    objectName: "bestShotDetailTitle"
                    text: tile.tr("Object properties") + " (" + tile.tr(tile.className[tile.itemModel.attributeType] || "") + ")"
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 12
                }
                Repeater {
                    model: popup.visible ? tile.detailLines() : []
                    Text {
                        objectName: "bestShotDetailLine_" + index
                        width: popup.availableWidth
                        text: "\u00b7  " + modelData[0] + " : " + modelData[1]
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: "#c8ccd2"
                        font.pixelSize: 12
                    }
                }
            }
        }
    }
}
