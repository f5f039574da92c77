import QtQuick 2.15
import CorvaneMediaFramework 1.0

// The stream's technical values over the tile's bottom right corner, in a
// form that fits the tile.
Rectangle {
    id: statusOverlay
    objectName: "videoItemStatus"

    property var player: null
    property var itemModel: null
    property bool tileMoving: false
    property real tileWidth: 0
    property real tileHeight: 0
    property bool isLocalFile: false
    readonly property int mode: tileStatus.overlayMode(tileWidth, tileHeight)
    readonly property var rows: player ? tileStatus.rowsForQml(player.videoSize, player.videoOutSize, player.videoFps,
                                                               player.videoKbps, player.videoCodec, player.audioCodec,
                                                               player.videoProfile, player.videoBufferingCount,
                                                               itemModel ? itemModel.verifiedInfo : "",
                                                               isLocalFile ? VideoTileStatus.LocalFileTile
                                                                           : VideoTileStatus.CameraTile,
                                                               player.mediaParam.isLive)
                                       : []
    readonly property string oneLineText: player ? tileStatus.oneLine(player.videoSize, player.videoFps) : ""

    visible: itemModel !== null && itemModel.videoStatus && !tileMoving && mode !== VideoTileStatus.Hidden
    color: "#80000000"
    width: content.width + 8
    height: content.height + 8

    VideoTileStatus { id: tileStatus }

    Column {
        id: content
        x: 4; y: 4
        Text {
            textFormat: Text.PlainText
            objectName: "statusOneLine"
            visible: statusOverlay.mode === VideoTileStatus.OneLine
            text: statusOverlay.oneLineText
            color: "white"
            font.pixelSize: 10
        }
        Repeater {
            model: statusOverlay.mode === VideoTileStatus.OneLine ? [] : statusOverlay.rows
            Row {
                spacing: 6
                Text {
                    textFormat: Text.PlainText
                    visible: statusOverlay.mode === VideoTileStatus.Full
                    text: modelData[0]
                    color: "#c0c0c0"
                    font.pixelSize: 12
                    width: 90
                }
                Text {
                    textFormat: Text.PlainText
                    text: modelData[1]
                    color: "white"
                    font.pixelSize: statusOverlay.mode === VideoTileStatus.Full ? 12 : 10
                }
            }
        }
    }
}
