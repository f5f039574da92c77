import QtQuick 2.15
import QtMultimedia 5.15
import CorvaneMediaFramework 1.0

// A camera or local video file on the grid: the player, its picture, the
// error and status overlays and the zoom areas of its zoom targets.
GridItemBase {
    id: videoItem
    objectName: "videoItem"
    isVideoItem: true

    property alias player: mediaPlayer
    readonly property bool isCamera: itemModel.itemType === MediaLayoutItemViewModel.Camera
    readonly property bool isLocalFile: itemModel.itemType === MediaLayoutItemViewModel.LocalResource
    property bool opened: false
    property var zoomAreas: []
    readonly property rect contentRect: videoPicture.softwareScene ? videoPicture.contentRect : videoOutput.contentRect
    property bool isAutoHighProfile: true
    // Set while the tile's PTZ or dewarped PTZ control is open: the picture
    // is being steered, so its zoom areas are not drawn.
    property bool ptzControlActive: false
    mediaName: mediaPlayer.mediaName

    ZoomAreaColorCycle { id: colorCycle }

    CorvaneMediaPlayer {
        id: mediaPlayer
        objectName: "tilePlayer"
        isAutoHighProfile: videoItem.isAutoHighProfile
        // Full-size pictures while zoom areas cut parts out of them, the
        // dewarper reads them (the player asks for it too when it builds
        // its dewarper; this binding must not take it back) or masks are
        // drawn, cut and tracked on them.
        keepOriginalSize: videoItem.zoomAreas.length > 0 || fisheyeDewarpStatus || enableMaskingMode
        itemProfile: videoItem.itemModel.itemProfile
        // Fisheye: the tile's model says whether and how to dewarp; the
        // views' positions go back to it, and a reopened tile takes them up
        // again once its dewarper is set up.
        // The masking grid's file is edited for privacy masks: masking mode
        // is on before the file opens, so that its source keeps pictures.
        enableMaskingMode: videoItem.isLocalFile && videoItem.grid !== null && videoItem.grid.isMaskingMode
        enableFisheyeDewarp: videoItem.itemModel.fisheyeDewarpEnable
        fisheyeViewMode: videoItem.itemModel.fisheyeViewMode
        property bool positionsRestored: false
        onFisheyeViewPositionChanged: {
            videoItem.itemModel.fisheyeViewPosition = fisheyeViewPosition()
            positionReport.restart()
        }
        // Dewarping on: the dewarper draws for the tile's size and takes up
        // the views kept in the layout.
        onFisheyeDewarpStatusChanged: {
            if (!fisheyeDewarpStatus)
                return
            videoItem.updateDewarpOutput()
            if (videoItem.itemModel.fisheyeViewPosition.length > 0)
                setFisheyeViewPosition(videoItem.itemModel.fisheyeViewPosition)
        }
        onDewarpSetupResult: {
            if (errorCode !== 0 || positionsRestored)
                return
            positionsRestored = true
            if (videoItem.itemModel.fisheyeViewPosition.length > 0)
                setFisheyeViewPosition(videoItem.itemModel.fisheyeViewPosition)
        }
        onTalkErrorResult: videoItem.showMessage(errorCode === 1
                                                 ? qsTranslate("CorvaneLinguist", "Audio out is already use.")
                                                 : qsTranslate("CorvaneLinguist", "The microphone device is not available."))
        // The camera's own set-up menu is open: it takes no PTZ or focus.
        onDeviceUsingSetupChanged: videoItem.showMessage(qsTranslate("CorvaneLinguist", "System Menu Used"))
        onImageSaved: videoItem.showMessage(result ? qsTranslate("CorvaneLinguist", "Snapshot saved.")
                                                   : qsTranslate("CorvaneLinguist", "The snapshot could not be saved."))
        onMicStatusChanged: tileControls.prepare()
        onLocalRecordingStatusChanged: tileControls.prepare()
        onSupportMicChanged: tileControls.prepare()
        onPermissionMicChanged: tileControls.prepare()
        onPermissionLocalRecordingChanged: tileControls.prepare()
        onStreamTypeChanged: tileControls.prepare()
        onOpenResult: if (videoItem.grid) videoItem.grid.onItemOpenResult(videoItem, error)
        onStatusChanged: if (videoItem.grid) videoItem.grid.mediaStatusChanged(videoItem, mediaPlayer.status)
    }

    // Black where the picture leaves the tile uncovered: no picture yet (or
    // any more), or a picture of another shape than the tile's. Under a
    // picture that covers the tile it would only be shaded again on every
    // frame (software GL draws every layer of every pixel).
    readonly property bool pictureCoversTile: mediaPlayer.pictureShown
                                              && contentRect.x <= 0.5 && contentRect.y <= 0.5
                                              && contentRect.width >= videoOutput.width - 0.5
                                              && contentRect.height >= videoOutput.height - 0.5
    Rectangle {
        objectName: "videoBackground"
        anchors.fill: parent
        color: "black"
        visible: !videoItem.pictureCoversTile
    }

    // The picture: VideoOutput on OpenGL, the software renderer's own
    // image item where the windows draw without OpenGL.
    VideoOutput {
        id: videoOutput
        objectName: "videoOutput"
        anchors.fill: parent
        source: videoPicture.softwareScene ? null : mediaPlayer
        orientation: videoItem.itemModel.rotation
        fillMode: videoItem.itemModel.itemFillMode === MediaLayoutItemViewModel.Stretch ? VideoOutput.Stretch
                                                                                      : VideoOutput.PreserveAspectFit
    }
    VideoPicture {
        id: videoPicture
        objectName: "videoPicture"
        anchors.fill: parent
        source: softwareScene ? mediaPlayer : null
        orientation: videoItem.itemModel.rotation
        fillMode: videoItem.itemModel.itemFillMode === MediaLayoutItemViewModel.Stretch ? VideoPicture.Stretch
                                                                                      : VideoPicture.PreserveAspectFit
    }

    Repeater {
        model: videoItem.zoomAreas
        VideoItemZoomArea {
            sourceItem: videoItem
            zoomTarget: modelData
        }
    }

    VideoItemErrorStatus {
        anchors.fill: parent
        status: mediaPlayer.status
        playback: mediaPlayer.seekable
        onPasswordEntered: mediaPlayer.checkPassword(password)
    }

    VideoItemStatus {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 4
        player: mediaPlayer
        itemModel: videoItem.itemModel
        tileMoving: videoItem.moving || videoItem.resizing
        tileWidth: videoItem.width
        tileHeight: videoItem.height
        isLocalFile: videoItem.isLocalFile
    }

    // The dewarper follows the tile's size, once the tile has stopped
    // changing it; moved views reach the layout once they have settled.
    function updateDewarpOutput() {
        mediaPlayer.udpateFisheyeDewarpOutputParam(Math.round(videoOutput.width), Math.round(videoOutput.height))
    }
    Timer {
        id: dewarpResize
        objectName: "dewarpResizeTimer"
        interval: 200
        onTriggered: if (mediaPlayer.fisheyeDewarpStatus) videoItem.updateDewarpOutput()
    }
    onWidthChanged: if (mediaPlayer.fisheyeDewarpStatus) dewarpResize.restart()
    onHeightChanged: if (mediaPlayer.fisheyeDewarpStatus) dewarpResize.restart()
    Timer {
        id: positionReport
        interval: 500
        onTriggered: videoItem.modelPropertyChanged(videoItem)
    }

    function showMessage(text) {
        if (grid)
            grid.showMessage(text)
    }

    // The tile's own buttons and menu entries: the picture shown saved as a
    // file, the camera's live stream recorded, talk to the camera.
    function takeSnapshot() {
        // The player saves its source's picture (or the dewarped view); the
        // tile's own grab only when it has no source.
        var shown = videoPicture.softwareScene ? videoPicture : videoOutput
        if (!shown.grabToImage(function (result) { mediaPlayer.saveSnapshot(result.image) }))
            showMessage(qsTranslate("CorvaneLinguist", "The snapshot could not be saved."))
    }
    function setLocalRecording(on) {
        // The file is named after the channel; the recording adds the
        // device's name and the times it covers.
        mediaPlayer.setLocalRecording(on, mediaPlayer.mediaName !== "" ? mediaPlayer.mediaName : "Recording")
        tileControls.prepare()
    }
    function setTalk(on) {
        mediaPlayer.deviceTalk(on)
    }

    TileControlsModel { id: tileControls; tile: videoItem }
    onFocusedChanged: tileControls.prepare()
    TileControlButtons {
        objectName: "tileControls"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 4
        z: 11
        model: tileControls
        visible: videoItem.focused && tileControls.count > 0 && videoItem.width > 160 && videoItem.height > 90
    }

    // The on-screen moves of a dewarped view, while the tile menu has them
    // open.
    Loader {
        objectName: "fisheyePtzLoader"
        anchors.fill: parent
        z: 12
        active: videoItem.ptzControlActive && mediaPlayer.fisheyeDewarpStatus
                && videoItem.itemModel.fisheyeViewMode !== MediaLayoutItemViewModel.V_Original
        sourceComponent: FisheyePtzControls { tile: videoItem }
    }

    // Opens what the model names: a camera live (or for playback at a time),
    // a local file as a file.
    function openMedia(playback, startTime, trackId, speed, paused, posId, isPosPlayback) {
        if (isCamera) {
            // The wall's tiles are one playback session on their recorder:
            // the recorder plays them together.
            mediaPlayer.setCameraType(playback ? CorvaneMediaParam.PlaybackAuto : CorvaneMediaParam.LiveAuto, "0",
                                      itemModel.deviceId, itemModel.channelId, playbackSessionId(), "",
                                      playback ? startTime : 0, 0, trackId === undefined ? -1 : trackId,
                                      speed === undefined ? 1.0 : speed, paused === true,
                                      posId ? String(posId) : "", playback && isPosPlayback === true)
        } else if (isLocalFile) {
            mediaPlayer.setLocalResourceType(itemModel.localResource)
        } else {
            return
        }
        opened = true
        mediaPlayer.positionsRestored = false
        mediaPlayer.open()
        if (isLocalFile)
            mediaPlayer.setLocalFileFisheyeSettings(itemModel.fileFisheyeEnable, itemModel.fileLensType,
                                                    itemModel.fileLensLocation, itemModel.fileFisheyeRotation)
    }

    function playbackSessionId() {
        return grid && grid.layout && grid.layout.uuid ? String(grid.layout.uuid) : ""
    }

    function closeMedia() {
        mediaPlayer.close()
    }

    // A zoom target's frame on this tile; returns the colour it drew.
    function addZoomArea(target) {
        var list = zoomAreas.slice()
        list.push(target)
        target.zoomColor = colorCycle.next()
        zoomAreas = list
        return target.zoomColor
    }

    function removeZoomArea(target) {
        var list = []
        for (var i = 0; i < zoomAreas.length; ++i)
            if (zoomAreas[i] !== target)
                list.push(zoomAreas[i])
        zoomAreas = list
    }

    // Fixes the stream profile to what the player shows now, so that the
    // zoomed part keeps its resolution.
    function fixProfileForZoom() {
        var p = mediaPlayer.videoProfile
        var profile = itemModel.itemProfile
        if (p === "Live(H)" || p === "Playback(H)")
            profile = MediaLayoutItemViewModel.High
        else if (p === "Live(L)" || p === "Playback(L)")
            profile = MediaLayoutItemViewModel.Low
        if (profile !== itemModel.itemProfile) {
            itemModel.itemProfile = profile
            modelPropertyChanged(videoItem)
        }
    }

    // The zoom button: a new zoom target of a third of the picture, centred.
    function createZoomTarget() {
        if (!isEditable || !grid)
            return null
        var c = contentRect
        var screen = zoomMapping.initialFrame(Qt.size(c.width, c.height))
        var normalized = zoomMapping.normalize(screen, Qt.size(c.width, c.height), itemModel.rotation)
        fixProfileForZoom()
        return grid.addZoomTarget(videoItem, normalized)
    }

    ZoomAreaMapping { id: zoomMapping }

    // In a smart search grid: the lines and areas drawn on the camera's
    // picture, and the search button that hands them to the page.
    signal smartSearchRequest()
    function getVirtualLineList() { return smartSearchDrawing.item ? smartSearchDrawing.item.getVirtualLineList() : [] }
    function getVirtualAreaList() { return smartSearchDrawing.item ? smartSearchDrawing.item.getVirtualAreaList() : [] }
    Loader {
        id: smartSearchDrawing
        objectName: "smartSearchDrawingLoader"
        anchors.fill: parent
        z: 12
        active: videoItem.isCamera && videoItem.grid !== null && videoItem.grid.isSmartSearchMode === true
        sourceComponent: SmartSearchDrawingControls {
            onSmartSearchRequest: {
                videoItem.smartSearchRequest()
                if (videoItem.grid) videoItem.grid.smartSearchRequested(videoItem)
            }
        }
    }

    // The zoom button of the focused tile: a new zoom target.
    Rectangle {
        objectName: "tileZoomButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 4
        anchors.rightMargin: 28
        width: 20; height: 20; radius: 3
        color: "#c0303030"
        z: 11
        visible: videoItem.focused && videoItem.isEditable && videoItem.width > 90 && videoItem.height > 40
                 && !(videoItem.grid && videoItem.grid.isMaskingMode)
        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "+"; color: "white"; font.pixelSize: 14 }
        MouseArea { anchors.fill: parent; onClicked: videoItem.createZoomTarget() }
    }
}
