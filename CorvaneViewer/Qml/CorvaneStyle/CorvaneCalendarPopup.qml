import QtQuick 2.15
import QtQuick.Controls 2.15

// The filters' calendar pop-up (modal, multi-selection): opened on a range,
// it shows the range's first month with the range marked; a completed
// selection is reported by rangeChosen(from, to), both at midnight, and
// closes it.
Popup {
    id: popup
    modal: true
    width: 321
    height: 317
    padding: 0
    parent: Overlay.overlay
    anchors.centerIn: parent

    property date minimumDate: new Date(new Date().getFullYear() - 2, 0, 1)
    property date maximumDate: new Date()
    property alias calendar: calendar
    // A CalendarTimelineModel that keeps the selection, when the page has one.
    property alias calendarTimelineModel: calendar.calendarTimelineModel

    signal rangeChosen(date from, date to)

    // Marks from..to (the calendar follows the dates, at midnight).
    function updateCalendar(from, to) {
        calendar.selectionStart = calendar.dayOf(from)
        calendar.selectionEnd = calendar.dayOf(to)
        calendar.store()
        calendar.updateVisibleYearMonth()
    }
    function openWith(from, to) {
        updateCalendar(from, to)
        open()
    }

    CorvaneCalendar {
        id: calendar
        anchors.fill: parent
        useMultiSelection: true
        minimumDate: popup.minimumDate
        maximumDate: popup.maximumDate
        onMultiSelectionCompleted: {
            popup.rangeChosen(calendar.selectionStart, calendar.selectionEnd)
            popup.close()
        }
    }
}
