import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.MediaController 1.0

// The media controller's calendar: one month, the days with recordings
// marked, limited to the recorded days (single channel) or the calendar
// limits of the wall (multi-channel). Choosing a day shows that day on the
// timeline and seeks the focused tile to its start (its end while playing
// backward).
Rectangle {
    id: root
    objectName: "calendarControlView"
    width: 266
    height: 262
    visible: false
    color: "#262626"
    border.color: "#4a4a4a"

    property var mediaController: null
    readonly property var mediaControlModel: mediaController ? mediaController.mediaControlModel : null
    readonly property alias calendarModel: calendarModel
    property int visibleYear: new Date().getFullYear()
    property int visibleMonth: new Date().getMonth()
    property date minimumDate: new Date(2000, 0, 1)
    property date maximumDate: new Date()
    property date selectedDate: new Date()
    // Bumped when the record map changes, so the day cells look again.
    property int recordRevision: 0

    CalendarTimelineModel {
        id: calendarModel
        onRefreshFlagChanged: ++root.recordRevision
        onTimelineUpdated: {
            var m = root.mediaControlModel
            if (!m || m.isMultiTimelineMode)
                return
            var lo = root.dayOf(m.recordingStartTime > 0 ? new Date(m.recordingStartTime) : new Date())
            var hi = root.dayOf(new Date())
            var changed = lo.getTime() !== root.dayOf(root.minimumDate).getTime()
                    || hi.getTime() !== root.dayOf(root.maximumDate).getTime()
            root.minimumDate = lo
            root.maximumDate = hi
            if (changed && root.mediaController)
                root.mediaController.refreshCalendar(true)
        }
    }

    Component.onCompleted: {
        var m = mediaControlModel
        if (!m)
            return
        calendarModel.connectMediaControlModelSignals(m)
        var start = m.visibleStartTime, end = m.visibleEndTime
        m.visibleStartTime = start
        m.visibleEndTime = end
        markDay(new Date())
    }

    Connections {
        target: root.mediaControlModel
        function onCalendarMinimumDateChanged() { if (root.mediaControlModel.isMultiTimelineMode) root.minimumDate = root.mediaControlModel.calendarMinimumDate }
        function onCalendarMaximumDateChanged() { if (root.mediaControlModel.isMultiTimelineMode) root.maximumDate = root.mediaControlModel.calendarMaximumDate }
    }
    Connections {
        target: root.mediaController ? root.mediaController.multiGraphAreaModel : null
        function onDeviceRecordingPeriodChanged(startTime, endTime) {
            var lo = root.dayOf(new Date(startTime)), hi = root.dayOf(new Date(endTime))
            var widened = false
            if (lo < root.dayOf(root.minimumDate)) { root.minimumDate = lo; widened = true }
            if (hi > root.dayOf(root.maximumDate)) { root.maximumDate = hi; widened = true }
            if (widened)
                root.mediaController.refreshCalendar(true)
        }
    }
    Connections {
        target: root.mediaController
        function onSupportDateDisplayChanged() { if (!root.mediaController.supportDateDisplay) root.close() }
    }

    function dayOf(d) { return new Date(d.getFullYear(), d.getMonth(), d.getDate()) }
    function open() {
        if (mediaController)
            mediaController.refreshCalendar(true)
        visible = true
    }
    function close() { visible = false }
    function turnMonth(delta) {
        var d = new Date(visibleYear, visibleMonth + delta, 1)
        visibleYear = d.getFullYear()
        visibleMonth = d.getMonth()
        if (mediaController)
            mediaController.refreshCalendar(true)
    }
    // Chooses a day: the timeline shows it; with seek, the focused tile
    // plays from its start (or its end while playing backward).
    function markDay(day) {
        day = dayOf(day)
        selectedDate = day
        visibleYear = day.getFullYear()
        visibleMonth = day.getMonth()
        calendarModel.selectionStartDate = day
        calendarModel.selectionEndDate = day
        return day
    }
    function selectDay(day, seek) {
        var m = mediaControlModel
        if (!m)
            return
        day = markDay(day)
        m.calendarSelectedDate = day
        var start = calendarModel.getDayStartTimeMsec(day)
        var end = calendarModel.getDayEndTimeMsec(day)
        m.setVisibleTimeRange(start - m.visibleStartTime, (end - start) - m.visibleTimeRange)
        var c = mediaController
        if (seek && c && c.focusedIsVideo)
            c.requestSeektoRecordExist(c.focusedPlayer.speed < 0 ? end : start)
    }

    Row {
        id: header
        x: 8
        y: 6
        spacing: 4
        ToolButton {
            objectName: "calendarPrevMonth"
            width: 28
            height: 26
            text: "\u25C0"
            onClicked: root.turnMonth(-1)
        }
        Text {
            textFormat: Text.PlainText
            objectName: "calendarMonthTitle"
            width: 150
            height: 26
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: "#ffffff"
            font.pixelSize: 13
            text: Qt.locale().standaloneMonthName(root.visibleMonth) + " " + root.visibleYear
        }
        ToolButton {
            objectName: "calendarNextMonth"
            width: 28
            height: 26
            text: "\u25B6"
            onClicked: root.turnMonth(1)
        }
    }
    ToolButton {
        objectName: "calendarClose"
        anchors { right: parent.right; top: parent.top }
        width: 28
        height: 26
        text: "\u2715"
        onClicked: root.close()
    }

    Grid {
        id: days
        x: 8
        y: header.y + 30
        columns: 7
        spacing: 2
        readonly property int cell: 34
        Repeater {
            model: 7
            Text {
                textFormat: Text.PlainText
                width: days.cell
                height: 18
                horizontalAlignment: Text.AlignHCenter
                color: "#9a9a9a"
                font.pixelSize: 10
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
                readonly property bool inRange: day >= root.dayOf(root.minimumDate) && day <= root.dayOf(root.maximumDate)
                readonly property bool hasRecord: root.recordRevision, calendarModel.hasRecordForDate(day)
                readonly property bool selected: day.getTime() === root.dayOf(root.selectedDate).getTime()
                objectName: inMonth ? "calendarDay_" + day.getDate() : "calendarOtherDay_" + index
                width: days.cell
                height: 26
                radius: 3
                color: selected ? "#00D1FF" : (dayArea.containsMouse && inRange ? "#3a3a3a" : "transparent")
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    color: parent.selected ? "#000000" : !parent.inMonth || !parent.inRange ? "#555555" : "#ffffff"
                    font.pixelSize: 12
                    font.bold: parent.hasRecord
                    text: parent.day.getDate()
                }
                Rectangle {
                    objectName: "recordMark"
                    visible: parent.hasRecord && parent.inMonth
                    anchors { bottom: parent.bottom; bottomMargin: 2; horizontalCenter: parent.horizontalCenter }
                    width: 14
                    height: 2
                    color: parent.selected ? "#000000" : "#8dc63f"
                }
                MouseArea {
                    id: dayArea
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    enabled: parent.inRange
                    onClicked: {
                        if (mouse.button === Qt.RightButton) {
                            if (root.mediaController && root.mediaController.focusedItemIsCamera)
                                calendarMenu.popup()
                            return
                        }
                        root.selectDay(parent.day, true)
                    }
                }
            }
        }
    }

    Menu {
        id: calendarMenu
        objectName: "calendarMenu"
        MenuItem {
            text: qsTranslate("CorvaneLinguist", "eventSearch")
            enabled: root.mediaController ? root.mediaController.enableSearch : false
            onTriggered: root.mediaController.showEventSearchView()
        }
        MenuItem {
            objectName: "calendarEventLogItem"
            text: qsTranslate("CorvaneLinguist", "eventLog")
            // The event log is a page of the set-up window.
            enabled: root.mediaController ? root.mediaController.isAdmin : false
            onTriggered: root.mediaController.showEventLogView()
        }
    }
}
