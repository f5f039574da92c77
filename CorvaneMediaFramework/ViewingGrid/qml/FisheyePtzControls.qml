import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneMediaFramework 1.0

// The on-screen moves of a dewarped fisheye tile (no command reaches the
// camera): a click on the picture turns the view to that point, a rectangle
// dragged over it zooms the view onto it, 1x shows the whole field again,
// and the direction buttons turn the view while held. In the Quad view the
// view clicked last is the one the buttons steer.
Item {
    id: controls
    objectName: "fisheyePtzControls"

    property var tile: null
    readonly property var player: tile ? tile.player : null
    // The picture inside the tile (the video output's content rectangle).
    readonly property rect area: tile ? tile.contentRect : Qt.rect(0, 0, 0, 0)
    readonly property bool quad: tile && tile.itemModel.fisheyeViewMode === MediaLayoutItemViewModel.V_Quad
    // The dewarper counts its views from 1.
    property int view: 1
    // Speed of the direction buttons, degrees per second.
    readonly property int buttonSpeed: 20

    anchors.fill: parent
    z: 12

    // The point of the picture under (x, y), as fractions of the picture;
    // null outside it.
    function pictureAt(x, y) {
        if (area.width <= 0 || area.height <= 0)
            return null
        var px = (x - area.x) / area.width
        var py = (y - area.y) / area.height
        return px >= 0 && px <= 1 && py >= 0 && py <= 1 ? Qt.point(px, py) : null
    }
    function viewAt(p) {
        return quad ? (p.y < 0.5 ? 1 : 3) + (p.x < 0.5 ? 0 : 1) : 1
    }
    // Up turns every view up: a ceiling or ground camera's tilt grows
    // downwards in its upright views, a wall camera's upwards (as the
    // keyboard's joystick does).
    function turn(pan, up) {
        if (player)
            player.dewarpPtzContinuous(view, pan, player.fisheyeLocation !== lensWall ? -up : up, 0)
    }
    // The player's lens location of a wall camera (FisheyeLensLocation L_Wall).
    readonly property int lensWall: 1
    function stop() {
        if (player)
            player.dewarpPtzStop(view)
    }

    MouseArea {
        id: pointer
        objectName: "fisheyePtzArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        property point from
        onPressed: {
            from = Qt.point(mouse.x, mouse.y)
            band.width = 0
            band.height = 0
        }
        onPositionChanged: {
            band.x = Math.min(from.x, mouse.x)
            band.y = Math.min(from.y, mouse.y)
            band.width = Math.abs(mouse.x - from.x)
            band.height = Math.abs(mouse.y - from.y)
            band.visible = band.width >= 6 && band.height >= 6
        }
        onReleased: {
            var dragged = band.visible
            band.visible = false
            if (!controls.player)
                return
            if (dragged) {
                var a = controls.pictureAt(band.x, band.y)
                var b = controls.pictureAt(band.x + band.width, band.y + band.height)
                if (!a || !b)
                    return
                controls.view = controls.viewAt(Qt.point((a.x + b.x) / 2, (a.y + b.y) / 2))
                controls.player.dewarpPtzAreaMove(controls.view, a.x, a.y, b.x - a.x, b.y - a.y)
                return
            }
            var p = controls.pictureAt(mouse.x, mouse.y)
            if (!p)
                return
            controls.view = controls.viewAt(p)
            controls.player.dewarpPtzPointMove(controls.view, p.x, p.y)
        }
        Rectangle { id: band; visible: false; color: "#303d8bfd"; border.color: "#3d8bfd" }
    }

    // The buttons, at the bottom in the middle of the tile.
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28
        spacing: 2
        Repeater {
            model: [{ name: "fisheyePtzLeft", glyph: "\u25C0", pan: -1, tilt: 0 },
                    { name: "fisheyePtzUp", glyph: "\u25B2", pan: 0, tilt: 1 },
                    { name: "fisheyePtzDown", glyph: "\u25BC", pan: 0, tilt: -1 },
                    { name: "fisheyePtzRight", glyph: "\u25B6", pan: 1, tilt: 0 }]
            Button {
                objectName: modelData.name
                width: 28; height: 24
                text: modelData.glyph
                onPressed: controls.turn(modelData.pan * controls.buttonSpeed, modelData.tilt * controls.buttonSpeed)
                onReleased: controls.stop()
                onCanceled: controls.stop()
            }
        }
        Button {
            objectName: "fisheyePtz1x"
            width: 36; height: 24
            text: "1x"
            onClicked: if (controls.player) controls.player.dewarpPtzZoom1x(controls.view)
        }
        Button {
            objectName: "fisheyePtzClose"
            width: 28; height: 24
            text: "\u00d7"
            onClicked: if (controls.tile) controls.tile.ptzControlActive = false
        }
    }
}
