import QtQuick 2.15
import QtQuick.Controls 2.15

// The till's text live beside the playing video: the POS manager's
// current text, black on white.
Rectangle {
    id: area
    objectName: "textListView"
    color: "white"
    readonly property string posText: (typeof gPosMetaManager !== "undefined" && gPosMetaManager) ? gPosMetaManager.posMeta : ""

    Flickable {
        anchors.fill: parent
        anchors.margins: 10
        clip: true
        contentHeight: posLabel.implicitHeight
        Text {
            id: posLabel
            objectName: "textListViewText"
            width: parent.width
            text: area.posText
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            color: "black"
            font.pixelSize: 12
        }
    }
}
