import QtQuick 2.15
import QtQuick.Controls 2.15

// The search window's page menu. The text search page has no entry: it is
// reached only through setSearchMenu(3).
Popup {
    id: menu
    objectName: "contentSelectPopup"
    width: 242
    height: 3 * 32 + 2
    padding: 1
    background: Rectangle { color: "#2b2f36"; border.color: "#4a505a" }

    signal currentIndexChanged(int index)

    Column {
        Repeater {
            model: [qsTranslate("CorvaneLinguist", "Event Search"), qsTranslate("CorvaneLinguist", "AI search"),
                    qsTranslate("CorvaneLinguist", "Smart search")]
            Rectangle {
                objectName: "contentSelectEntry_" + index
                width: 240
                height: 32
                color: entryArea.containsMouse ? "#34507a" : "transparent"
                Text {
                    textFormat: Text.PlainText
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    verticalAlignment: Text.AlignVCenter
                    text: modelData
                    color: "white"
                    font.pixelSize: 13
                }
                MouseArea {
                    id: entryArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        menu.currentIndexChanged(index)
                        menu.close()
                    }
                }
            }
        }
    }
}
