import QtQuick 2.15
import QtMultimedia 5.15
import CorvaneMediaFramework 1.0

// An enlarged part of another video tile: its own player borrows the
// source's frames and shows only the viewPort.
GridItemBase {
    id: zoomTargetItem
    objectName: "zoomTargetItem"
    isZoomTarget: true
    fadeInDuration: 300

    property var sourceItem: null
    property int zoomColor: 0
    property alias player: refPlayer
    readonly property bool sourceIsCamera: itemModel.deviceId !== ""
    mediaName: sourceItem ? sourceItem.mediaName : ""

    // While the source dewarps: the outline of this target's view on the
    // source's fisheye picture, 16 points as x, y pairs (0..1).
    property var viewPortOutline: []

    CorvaneMediaPlayer {
        id: refPlayer
        onImageSaved: if (zoomTargetItem.grid)
                          zoomTargetItem.grid.showMessage(result ? qsTranslate("CorvaneLinguist", "Snapshot saved.")
                                                                 : qsTranslate("CorvaneLinguist", "The snapshot could not be saved."))
        onFisheyeViewPortChanged: {
            var points = []
            for (var i = 0; i < positions.length; ++i)
                points.push(positions[i])
            zoomTargetItem.viewPortOutline = points
        }
    }

    Rectangle { anchors.fill: parent; color: "black" }
    VideoOutput {
        id: zoomOutput
        anchors.fill: parent
        source: targetPicture.softwareScene ? null : refPlayer
        orientation: zoomTargetItem.itemModel.rotation
        fillMode: zoomTargetItem.itemModel.itemFillMode === MediaLayoutItemViewModel.Stretch ? VideoOutput.Stretch
                                                                                             : VideoOutput.PreserveAspectFit
    }
    VideoPicture {
        id: targetPicture
        anchors.fill: parent
        source: softwareScene ? refPlayer : null
        orientation: zoomTargetItem.itemModel.rotation
        fillMode: zoomTargetItem.itemModel.itemFillMode === MediaLayoutItemViewModel.Stretch ? VideoPicture.Stretch
                                                                                             : VideoPicture.PreserveAspectFit
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 2
        border.color: ["#3d8bfd", "#6c757d", "#0dcaf0", "#6f42c1"][zoomTargetItem.zoomColor % 4]
    }

    // Binds the player to the source tile's media.
    function bindSource(source) {
        sourceItem = source
        if (!source)
            return
        if (source.player.mediaSource)
            refPlayer.setRefSourceType(source.player.mediaSource, itemModel.localResource)
        refPlayer.viewPort = itemModel.viewPort
    }

    function setViewPort(rect) {
        itemModel.viewPort = rect
        refPlayer.updateSurfaceViewPort(rect)
        modelPropertyChanged(zoomTargetItem)
    }

    function closeMedia() {
        refPlayer.close()
    }

    // The enlarged part as shown, saved as a file (the tile's menu and its
    // button).
    function takeSnapshot() {
        if (!zoomOutput.grabToImage(function (result) { refPlayer.saveSnapshot(result.image) }) && grid)
            grid.showMessage(qsTranslate("CorvaneLinguist", "The snapshot could not be saved."))
    }
    TileControlsModel { id: tileControls; tile: zoomTargetItem }
    onFocusedChanged: tileControls.prepare()
    TileControlButtons {
        objectName: "tileControls"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 4
        z: 11
        model: tileControls
        visible: zoomTargetItem.focused && tileControls.count > 0 && zoomTargetItem.width > 160
                 && zoomTargetItem.height > 90
    }
}
