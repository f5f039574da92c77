import QtQuick 2.15
import QtQuick.Controls 2.15

// A month calendar for the search and log filters. With multi-selection the
// first click on a day starts a range and the second ends it (either way
// round); the range is written to `calendarTimelineModel` (its
// selectionStartDate and selectionEndDate) and `multiSelectionCompleted()`
// follows. Without it a click selects that day alone, completed at once.
// Days outside minimumDate..maximumDate cannot be chosen.
Rectangle {
    id: root
    objectName: "corvaneCalendar"
    width: 321
    height: 317
    color: "#262626"
    border.color: "#4a4a4a"

    property bool useMultiSelection: true
    property date minimumDate: new Date(2000, 0, 1)
    property date maximumDate: new Date()
    property var calendarTimelineModel: null
    property int visibleYear: new Date().getFullYear()
    property int visibleMonth: new Date().getMonth()
    property date selectionStart: dayOf(new Date())
    property date selectionEnd: dayOf(new Date())
    // True between the first and the second click of a range.
    property bool choosingEnd: false

    signal multiSelectionCompleted()

    function dayOf(d) { return new Date(d.getFullYear(), d.getMonth(), d.getDate()) }
    function dayKey(d) {
        var m = d.getMonth() + 1, n = d.getDate()
        return d.getFullYear() + (m < 10 ? "0" : "") + m + (n < 10 ? "0" : "") + n
    }
    function inLimits(day) { return day >= dayOf(minimumDate) && day <= dayOf(maximumDate) }
    function store() {
        if (!calendarTimelineModel)
            return
        calendarTimelineModel.setSelectionStartDate(selectionStart)
        calendarTimelineModel.setSelectionEndDate(selectionEnd)
    }
    // Start and end at the current moment's day, reported as completed.
    function resetMultiSelection() {
        choosingEnd = false
        selectionStart = dayOf(new Date())
        selectionEnd = selectionStart
        store()
        updateVisibleYearMonth()
        multiSelectionCompleted()
    }
    // Shows the month of the selection start (the model's when it has one).
    function updateVisibleYearMonth() {
        if (calendarTimelineModel && !isNaN(calendarTimelineModel.selectionStartDate.getTime())) {
            selectionStart = dayOf(calendarTimelineModel.selectionStartDate)
            selectionEnd = dayOf(calendarTimelineModel.selectionEndDate)
        }
        choosingEnd = false
        visibleYear = selectionStart.getFullYear()
        visibleMonth = selectionStart.getMonth()
    }
    function turnMonth(delta) {
        var d = new Date(visibleYear, visibleMonth + delta, 1)
        visibleYear = d.getFullYear()
        visibleMonth = d.getMonth()
    }
    function choose(day) {
        day = dayOf(day)
        if (!inLimits(day))
            return
        if (!useMultiSelection || !choosingEnd) {
            selectionStart = day
            selectionEnd = day
            choosingEnd = useMultiSelection
            if (!useMultiSelection) {
                store()
                multiSelectionCompleted()
            }
            return
        }
        if (day < selectionStart) {
            selectionEnd = selectionStart
            selectionStart = day
        } else {
            selectionEnd = day
        }
        choosingEnd = false
        store()
        multiSelectionCompleted()
    }

    Row {
        id: header
        x: 10
        y: 8
        spacing: 4
        ToolButton {
            objectName: "corvaneCalendarPrevMonth"
            width: 32
            height: 28
            text: "\u25C0"
            onClicked: root.turnMonth(-1)
        }
        Text {
            textFormat: Text.PlainText
            objectName: "corvaneCalendarMonthTitle"
            width: 233
            height: 28
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: "#ffffff"
            font.pixelSize: 13
            text: Qt.locale().standaloneMonthName(root.visibleMonth) + " " + root.visibleYear
        }
        ToolButton {
            objectName: "corvaneCalendarNextMonth"
            width: 32
            height: 28
            text: "\u25B6"
            onClicked: root.turnMonth(1)
        }
    }

    Grid {
        id: days
        x: 10
        y: header.y + header.height + 6
        columns: 7
        spacing: 3
        readonly property int cell: 40
        Repeater {
            model: 7
            Text {
                textFormat: Text.PlainText
                width: days.cell
                height: 20
                horizontalAlignment: Text.AlignHCenter
                color: "#9a9a9a"
                font.pixelSize: 11
                text: Qt.locale().dayName((index + Qt.locale().firstDayOfWeek) % 7, Locale.ShortFormat)
            }
        }
        Repeater {
            model: 42
            delegate: Rectangle {
                readonly property date first: new Date(root.visibleYear, root.visibleMonth, 1)
                readonly property int lead: (first.getDay() - Qt.locale().firstDayOfWeek + 7) % 7
                readonly property date day: new Date(root.visibleYear, root.visibleMonth, index - lead + 1)
                readonly property bool inMonth: day.getMonth() === root.visibleMonth
                readonly property bool inRange: root.inLimits(day)
                readonly property bool edge: day.getTime() === root.selectionStart.getTime()
                                             || day.getTime() === root.selectionEnd.getTime()
                readonly property bool between: day > root.selectionStart && day < root.selectionEnd
                objectName: "corvaneCalendarDay_" + root.dayKey(day)
                width: days.cell
                height: 32
                radius: 3
                color: edge ? "#00D1FF" : between ? "#1f5f73"
                                                  : (dayArea.containsMouse && inRange ? "#3a3a3a" : "transparent")
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    color: parent.edge ? "#000000" : !parent.inMonth || !parent.inRange ? "#555555" : "#ffffff"
                    font.pixelSize: 12
                    text: parent.day.getDate()
                }
                MouseArea {
                    id: dayArea
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: parent.inRange
                    onClicked: root.choose(parent.day)
                }
            }
        }
    }
}
