import QtQuick 2.15
import QtQuick.Controls 2.15

// The transient result of an apply on a setup page: shown, then faded out.
Label {
    textFormat: Text.PlainText
    id: message
    objectName: "corvaneSetupApplyResultMessage"
    color: "white"
    font.pixelSize: 14
    opacity: 0
    property int showMilliseconds: 3000

    function showMessage(text) {
        message.text = text
        opacity = 1
        hideTimer.restart()
    }

    Behavior on opacity { NumberAnimation { duration: 200 } }
    Timer { id: hideTimer; interval: message.showMilliseconds; onTriggered: message.opacity = 0 }
}
