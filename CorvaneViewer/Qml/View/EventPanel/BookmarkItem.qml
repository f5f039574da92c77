import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.MediaController 1.0

// One bookmark of the bookmark panel: its thumbnail (asked of the device
// when the row first shows), name, camera, time and category.
Rectangle {
    id: item
    objectName: "bookmarkItem"

    property string bookmarkId: ""
    property string bookmarkName: ""
    property string cameraName: ""
    property string displayTime: ""
    property string description: ""
    property var image
    property int imageWidth: 0
    property int imageHeight: 0
    property bool current: false

    signal pressed()
    signal doubleClicked()
    // A right click at x, y of the row.
    signal menuRequested(real x, real y)

    // The picture keeps the camera's proportions at the panel's width.
    readonly property real thumbnailHeight: imageWidth > 0 && imageHeight > 0
                                            ? (width - 12) * imageHeight / imageWidth : (width - 12) * 9 / 16
    height: thumbnailHeight + texts.height + 18
    color: current ? "#36527a" : "#262a30"

    Rectangle {
        id: frame
        x: 6
        y: 6
        width: parent.width - 12
        height: item.thumbnailHeight
        color: "#101214"
        ThumbnailImage {
            objectName: "bookmarkThumbnail"
            anchors.fill: parent
            image: item.image
            stretch: true
            visible: item.imageWidth > 0
        }
    }
    Column {
        id: texts
        anchors { top: frame.bottom; topMargin: 4; left: parent.left; leftMargin: 8; right: parent.right; rightMargin: 8 }
        Text { objectName: "bookmarkName"; width: parent.width; text: item.bookmarkName; color: "white"; font.bold: true; elide: Text.ElideRight; textFormat: Text.PlainText }
        Text { objectName: "bookmarkCamera"; width: parent.width; text: item.cameraName; color: "#c8ccd2"; elide: Text.ElideRight; textFormat: Text.PlainText }
        Text { objectName: "bookmarkTime"; text: item.displayTime; color: "#8d939c"; textFormat: Text.PlainText }
        Text { objectName: "bookmarkDescription"; width: parent.width; text: item.description; color: "#8d939c"; elide: Text.ElideRight; visible: text.length > 0; textFormat: Text.PlainText }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: item.pressed()
        onDoubleClicked: if (mouse.button === Qt.LeftButton) item.doubleClicked()
        onClicked: if (mouse.button === Qt.RightButton) item.menuRequested(mouse.x, mouse.y)
    }
}
