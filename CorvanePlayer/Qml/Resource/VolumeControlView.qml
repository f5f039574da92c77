import QtQuick 2.15
import QtQuick.Controls 2.15

// The volume pop-up: a mute button and a 0 to 100 slider on the process's
// audio output.
Popup {
    id: popup
    width: 200
    height: 40
    padding: 0
    background: Rectangle { color: "#2b2b2b"; border.color: "#505050" }

    Row {
        anchors.centerIn: parent
        spacing: 10
        Rectangle {
            objectName: "volumeMuteButton"
            width: 24
            height: 24
            color: "transparent"
            border.color: "#6a6a6a"
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                color: "#e6e6e6"
                text: gAudioManager && gAudioManager.enable ? "\u266a" : "\u2205"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    var on = !gAudioManager.enable
                    gAudioManager.enable = on
                    if (on && gAudioManager.volume === 0)
                        gAudioManager.volume = 50
                }
            }
        }
        Slider {
            objectName: "volumeSlider"
            width: 130
            height: 24
            from: 0
            to: 100
            stepSize: 1
            value: gAudioManager ? gAudioManager.volume : 0
            onMoved: {
                gAudioManager.volume = Math.round(value)
                gAudioManager.enable = gAudioManager.volume > 0
            }
        }
    }
}
