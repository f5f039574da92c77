import QtQuick 2.15
import QtQuick.Controls 2.15

// A search box: Return, Enter or the search mark stores the shown text in
// lastDisplayText and announces it.
TextField {
    id: box
    objectName: "corvaneSearchFilter"
    property string lastDisplayText: ""
    signal searchFilterTextChanged(string text)

    function submit() {
        lastDisplayText = displayText
        searchFilterTextChanged(lastDisplayText)
    }
    function reset() { text = ""; lastDisplayText = "" }

    rightPadding: 26
    color: "white"
    background: Rectangle { color: "#2b2f36"; border.color: "#4a505a" }
    onAccepted: submit()
    Text {
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        text: "\u2315"
        color: "#c8ccd2"
        font.pixelSize: 16
        MouseArea { anchors.fill: parent; onClicked: box.submit() }
    }
}
