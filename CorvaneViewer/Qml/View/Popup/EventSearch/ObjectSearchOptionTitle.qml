import QtQuick 2.15
import QtQuick.Controls 2.15

// The 31 px title bar of one option group of the AI search's filter pane:
// the type's icon and title, a clear button and a fold button.
Rectangle {
    id: bar

    property string name
    property string title
    property url icon
    property bool folded: false

    signal clearClicked()
    signal foldClicked()

    height: 31
    color: "#2b2f36"

    Image {
        anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
        width: 18
        height: 18
        source: bar.icon
        sourceSize: Qt.size(18, 18)
    }
    Text {
        anchors { left: parent.left; leftMargin: 30; verticalCenter: parent.verticalCenter }
        text: bar.title
        textFormat: Text.PlainText
        color: "white"
        font.bold: true
    }
    Button {
        objectName: "objectSearchClear_" + bar.name
        anchors { right: foldButton.left; rightMargin: 2; verticalCenter: parent.verticalCenter }
        width: 26; height: 24
        text: "\u21BA"
        ToolTip.visible: hovered
        ToolTip.text: qsTranslate("CorvaneLinguist", "reset")
        onClicked: bar.clearClicked()
    }
    Button {
        id: foldButton
        objectName: "objectSearchFold_" + bar.name
        anchors { right: parent.right; rightMargin: 2; verticalCenter: parent.verticalCenter }
        width: 26; height: 24
        text: bar.folded ? "\u25B8" : "\u25BE"
        onClicked: bar.foldClicked()
    }
}
