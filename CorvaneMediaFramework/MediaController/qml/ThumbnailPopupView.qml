import QtQuick 2.15
import Corvane.MediaController 1.0

// The live snapshot of a camera shown while the mouse rests on it in a
// tree. The tree calls showFor(<device id>_<channel id>) when the mouse
// comes to rest and hide() when it leaves; the pop-up shows itself only
// when the snapshot of that very channel has arrived.
Rectangle {
    id: root
    objectName: "thumbnailPopupView"
    width: 370
    height: 340
    visible: false
    color: "#1e1e1e"
    border.color: "#4a4a4a"
    border.width: 1

    // The channel asked for last, and whether the mouse still rests on it.
    property string requestedUuid: ""
    property bool mouseResting: false

    function showFor(uuid) {
        var parts = uuid.split("_")
        if (parts.length !== 2)
            return
        requestedUuid = uuid
        mouseResting = true
        snapshot.getThumbnailImage(parts[0], parts[1])
    }

    function hide() {
        mouseResting = false
        root.visible = false
    }

    Column {
        x: 25
        y: 20
        spacing: 6

        Text {
            textFormat: Text.PlainText
            id: channelLabel
            objectName: "thumbnailPopupChannel"
            height: 12
            font.pixelSize: 12
            color: "#ffffff"
        }
        Text {
            textFormat: Text.PlainText
            id: addressLabel
            objectName: "thumbnailPopupAddress"
            height: 12
            font.pixelSize: 12
            color: "#c8c8c8"
        }
        ThumbnailDelegates {
            id: snapshot
            objectName: "thumbnailPopupSnapshot"
            width: 320
            height: 240
            onImageChanged: {
                var show = hasImageData && deviceUuid === root.requestedUuid && root.mouseResting
                if (show) {
                    channelLabel.text = channel()
                    addressLabel.text = deviceIp()
                }
                root.visible = show
            }
        }
    }
}
