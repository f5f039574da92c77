import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneStyle 1.0

// The title and day-range bar of the event, audit and system log pages; the
// calendar button opens a range calendar whose completion sets both days.
// fromDate() is the from day at 00:00:00, toDate() the to day at 23:59:59,
// local time. Days run from 1 January two years back to today; an edited
// day beyond a limit takes the limit, and when from comes after to the
// other editor takes the edited day.
Rectangle {
    id: bar
    objectName: "logTitleAndSearchView"
    // Two lines: the title shares the top line with the window's own
    // Home and close buttons, so the day range and Search sit below it,
    // where nothing covers them at any window width.
    height: 104
    color: "#1f2126"

    property string title: qsTranslate("CorvaneLinguist", "Event log")
    property date fromDay: new Date()
    property date toDay: new Date()

    signal searchButonClicked()

    function changeTitle(text) { title = text }

    function dayOf(date) { return new Date(date.getFullYear(), date.getMonth(), date.getDate()) }
    function earliest() { return new Date(new Date().getFullYear() - 2, 0, 1) }
    function clamp(date) {
        var day = dayOf(date)
        if (day < earliest()) return earliest()
        if (day > dayOf(new Date())) return dayOf(new Date())
        return day
    }
    function fromDate() { return new Date(fromDay.getFullYear(), fromDay.getMonth(), fromDay.getDate(), 0, 0, 0, 0) }
    function toDate() { return new Date(toDay.getFullYear(), toDay.getMonth(), toDay.getDate(), 23, 59, 59, 999) }
    function reset() {
        fromDay = dayOf(new Date())
        toDay = dayOf(new Date())
        fromEditor.text = Qt.formatDate(fromDay, "yyyy-MM-dd")
        toEditor.text = Qt.formatDate(toDay, "yyyy-MM-dd")
    }
    function openCalendar() {
        calendarPopup.minimumDate = earliest()
        calendarPopup.maximumDate = new Date()
        calendarPopup.openWith(fromDay, toDay)
    }
    function edited(editor, isFrom) {
        var parsed = Date.fromLocaleString(Qt.locale("C"), editor.text, "yyyy-MM-dd")
        var day = isNaN(parsed.getTime()) ? (isFrom ? fromDay : toDay) : clamp(parsed)
        if (isFrom) {
            fromDay = day
            if (fromDay > toDay) toDay = day
        } else {
            toDay = day
            if (fromDay > toDay) fromDay = day
        }
        fromEditor.text = Qt.formatDate(fromDay, "yyyy-MM-dd")
        toEditor.text = Qt.formatDate(toDay, "yyyy-MM-dd")
    }

    Component.onCompleted: reset()

    Text {
        textFormat: Text.PlainText
        objectName: "logTitle"
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 14
        text: bar.title
        color: "white"
        font.pixelSize: 20
        font.bold: true
    }

    Row {
        objectName: "logDateRange"
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        spacing: 8
        CorvaneCalendarButton {
            objectName: "logCalendarButton"
            anchors.verticalCenter: parent.verticalCenter
            onClicked: bar.openCalendar()
        }
        Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "From"); color: "#c8ccd2"; anchors.verticalCenter: parent.verticalCenter }
        TextField {
            id: fromEditor
            objectName: "logFromDate"
            width: 110
            color: "white"
            inputMask: "9999-99-99"
            background: Rectangle { color: "#2b2f36"; border.color: "#4a505a" }
            onEditingFinished: bar.edited(fromEditor, true)
        }
        Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "To"); color: "#c8ccd2"; anchors.verticalCenter: parent.verticalCenter }
        TextField {
            id: toEditor
            objectName: "logToDate"
            width: 110
            color: "white"
            inputMask: "9999-99-99"
            background: Rectangle { color: "#2b2f36"; border.color: "#4a505a" }
            onEditingFinished: bar.edited(toEditor, false)
        }
        Button {
            objectName: "logSearchButton"
            text: qsTranslate("CorvaneLinguist", "Search")
            onClicked: bar.searchButonClicked()
        }
    }

    CorvaneCalendarPopup {
        id: calendarPopup
        objectName: "logCalendarPopup"
        onRangeChosen: {
            bar.fromDay = from
            bar.toDay = to
            fromEditor.text = Qt.formatDate(from, "yyyy-MM-dd")
            toEditor.text = Qt.formatDate(to, "yyyy-MM-dd")
        }
    }
}
