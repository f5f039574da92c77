import QtQuick 2.15
import QtQuick.Controls 2.15

// Laid over the masking grid's tile: the masks where its player says they
// are, and a rectangle dragged on the picture becomes a new mask. Right
// clicks go on to the grid (its menus).
Item {
    id: overlay
    objectName: "maskingOverlay"

    property var tile: null
    property var view: null
    // Where the masks are, as the player last told (id -> rectangle).
    property var maskRects: ({})
    readonly property rect area: tile ? tile.contentRect : Qt.rect(0, 0, 0, 0)

    anchors.fill: parent
    z: 9

    Connections {
        target: overlay.tile ? overlay.tile.player : null
        function onMaskRectPositionChanged(maskRectMap) { overlay.maskRects = maskRectMap }
    }

    Repeater {
        model: Object.keys(overlay.maskRects)
        delegate: Rectangle {
            readonly property rect r: overlay.maskRects[modelData]
            objectName: "maskOutline" + modelData
            x: overlay.area.x + r.x * overlay.area.width
            y: overlay.area.y + r.y * overlay.area.height
            width: r.width * overlay.area.width
            height: r.height * overlay.area.height
            color: "transparent"
            border.color: "#ffcc00"
            border.width: 2
            Label {
                textFormat: Text.PlainText
                anchors { left: parent.left; bottom: parent.top }
                color: "#ffcc00"
                text: modelData
            }
        }
    }

    MouseArea {
        id: drawArea
        objectName: "maskingDrawArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        property point from
        onPressed: {
            // The grid's keys (Delete) go on working for the tile.
            if (overlay.tile && overlay.tile.grid)
                overlay.tile.grid.forceActiveFocus()
            from = Qt.point(mouse.x, mouse.y)
            band.x = mouse.x
            band.y = mouse.y
            band.width = 0
            band.height = 0
            band.visible = true
        }
        onPositionChanged: {
            band.x = Math.min(from.x, mouse.x)
            band.y = Math.min(from.y, mouse.y)
            band.width = Math.abs(mouse.x - from.x)
            band.height = Math.abs(mouse.y - from.y)
        }
        onReleased: {
            band.visible = false
            var a = overlay.area
            if (!overlay.view || a.width <= 0 || a.height <= 0 || band.width < 4 || band.height < 4)
                return
            var x0 = Math.max(0, (band.x - a.x) / a.width)
            var y0 = Math.max(0, (band.y - a.y) / a.height)
            var x1 = Math.min(1, (band.x + band.width - a.x) / a.width)
            var y1 = Math.min(1, (band.y + band.height - a.y) / a.height)
            if (x1 > x0 && y1 > y0)
                overlay.view.addMask(overlay.view.newMaskKind, x0, y0, x1 - x0, y1 - y0)
        }
        Rectangle { id: band; visible: false; color: "#30ffffff"; border.color: "white" }
    }
}
