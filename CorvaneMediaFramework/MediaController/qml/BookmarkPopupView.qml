import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.MediaController 1.0

// The bookmark editor: names a new bookmark or renames an existing one on
// the device. Channel and bookmark names come from devices and are shown as
// plain text.
Rectangle {
    id: root
    objectName: "bookmarkPopupView"
    width: 420
    height: 230
    visible: false
    color: "#262626"
    border.color: "#4a4a4a"

    // The media controller's BookmarkModel.
    property var bookmarkModel: null
    // An existing bookmark, or one made from a search result: its times are
    // not edited.
    property bool editBookmark: false
    property string message: ""

    // Opening a new bookmark seeks the focused tile to its start.
    signal seekRequested(var time)

    function open(editing) {
        editBookmark = editing === true
        message = ""
        nameField.text = bookmarkModel ? bookmarkModel.name : ""
        visible = true
        nameField.forceActiveFocus()
        if (!editBookmark && bookmarkModel)
            seekRequested(bookmarkModel.startTime)
    }

    function close() {
        visible = false
    }

    function accept() {
        if (nameField.text.trim().length === 0) {
            message = qsTranslate("CorvaneLinguist", "nameCannotBlank")
            return
        }
        if (bookmarkModel.id === "")
            bookmarkModel.addBookmark()
        else
            bookmarkModel.updateBookmark()
        close()
    }

    function timeText(time) {
        return time > 0 ? new Date(time).toLocaleString(Qt.locale(), "yyyy-MM-dd hh:mm:ss") : ""
    }

    Column {
        x: 20
        y: 16
        width: root.width - 40
        spacing: 10

        Text {
            objectName: "bookmarkPopupTitle"
            textFormat: Text.PlainText
            color: "#ffffff"
            font.pixelSize: 14
            font.bold: true
            elide: Text.ElideRight
            width: parent.width
            text: qsTranslate("CorvaneLinguist", "bookmark") + " - " + (root.bookmarkModel ? root.bookmarkModel.cameraName : "")
        }
        TextField {
            id: nameField
            objectName: "bookmarkPopupName"
            width: parent.width
            maximumLength: 64
            onTextChanged: {
                root.message = ""
                if (root.bookmarkModel)
                    root.bookmarkModel.name = text
            }
            onAccepted: root.accept()
        }
        Text {
            objectName: "bookmarkPopupRange"
            textFormat: Text.PlainText
            color: "#c0c0c0"
            font.pixelSize: 12
            text: root.bookmarkModel ? root.timeText(root.bookmarkModel.startTime) + "  ~  " + root.timeText(root.bookmarkModel.endTime) : ""
        }
        Text {
            objectName: "bookmarkPopupCategory"
            textFormat: Text.PlainText
            color: "#c0c0c0"
            font.pixelSize: 12
            text: root.bookmarkModel ? root.bookmarkModel.categoryDisplayName : ""
        }
        Text {
            objectName: "bookmarkPopupMessage"
            textFormat: Text.PlainText
            color: "#ff6060"
            font.pixelSize: 12
            text: root.message
        }
    }

    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 8
        Button {
            objectName: "bookmarkPopupOk"
            text: qsTranslate("CorvaneLinguist", "OK")
            onClicked: root.accept()
        }
        Button {
            objectName: "bookmarkPopupCancel"
            text: qsTranslate("CorvaneLinguist", "Cancel")
            onClicked: root.close()
        }
    }
}
