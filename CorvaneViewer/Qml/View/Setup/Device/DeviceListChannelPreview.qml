import QtQuick 2.15
import QtMultimedia 5.15
import CorvaneMediaFramework 1.0

// A live picture of one channel for the set-up pages, dewarped (as the
// channel's fisheye picture turned by `rollAngle`) while `dewarp` is set.
// The pages load it through a Loader, so that they still work where the
// media framework is not there.
Rectangle {
    id: preview
    color: "black"

    property bool dewarp: false
    property real rollAngle: 0
    property alias player: player
    property alias playerName: player.objectName
    readonly property bool opened: player.mediaSource !== null

    function openChannel(deviceId, channelId) {
        player.close()
        player.setCameraType(CorvaneMediaParam.LiveAuto, "", deviceId, channelId)
        apply()
        player.open()
    }

    function closeChannel() { player.close() }

    // A source that arrives later (or brings the stored roll along) is set
    // the same way again.
    function apply() {
        player.supportFisheyeDewarp = dewarp
        player.enableFisheyeDewarp = dewarp
        player.fisheyeRotation = dewarp ? rollAngle : 0
    }

    onDewarpChanged: apply()
    onRollAngleChanged: apply()
    Component.onDestruction: player.close()

    CorvaneMediaPlayer {
        id: player
        onMediaSourceChanged: preview.apply()
        onFisheyeRotationChanged: {
            var wanted = preview.dewarp ? preview.rollAngle : 0
            if (fisheyeRotation !== wanted)
                fisheyeRotation = wanted
        }
    }
    VideoOutput {
        anchors.fill: parent
        source: player
        fillMode: VideoOutput.PreserveAspectFit
    }
}
