import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import CorvaneStyle 1.0
import Corvane.Define 1.0
import Corvane.DeviceSelectionTreeSourceModel 1.0
import Corvane.EventFilterTreeSourceModel 1.0
import Corvane.ResourceTreeProxyModel 1.0

// The event search's filter pane: the channels able to search events, the
// date and time range and the event types.
Rectangle {
    id: pane
    objectName: "eventSearchFilterView"
    color: "#202328"

    property date fromDay: new Date()
    property date toDay: new Date()
    property string fromTime: "00:00:00"
    property string toTime: "23:59:59"

    signal searchClicked(var from, var to, bool allDevice, var devices, bool allEvent, var events)

    function dayOf(date) { return new Date(date.getFullYear(), date.getMonth(), date.getDate()) }
    function earliest() { return new Date(new Date().getFullYear() - 2, 0, 1) }
    function latest() { var d = dayOf(new Date()); d.setDate(d.getDate() + 1); return d }
    function clamp(date) {
        var day = dayOf(date)
        return day < earliest() ? earliest() : (day > latest() ? latest() : day)
    }
    function at(day, time) {
        var parts = time.split(":")
        return new Date(day.getFullYear(), day.getMonth(), day.getDate(),
                        parseInt(parts[0]) || 0, parseInt(parts[1]) || 0, parseInt(parts[2]) || 0)
    }
    function reset() {
        deviceTree.reset()
        eventTree.reset()
        fromDay = dayOf(new Date()); toDay = dayOf(new Date())
        fromTime = "00:00:00"; toTime = "23:59:59"
        syncEditors()
    }
    function syncEditors() {
        fromDate.text = Qt.formatDate(fromDay, "yyyy-MM-dd"); toDate.text = Qt.formatDate(toDay, "yyyy-MM-dd")
        fromClock.text = fromTime; toClock.text = toTime
    }
    function edited(isFrom) {
        var from = Date.fromLocaleString(Qt.locale("C"), fromDate.text, "yyyy-MM-dd")
        var to = Date.fromLocaleString(Qt.locale("C"), toDate.text, "yyyy-MM-dd")
        if (!isNaN(from.getTime())) fromDay = clamp(from)
        if (!isNaN(to.getTime())) toDay = clamp(to)
        if (fromDay > toDay) { if (isFrom) toDay = fromDay; else fromDay = toDay }
        fromTime = fromClock.text; toTime = toClock.text
        // On one day the time edited last wins.
        if (fromDay.getTime() === toDay.getTime() && fromTime > toTime) {
            if (isFrom) toTime = fromTime; else fromTime = toTime
        }
        syncEditors()
    }
    function setChannelFilter(channels) { if (deviceTree.selectChannels) deviceTree.selectChannels(channels) }
    function setDateFilter(from, to) {
        fromDay = dayOf(from); toDay = dayOf(to)
        fromTime = Qt.formatTime(from, "hh:mm:ss"); toTime = Qt.formatTime(to, "hh:mm:ss")
        syncEditors()
    }
    function initializeTree() { deviceModel.initializeTree() }
    function openCalendar() {
        calendarPopup.minimumDate = earliest()
        calendarPopup.maximumDate = latest()
        calendarPopup.openWith(fromDay, toDay)
    }
    function ids(values) {
        var list = []
        for (var i = 0; values && i < values.length; ++i) list.push(values[i].uuid)
        return list
    }
    function search() {
        searchClicked(at(fromDay, fromTime), at(toDay, toTime), deviceTree.allDevice, ids(deviceTree.selectedDeviceValue),
                      eventTree.allEvent, ids(eventTree.selectedEventValue))
    }
    function deviceSummary() {
        var selected = deviceTree.selectedDeviceValue || []
        if (deviceTree.allDevice) return qsTranslate("CorvaneLinguist", "All")
        if (selected.length === 0) return qsTranslate("CorvaneLinguist", "None")
        if (selected.length === 1) return selected[0].displayName
        return selected.length + " " + qsTranslate("CorvaneLinguist", "channels")
    }

    Component.onCompleted: { eventModel.updateAllEventSearchType(); reset() }

    DeviceSelectionTreeSourceModel { id: deviceModel; searchType: SearchType.EventSearch; Component.onCompleted: initializeTree() }
    ResourceTreeProxyModel { id: deviceProxy; sourceModel: deviceModel }
    EventFilterTreeSourceModel { id: eventModel }
    ResourceTreeProxyModel { id: eventProxy; sourceModel: eventModel }

    // The two trees share what height is left, so the Search and reset
    // buttons stay in view down to the window's minimum height.
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "Device"); color: "white"; font.bold: true }
        Text { objectName: "eventSearchDeviceSummary"; text: pane.deviceSummary(); color: "#c8ccd2"; textFormat: Text.PlainText }
        CorvaneDeviceSelectionTree {
            id: deviceTree
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: 160
            Layout.minimumHeight: 60
            model: deviceProxy
        }
        Row {
            spacing: 6
            Label {
                textFormat: Text.PlainText
                text: qsTranslate("CorvaneLinguist", "Date & Time"); color: "white"; font.bold: true
                MouseArea { anchors.fill: parent; onClicked: pane.openCalendar() }
            }
            CorvaneCalendarButton { objectName: "eventSearchCalendarButton"; onClicked: pane.openCalendar() }
        }
        Row {
            spacing: 4
            TextField { id: fromDate; objectName: "eventSearchFromDate"; width: 110; inputMask: "9999-99-99"; onEditingFinished: pane.edited(true) }
            TextField { id: fromClock; objectName: "eventSearchFromTime"; width: 90; inputMask: "99:99:99"; onEditingFinished: pane.edited(true) }
        }
        Row {
            spacing: 4
            TextField { id: toDate; objectName: "eventSearchToDate"; width: 110; inputMask: "9999-99-99"; onEditingFinished: pane.edited(false) }
            TextField { id: toClock; objectName: "eventSearchToTime"; width: 90; inputMask: "99:99:99"; onEditingFinished: pane.edited(false) }
        }
        Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "Event Type"); color: "white"; font.bold: true }
        CorvaneEventFilterTree {
            id: eventTree
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: 150
            Layout.minimumHeight: 60
            model: eventProxy
        }
        Row {
            objectName: "eventSearchButtons"
            spacing: 8
            Button { objectName: "eventSearchButton"; width: 100; text: qsTranslate("CorvaneLinguist", "Search"); onClicked: pane.search() }
            Button { objectName: "eventSearchReset"; width: 100; text: qsTranslate("CorvaneLinguist", "reset"); onClicked: pane.reset() }
        }
    }

    CorvaneCalendarPopup {
        id: calendarPopup
        objectName: "eventSearchCalendarPopup"
        onRangeChosen: {
            pane.fromDay = from
            pane.toDay = to
            pane.syncEditors()
        }
    }
}
