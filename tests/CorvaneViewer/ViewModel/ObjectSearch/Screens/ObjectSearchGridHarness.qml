import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/Qml/View/Popup/EventSearch"

// The grid list view over a GridListViewModel ("gridModel") as the result
// view shows it (bookmarks and playback on); its signals go to "callLog".
Window {
    width: 1180
    height: 560
    visible: true
    color: "#1b1d21"
    ObjectSearchGridView {
        objectName: "gridView"
        anchors.fill: parent
        gridListViewModel: gridModel
        supportBookmark: true
        supportPlayback: true
        onAddBookmark: callLog.record("addBookmark " + deviceId + " " + channelId + " " + eventLogId + " " + attributeType)
        onDeleteBookmark: callLog.record("deleteBookmark " + bookmarkId + " " + deviceId)
        onRowDoubleClicked: callLog.record("play " + deviceId + " " + channelId + " " + deviceTime)
    }
}
