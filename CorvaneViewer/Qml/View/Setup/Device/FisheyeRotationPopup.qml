import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15

// The rotation window of a fisheye channel: a live preview that is always
// dewarped, whose rotation follows a drag around the picture's centre and
// the roll field (0 to 360). Apply hands the roll back; the channel page
// saves it.
Window {
    id: popup
    objectName: "fisheyeRotationPopup"
    width: 562
    height: 700
    minimumWidth: 562
    maximumWidth: 562
    minimumHeight: 700
    maximumHeight: 700
    color: "#26292f"
    title: qsTranslate("CorvaneLinguist", "Rotation")
    flags: Qt.Dialog
    modality: Qt.ApplicationModal

    property string deviceId
    property string channelId
    // The roll the window shows (degrees, 0 to 360).
    property real rollAngle: 0

    signal applied(real rollAngle)

    function normalized(angle) {
        var a = angle % 360
        if (a < 0)
            a += 360
        return Math.round(a * 10) / 10
    }

    function open(roll) {
        rollAngle = normalized(roll)
        rollField.text = String(rollAngle)
        previewArea.openChannel(deviceId, channelId)
        show()
        raise()
    }

    onRollAngleChanged: {
        if (parseFloat(rollField.text) !== rollAngle)
            rollField.text = String(rollAngle)
    }
    onVisibleChanged: if (!visible) previewArea.closeChannel()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        DeviceListChannelPreview {
            id: previewArea
            objectName: "rotationPreview"
            playerName: "rotationPreviewPlayer"
            Layout.fillWidth: true
            Layout.preferredHeight: width
            dewarp: true
            rollAngle: popup.rollAngle
            // A drag turns the picture by the angle the pointer swept around
            // the centre.
            MouseArea {
                id: dragArea
                objectName: "rotationDragArea"
                anchors.fill: parent
                cursorShape: Qt.OpenHandCursor
                property real startAngle: 0
                property real startRoll: 0
                function angleAt(x, y) { return Math.atan2(y - height / 2, x - width / 2) * 180 / Math.PI }
                onPressed: {
                    startAngle = angleAt(mouse.x, mouse.y)
                    startRoll = popup.rollAngle
                }
                onPositionChanged: if (pressed)
                    popup.rollAngle = popup.normalized(startRoll + angleAt(mouse.x, mouse.y) - startAngle)
            }
        }

        RowLayout {
            spacing: 8
            Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "Roll Angle"); color: "#a9b0ba" }
            TextField {
                id: rollField
                objectName: "rotationRollField"
                Layout.preferredWidth: 100
                validator: DoubleValidator { bottom: 0; top: 360 }
                onEditingFinished: {
                    var roll = parseFloat(text)
                    if (!isNaN(roll) && roll >= 0 && roll <= 360)
                        popup.rollAngle = popup.normalized(roll)
                    else
                        text = String(popup.rollAngle)
                }
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "rotationApplyButton"
                text: qsTranslate("CorvaneLinguist", "Apply")
                onClicked: {
                    rollField.editingFinished()
                    popup.applied(popup.rollAngle)
                    popup.close()
                }
            }
            Button {
                objectName: "rotationCancelButton"
                text: qsTranslate("CorvaneLinguist", "Cancel")
                onClicked: popup.close()
            }
        }
        Item { Layout.fillHeight: true }
    }
}
