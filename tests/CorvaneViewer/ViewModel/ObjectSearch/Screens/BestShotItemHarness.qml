import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "qrc:/Qml/View/Popup/EventSearch"

// The tiles of a BestShotListModel ("bestShotModel") as the tile page lays
// them out, with stand-ins for the tile view and the shared filter pop-up
// that write what they are asked into "callLog".
Window {
    id: window
    width: 1000
    height: 640
    visible: true
    color: "#1e2126"
    property QtObject tileViewObject: tileView
    property QtObject tooltipObject: tooltip

    QtObject {
        id: tileView
        objectName: "tileView"
        property int selectedIndex: -1
        property int viewWidth: 1000
    }
    Popup {
        id: tooltip
        objectName: "filterTooltip"
        property bool closeY: false
        signal resetIcon()
        width: 180
        height: 110
        onResetIcon: callLog.record("resetIcon")
        function setFilterVisible(meta) { callLog.record("setFilterVisible " + (meta !== null)) }
        background: Rectangle { color: "#3a3f47"; border.color: "white" }
        contentItem: Text { text: "Filter"; color: "white"; textFormat: Text.PlainText }
    }
    Item {
        anchors.fill: parent
        Repeater {
            model: bestShotModel
            BestShotItem {
                itemModel: model
                viewModel: tileView
                filterTooltip: tooltip
                parentHeight: window.height
                onAddBookmark: callLog.record("addBookmark " + deviceId + " " + eventLogId + " " + attributeType)
                onDeleteBookmark: callLog.record("deleteBookmark " + bookmarkId + " " + deviceId)
                onBestshotDoubleClicked: callLog.record("doubleClicked " + deviceId + " " + channelId + " " + deviceTime)
                onAnchoredChanged: callLog.record("anchored " + isAnchored)
            }
        }
    }
}
