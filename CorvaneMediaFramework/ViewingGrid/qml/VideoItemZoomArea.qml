import QtQuick 2.15
import CorvaneMediaFramework 1.0

// The frame of one zoom target on its source tile. Moving, resizing and the
// wheel change the frame on screen; each accepted change is stored in the
// zoom target's viewPort (normalised to the unrotated picture).
Rectangle {
    id: zoomArea
    objectName: "zoomArea"

    property var sourceItem: null
    property var zoomTarget: null
    readonly property rect content: sourceItem ? sourceItem.contentRect : Qt.rect(0, 0, 0, 0)
    readonly property int rotationAngle: sourceItem ? sourceItem.itemModel.rotation : 0
    readonly property rect screenRect: zoomTarget ? mapping.toScreen(zoomTarget.itemModel.viewPort,
                                                                     Qt.size(content.width, content.height),
                                                                     rotationAngle)
                                                  : Qt.rect(0, 0, 0, 0)
    readonly property bool editable: sourceItem ? sourceItem.isEditable : false
    readonly property var palette: ["#3d8bfd", "#6c757d", "#0dcaf0", "#6f42c1"]

    x: content.x + screenRect.x
    y: content.y + screenRect.y
    width: screenRect.width
    height: screenRect.height
    color: "transparent"
    // A dewarping source shows its zoom targets' views as the outlines their
    // players report, not as rectangles.
    readonly property var outline: zoomTarget && sourceItem && sourceItem.player.fisheyeDewarpStatus
                                   && zoomTarget.viewPortOutline.length === 32 ? zoomTarget.viewPortOutline : []
    readonly property bool outlined: outline.length === 32
    border.width: outlined ? 0 : 2
    border.color: zoomTarget ? palette[zoomTarget.zoomColor % 4] : "white"
    visible: sourceItem !== null
             && visibility.areaShown(sourceItem.controlsShown, sourceItem.grid ? sourceItem.grid.displayOsd : false,
                                     zoomTarget ? zoomTarget.controlsShown : false, sourceItem.moving,
                                     sourceItem.ptzControlActive, sourceItem.player.fisheyeDewarpStatus,
                                     sourceItem.player.fisheyeViewMode)

    ZoomAreaMapping { id: mapping }
    ZoomAreaVisibility { id: visibility }

    // A point of the unrotated picture (0..1) on the content rectangle.
    function outlinePoint(nx, ny) {
        var w = content.width, h = content.height
        if (rotationAngle === 90)
            return Qt.point(ny * w, h - nx * h)
        if (rotationAngle === 180)
            return Qt.point(w - nx * w, h - ny * h)
        if (rotationAngle === 270)
            return Qt.point(w - ny * w, nx * h)
        return Qt.point(nx * w, ny * h)
    }

    Canvas {
        id: outlineCanvas
        objectName: "zoomAreaOutline"
        // Over the whole content rectangle, whatever the frame's place.
        x: -zoomArea.screenRect.x
        y: -zoomArea.screenRect.y
        width: zoomArea.content.width
        height: zoomArea.content.height
        visible: zoomArea.outlined
        readonly property var points: zoomArea.outline
        onPointsChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var p = points
            if (p.length !== 32)
                return
            ctx.lineWidth = 2
            ctx.strokeStyle = zoomArea.border.color
            ctx.beginPath()
            for (var i = 0; i < 32; i += 2) {
                var q = zoomArea.outlinePoint(p[i], p[i + 1])
                if (i === 0)
                    ctx.moveTo(q.x, q.y)
                else
                    ctx.lineTo(q.x, q.y)
            }
            ctx.closePath()
            ctx.stroke()
        }
    }

    // Takes a new frame (relative to the content rectangle) when allowed.
    function applyFrame(frame) {
        if (!editable || !zoomTarget)
            return false
        var size = Qt.size(content.width, content.height)
        if (!mapping.acceptFrame(frame, size))
            return false
        zoomTarget.setViewPort(mapping.normalize(frame, size, rotationAngle))
        return true
    }

    MouseArea {
        id: frameMouse
        anchors.fill: parent
        enabled: zoomArea.editable
        hoverEnabled: true
        property point pressPos
        property rect startFrame
        property int zone: 0
        onPressed: {
            pressPos = mapToItem(zoomArea.sourceItem, mouse.x, mouse.y)
            startFrame = Qt.rect(zoomArea.screenRect.x, zoomArea.screenRect.y, zoomArea.screenRect.width,
                                 zoomArea.screenRect.height)
            zone = zoomArea.sourceItem.grid ? zoomArea.sourceItem.grid.helper.resizeZone(width, height, mouse.x, mouse.y) : 0
        }
        onPositionChanged: {
            if (!pressed)
                return
            var p = mapToItem(zoomArea.sourceItem, mouse.x, mouse.y)
            var dx = p.x - pressPos.x
            var dy = p.y - pressPos.y
            var f = Qt.rect(startFrame.x, startFrame.y, startFrame.width, startFrame.height)
            // Zones: 1 TL, 2 BR, 3 TR, 4 BL, 5 T, 6 B, 7 L, 8 R; 0 moves.
            if (zone === 0) { f.x += dx; f.y += dy }
            if (zone === 1 || zone === 4 || zone === 7) { f.x += dx; f.width -= dx }
            if (zone === 2 || zone === 3 || zone === 8) { f.width += dx }
            if (zone === 1 || zone === 3 || zone === 5) { f.y += dy; f.height -= dy }
            if (zone === 2 || zone === 4 || zone === 6) { f.height += dy }
            zoomArea.applyFrame(f)
        }
        onWheel: {
            if (wheel.angleDelta.y === 0)
                return
            zoomArea.applyFrame(mapping.wheelScaled(zoomArea.screenRect, wheel.angleDelta.y))
        }
    }
}
