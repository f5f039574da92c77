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
    height: 290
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
    // A new start or end typed into the editors: the owner seeks to a new
    // start and moves its selected range's edge there.
    signal startEdited(var time)
    signal endEdited(var time)

    readonly property string dateFormat: "yyyy-MM-dd"
    readonly property string timeFormat: "hh:mm:ss"

    function open(editing) {
        editBookmark = editing === true
        message = ""
        nameField.text = bookmarkModel ? bookmarkModel.name : ""
        fillTimes()
        visible = true
        nameField.forceActiveFocus()
        if (!editBookmark && bookmarkModel)
            seekRequested(bookmarkModel.startTime)
    }

    function close() {
        visible = false
    }

    function accept() {
        applyStart()
        applyEnd()
        // A range typed end first is kept in order.
        var m = bookmarkModel
        if (m && m.endTime < m.startTime) {
            var end = m.startTime
            m.startTime = m.endTime
            m.endTime = end
        }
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

    function dateText(time) { return time > 0 ? new Date(time).toLocaleString(Qt.locale(), dateFormat) : "" }
    function clockText(time) { return time > 0 ? new Date(time).toLocaleString(Qt.locale(), timeFormat) : "" }
    function fillTimes() {
        var m = bookmarkModel
        fromDate.text = m ? dateText(m.startTime) : ""
        fromTime.text = m ? clockText(m.startTime) : ""
        toDate.text = m ? dateText(m.endTime) : ""
        toTime.text = m ? clockText(m.endTime) : ""
    }
    // The local date and time of a pair of editors in ms, NaN when they do
    // not read as one.
    function enteredTime(dateField, timeField) {
        var d = Date.fromLocaleString(Qt.locale(), dateField.text + " " + timeField.text, dateFormat + " " + timeFormat)
        return d && !isNaN(d.getTime()) ? d.getTime() : NaN
    }
    // Leaving the editors of the start (or the end): a text that is no
    // time goes back to the bookmark's.
    function applyStart() {
        var m = bookmarkModel
        if (editBookmark || !m)
            return
        var t = enteredTime(fromDate, fromTime)
        if (isNaN(t) || t === m.startTime) {
            fillTimes()
            return
        }
        m.startTime = t
        startEdited(t)
        fillTimes()
    }
    function applyEnd() {
        var m = bookmarkModel
        if (editBookmark || !m)
            return
        var t = enteredTime(toDate, toTime)
        if (isNaN(t) || t === m.endTime) {
            fillTimes()
            return
        }
        m.endTime = t
        endEdited(t)
        fillTimes()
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
        Row {
            spacing: 8
            Label {
                width: 40
                anchors.verticalCenter: parent.verticalCenter
                color: "#c0c0c0"
                text: qsTranslate("CorvaneLinguist", "From")
            }
            TextField {
                id: fromDate
                objectName: "bookmarkPopupFromDate"
                width: 120
                enabled: !root.editBookmark
                inputMask: "9999-99-99"
                onEditingFinished: root.applyStart()
            }
            TextField {
                id: fromTime
                objectName: "bookmarkPopupFromTime"
                width: 90
                enabled: !root.editBookmark
                inputMask: "99:99:99"
                onEditingFinished: root.applyStart()
            }
        }
        Row {
            spacing: 8
            Label {
                width: 40
                anchors.verticalCenter: parent.verticalCenter
                color: "#c0c0c0"
                text: qsTranslate("CorvaneLinguist", "To")
            }
            TextField {
                id: toDate
                objectName: "bookmarkPopupToDate"
                width: 120
                enabled: !root.editBookmark
                inputMask: "9999-99-99"
                onEditingFinished: root.applyEnd()
            }
            TextField {
                id: toTime
                objectName: "bookmarkPopupToTime"
                width: 90
                enabled: !root.editBookmark
                inputMask: "99:99:99"
                onEditingFinished: root.applyEnd()
            }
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
