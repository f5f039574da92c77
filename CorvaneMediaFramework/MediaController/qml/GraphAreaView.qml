import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.MediaController 1.0

// The single-channel record graph of the timeline: the 6 px strip painted
// by the record graph, smart-search blocks and the masking range over it,
// the hatch of overlapped recordings, the bookmarks of the channel and, in
// thumbnail mode, the thumbnail strips with the hovered picture. Positions
// are (t - start) / (end - start) x width of the drawn window.
Item {
    id: root
    objectName: "graphAreaView"

    // The media controller view (its models and requests).
    property var mediaController: null
    readonly property var mediaControlModel: mediaController ? mediaController.mediaControlModel : null
    readonly property var graphModel: mediaController ? mediaController.graphAreaModel : null
    readonly property var smartSearchGraph: mediaController ? mediaController.smartSearchGraphModel : null
    readonly property var bookmarkModel: mediaController ? mediaController.bookmarkModel : null
    readonly property var thumbnailModel: mediaController ? mediaController.thumbnailModel : null
    property real timelineStartTime: 0
    property real timelineEndTime: 0
    property bool isSmartSearchMode: false
    property bool isThumbnailMode: false
    property real selectedMaskStartTime: 0
    property real selectedMaskEndTime: 0
    readonly property int graphHeight: 6
    readonly property int bookmarkRowHeight: 10
    readonly property real windowRange: timelineEndTime - timelineStartTime
    readonly property bool showThumbnails: isThumbnailMode && mediaController !== null
                                           && mediaController.focusedItemIsCamera
    // The time under the pointer in thumbnail mode (0 = none).
    property real hoveredTime: 0

    signal bookmarkMenuRequested(string bookmarkId, real x)

    function positionOf(time) {
        return windowRange > 0 ? (time - timelineStartTime) / windowRange * width : 0
    }

    function redraw(start, end) {
        if (!graphModel || width < 1)
            return
        var id = mediaControlModel ? mediaControlModel.selectedOverlappedID : -1
        graphModel.refreshGraphDataList(start, end, width, id)
        if (isSmartSearchMode && smartSearchGraph)
            smartSearchGraph.refreshGraphDataList(start, end, width, id)
        overlays.requestPaint()
        overlapRepeater.model = 0
        overlapRepeater.model = graphModel.overlappedDataCount
        if (showThumbnails && thumbnailModel && mediaControlModel)
            thumbnailModel.refreshTimelineThumbnail(mediaControlModel.selectedDeviceID, mediaControlModel.selectedChannelID,
                                                    mediaControlModel.selectedOverlappedID, start, end, width,
                                                    mediaController.additionalHeight + 4)
    }

    Component.onCompleted: redraw(timelineStartTime, timelineEndTime)

    Connections {
        target: root.graphModel
        function onTimelineUpdated() { root.redraw(root.timelineStartTime, root.timelineEndTime) }
    }
    Connections {
        target: root.smartSearchGraph
        function onTimelineUpdated() {
            if (root.width >= 1)
                root.smartSearchGraph.refreshGraphDataList(root.timelineStartTime, root.timelineEndTime, root.width,
                                                           -1)
            overlays.requestPaint()
        }
    }
    Connections {
        target: root.mediaControlModel
        function onSelectedOverlappedIDChanged() { root.redraw(root.timelineStartTime, root.timelineEndTime) }
    }
    Connections {
        target: root.mediaController
        function onFocusedViewingGridItemChanged() { root.hoveredTime = 0 }
    }

    // Bookmarks: a marker at each start; the selected one with its band.
    Item {
        id: bookmarkRow
        width: root.width
        height: root.bookmarkRowHeight
        clip: true
        Repeater {
            model: root.bookmarkModel
            delegate: Item {
                id: mark
                objectName: "bookmarkMarker_" + index
                readonly property string markId: model.id
                readonly property real markStart: model.startTime
                x: root.positionOf(model.startTime) - 4
                width: 8
                height: root.bookmarkRowHeight
                Rectangle {
                    objectName: "bookmarkBand"
                    visible: model.selected
                    x: 4
                    y: root.bookmarkRowHeight - 3
                    width: Math.max(1, root.positionOf(model.endTime) - root.positionOf(model.startTime))
                    height: 3
                    color: "#ffb400"
                }
                Rectangle {
                    width: 8
                    height: 8
                    rotation: 45
                    scale: 0.7
                    color: model.selected ? "#ffb400" : "#e0e0e0"
                }
                MouseArea {
                    id: markArea
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: {
                        if (root.bookmarkModel)
                            root.bookmarkModel.id = mark.markId
                        if (root.mediaController)
                            root.mediaController.selectedBookmarkIdChanged(mark.markId)
                        if (mouse.button === Qt.RightButton)
                            root.bookmarkMenuRequested(mark.markId, mark.x + 4)
                    }
                    onDoubleClicked: if (root.mediaController && mouse.button === Qt.LeftButton)
                                         root.mediaController.requestSeektoRecordExist(mark.markStart)
                }
                ToolTip {
                    objectName: "bookmarkTooltip"
                    visible: markArea.containsMouse
                    delay: 300
                    contentItem: Text {
                        color: "#ffffff"
                        textFormat: Text.PlainText
                        text: model.name + "\n" + model.categoryDisplayName
                    }
                }
            }
        }
    }

    // The record strip.
    ThumbnailImage {
        id: strip
        objectName: "graphStrip"
        y: root.bookmarkRowHeight
        width: root.width
        height: root.graphHeight
        stretch: true
        image: root.graphModel ? root.graphModel.graphImage : undefined
    }

    Repeater {
        id: overlapRepeater
        model: 0
        delegate: Image {
            objectName: "graphOverlap_" + index
            x: root.graphModel ? root.graphModel.overlappedStartPosition(index) : 0
            y: strip.y
            width: root.graphModel ? root.graphModel.overlappedWidth(index) : 0
            height: strip.height
            source: "qrc:/MediaController/images/overlapped_hatch.png"
            fillMode: Image.Tile
        }
    }

    // Smart-search blocks and the masking range over the strip.
    Canvas {
        id: overlays
        objectName: "graphOverlays"
        y: strip.y
        width: root.width
        height: strip.height
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var search = root.smartSearchGraph
            if (root.isSmartSearchMode && search) {
                for (var i = 0; i < search.graphDataCount; ++i) {
                    ctx.globalAlpha = search.recordType(i) === GraphAreaModel.RecType_EventFiltered ? 0.3 : 1
                    ctx.fillStyle = "#00D1FF"
                    ctx.fillRect(search.graphStartPosition(i), 0, search.graphWidth(i), height)
                }
            }
            if (root.selectedMaskStartTime > 0 && root.selectedMaskEndTime > 0
                    && root.selectedMaskStartTime <= root.selectedMaskEndTime) {
                ctx.globalAlpha = 1
                ctx.fillStyle = "#2f6fd6"
                var x0 = root.positionOf(root.selectedMaskStartTime)
                ctx.fillRect(x0, 0, Math.max(1, root.positionOf(root.selectedMaskEndTime) - x0), height)
            }
        }
    }
    onSelectedMaskStartTimeChanged: overlays.requestPaint()
    onSelectedMaskEndTimeChanged: overlays.requestPaint()

    // Thumbnail strips under the graph (thumbnail mode, focused camera).
    Item {
        id: thumbnails
        objectName: "thumbnailStrips"
        visible: root.showThumbnails
        y: strip.y + strip.height + 2
        width: root.width
        height: Math.max(0, root.height - y)
        clip: true
        readonly property bool capable: root.thumbnailModel ? root.thumbnailModel.thumbnailCap : false

        ThumbnailImage {
            objectName: "frontThumbnailStrip"
            visible: thumbnails.capable
            x: root.thumbnailModel ? root.thumbnailModel.frontThumbnailPosition : 0
            width: root.thumbnailModel ? root.thumbnailModel.frontThumbnail.width : 0
            height: thumbnails.height
            image: root.thumbnailModel ? root.thumbnailModel.frontThumbnail : undefined
        }
        ThumbnailImage {
            objectName: "rearThumbnailStrip"
            visible: thumbnails.capable
            x: root.thumbnailModel ? root.thumbnailModel.rearThumbnailPosition : 0
            width: root.thumbnailModel ? root.thumbnailModel.rearThumbnail.width : 0
            height: thumbnails.height
            image: root.thumbnailModel ? root.thumbnailModel.rearThumbnail : undefined
        }
        Rectangle {
            objectName: "thumbnailSelectFrame"
            visible: thumbnails.capable && root.thumbnailModel && root.thumbnailModel.selectRectangleVisible
                     && !root.thumbnailModel.isLoading
            x: root.thumbnailModel ? root.thumbnailModel.selectRectanglePosition : 0
            width: root.thumbnailModel ? root.thumbnailModel.thumbnailWidth : 0
            height: thumbnails.height
            color: "transparent"
            border.color: "#00D1FF"
            border.width: 2
        }
        BusyIndicator {
            anchors.centerIn: parent
            running: visible
            visible: thumbnails.capable && root.thumbnailModel && root.thumbnailModel.isLoading
                     && thumbnails.height > 100
        }
        Text {
            textFormat: Text.PlainText
            objectName: "thumbnailUnsupported"
            anchors.centerIn: parent
            visible: !thumbnails.capable
            color: "#9a9a9a"
            text: qsTranslate("CorvaneLinguist", "unsupported")
        }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
            onPositionChanged: {
                if (root.thumbnailModel)
                    root.thumbnailModel.mouseX = mouse.x
                root.hoveredTime = root.timelineStartTime + mouse.x / root.width * root.windowRange
            }
            onExited: root.hoveredTime = 0
        }
    }

    // The hovered picture: at most one request per 100 ms while the pointer
    // moves, and one more for its last position.
    property real lastAskedTime: 0
    property double lastAskAt: 0
    function askHovered() {
        if (!thumbnailModel || !mediaControlModel || !mediaController)
            return
        if (!mediaController.focusedItemIsCamera) {
            thumbnailModel.refreshHoveredThumbnail("", "", -1, 0, isThumbnailMode)
            return
        }
        lastAskedTime = hoveredTime
        lastAskAt = Date.now()
        thumbnailModel.refreshHoveredThumbnail(mediaControlModel.selectedDeviceID, mediaControlModel.selectedChannelID,
                                               mediaController.getValidOverlappedId(hoveredTime), hoveredTime,
                                               isThumbnailMode)
    }
    onHoveredTimeChanged: {
        if (hoveredTime <= 0 || !isThumbnailMode)
            return
        if (Date.now() - lastAskAt >= 100)
            askHovered()
        hoverTimer.restart()
    }
    Timer {
        id: hoverTimer
        interval: 100
        onTriggered: if (root.hoveredTime > 0 && root.hoveredTime !== root.lastAskedTime) root.askHovered()
    }

    Rectangle {
        objectName: "hoverPreview"
        visible: root.showThumbnails && root.hoveredTime > 0 && root.thumbnailModel !== null
                 && root.thumbnailModel.hoveredThumbnailVisible
        width: 160
        height: 110
        y: -height - 4
        x: Math.max(0, Math.min(root.width - width, root.positionOf(root.hoveredTime) - width / 2))
        color: "#101010"
        border.color: "#00D1FF"
        ThumbnailImage {
            anchors { fill: parent; margins: 2; bottomMargin: 20 }
            stretch: true
            image: root.thumbnailModel ? root.thumbnailModel.hoveredThumbnail : undefined
        }
        Text {
            textFormat: Text.PlainText
            anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; bottomMargin: 3 }
            color: "#ffffff"
            font.pixelSize: 11
            text: root.hoveredTime > 0 ? new Date(root.hoveredTime).toLocaleDateString(Qt.locale(), Locale.ShortFormat)
                                         + " " + Qt.formatDateTime(new Date(root.hoveredTime), "hh:mm:ss") : ""
        }
    }
}
