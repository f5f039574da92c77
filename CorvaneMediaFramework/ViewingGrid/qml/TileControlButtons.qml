import QtQuick 2.15
import QtQuick.Controls 2.15

// A tile's own buttons (snapshot, local recording, talk) drawn from its
// TileControlsModel, in the look of the tile's other overlay buttons; a
// running recording or talk is drawn lit. A button only asks the model to
// run its entry.
Row {
    id: buttons

    property var model: null
    spacing: 4

    Repeater {
        model: buttons.model
        Rectangle {
            id: button
            objectName: model.name
            readonly property bool checked: model.checked
            width: 24; height: 24; radius: 3
            color: checked ? "#e0b02020" : "#c0303030"
            border.width: checked ? 1 : 0
            border.color: "#ff8080"
            opacity: model.enabled ? 1 : 0.5
            Text {
                anchors.centerIn: parent
                text: model.glyph
                color: "white"
                font.pixelSize: 14
            }
            MouseArea {
                id: pointer
                anchors.fill: parent
                hoverEnabled: true
                enabled: model.enabled
                onClicked: buttons.model.trigger(index)
            }
            ToolTip.visible: pointer.containsMouse
            ToolTip.text: qsTranslate("CorvaneLinguist", model.text)
        }
    }
}
