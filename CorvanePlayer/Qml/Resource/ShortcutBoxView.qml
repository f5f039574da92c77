import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvanePlayer 1.0

// Six buttons above the tree: volume, full screen, remove all video, item
// names, video status and setup.
Rectangle {
    id: box
    property var grid: null
    property bool fullScreen: false
    // Set once the first picture shows: the pop-ups are built then (or when
    // first opened, if that comes sooner).
    property bool startupDone: false
    readonly property var volumePopup: volumeLoader.item ? volumeLoader.item.popup : null
    signal fullScreenToggled()
    color: "#232323"

    function volumeLevel() {
        if (!gAudioManager || !gAudioManager.enable)
            return "mute"
        if (gAudioManager.volume <= 33)
            return "1"
        if (gAudioManager.volume <= 66)
            return "2"
        return "full"
    }

    Row {
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        Repeater {
            model: [
                { name: "shortcutVolume", tip: CorvaneLinguist.volume },
                { name: "shortcutFullScreen", tip: CorvaneLinguist.fullScreen },
                { name: "shortcutClearScreen", tip: CorvaneLinguist.clearScreen },
                { name: "shortcutChannelName", tip: CorvaneLinguist.channelName },
                { name: "shortcutVideoStatus", tip: CorvaneLinguist.videoStatus },
                { name: "shortcutSetup", tip: CorvaneLinguist.setup }
            ]
            Rectangle {
                id: cell
                width: 44
                height: 44
                readonly property bool checked: {
                    switch (modelData.name) {
                    case "shortcutVolume": return box.volumePopup ? box.volumePopup.opened : false
                    case "shortcutFullScreen": return box.fullScreen
                    case "shortcutChannelName": return box.grid ? box.grid.displayOsd : false
                    case "shortcutVideoStatus": return box.grid ? box.grid.videoStatus : false
                    default: return false
                    }
                }
                color: area.containsMouse ? "#3a3a3a" : (checked ? "#4a4a4a" : "transparent")
                Rectangle {
                    id: button
                    objectName: modelData.name
                    anchors.centerIn: parent
                    width: 30
                    height: 30
                    radius: 4
                    color: "transparent"
                    border.color: "#6a6a6a"
                    property string volumeImage: modelData.name === "shortcutVolume" ? box.volumeLevel() : ""
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        color: "#e6e6e6"
                        font.pixelSize: 13
                        text: {
                            switch (modelData.name) {
                            case "shortcutVolume": return button.volumeImage === "mute" ? "\u2205" : "\u266a" + (button.volumeImage === "full" ? "3" : button.volumeImage)
                            case "shortcutFullScreen": return "\u26f6"
                            case "shortcutClearScreen": return "\u2716"
                            case "shortcutChannelName": return "T"
                            case "shortcutVideoStatus": return "i"
                            default: return "\u2699"
                            }
                        }
                    }
                }
                MouseArea {
                    id: area
                    objectName: modelData.name + "Area"
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        switch (modelData.name) {
                        case "shortcutVolume": box.popupOf(volumeLoader).open(); break
                        case "shortcutFullScreen": box.fullScreenToggled(); break
                        case "shortcutClearScreen": if (box.grid) box.grid.cleanUp(); break
                        case "shortcutChannelName": if (box.grid) box.grid.displayOsd = !box.grid.displayOsd; break
                        case "shortcutVideoStatus": if (box.grid) box.grid.videoStatus = !box.grid.videoStatus; break
                        default: box.popupOf(setupLoader).open()
                        }
                    }
                }
                ToolTip.visible: area.containsMouse
                ToolTip.delay: 500
                ToolTip.text: modelData.tip
            }
        }
    }

    // A pop-up of a loader, built at once if it is not there yet. The
    // loaders' items are plain items holding the pop-up, which takes them
    // as its parent.
    function popupOf(loader) {
        loader.asynchronous = false
        loader.active = true
        return loader.item.popup
    }

    // Just below the volume button.
    Loader {
        id: volumeLoader
        active: box.startupDone
        asynchronous: true
        sourceComponent: Item {
            readonly property alias popup: volumePopup
            VolumeControlView {
                id: volumePopup
                objectName: "volumeControlView"
                x: 0
                y: 44
            }
        }
    }

    Loader {
        id: setupLoader
        active: box.startupDone
        asynchronous: true
        sourceComponent: Item {
            readonly property alias popup: setupPopup
            SetupPopupView {
                id: setupPopup
                objectName: "setupPopupView"
            }
        }
    }
}
