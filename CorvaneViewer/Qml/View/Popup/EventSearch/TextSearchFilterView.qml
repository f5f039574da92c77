import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import CorvaneStyle 1.0
import Corvane.Define 1.0
import Corvane.DeviceSelectionTreeSourceModel 1.0
import Corvane.ResourceTreeProxyModel 1.0

// The text search's filter pane: the recorders' channels, the date and time
// range, the keyword with its two match options, Search and reset.
Rectangle {
    id: pane
    objectName: "textSearchFilterView"
    color: "#202328"

    property date fromDay: new Date()
    property date toDay: new Date()
    property string fromTime: "00:00:00"
    property string toTime: "23:59:59"
    readonly property alias keyword: keywordBox.text
    readonly property alias wholeWord: wholeWordBox.checked
    readonly property alias caseSensitive: caseBox.checked

    signal searchClicked(bool allDevice, var channels, string keyword, var from, var to, bool isWholeWord,
                         bool isCaseSensitive)

    function two(n) { return n < 10 ? "0" + n : "" + n }
    function dayOf(date) { return new Date(date.getFullYear(), date.getMonth(), date.getDate()) }
    function earliest() { return new Date(new Date().getFullYear() - 2, 0, 1) }
    function latest() { var d = new Date(); d.setDate(d.getDate() + 1); return d }
    function clamp(date) {
        if (date < earliest()) return earliest()
        if (date > latest()) return dayOf(latest())
        return dayOf(date)
    }
    function at(day, time) {
        var parts = time.split(":")
        return new Date(day.getFullYear(), day.getMonth(), day.getDate(),
                        parseInt(parts[0]) || 0, parseInt(parts[1]) || 0, parseInt(parts[2]) || 0)
    }
    function reset() {
        deviceTree.reset()
        var now = new Date()
        fromTime = two(Math.max(0, now.getHours() - 1)) + ":" + two(now.getMinutes()) + ":" + two(now.getSeconds())
        toTime = "23:59:59"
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
    function setDateRange(from, to) {
        fromDay = dayOf(from); toDay = dayOf(to)
        fromTime = Qt.formatTime(from, "hh:mm:ss"); toTime = Qt.formatTime(to, "hh:mm:ss")
        syncEditors()
    }
    function setKeyword(text) { keywordBox.text = text }
    function initializeTree() { deviceModel.initializeTree() }
    function openCalendar() {
        calendarPopup.minimumDate = earliest()
        calendarPopup.maximumDate = latest()
        calendarPopup.openWith(fromDay, toDay)
    }
    function search() {
        var channels = []
        var selected = deviceTree.selectedDeviceValue || []
        for (var i = 0; i < selected.length; ++i) channels.push(selected[i].uuid)
        searchClicked(deviceTree.allDevice, channels, keywordBox.text, at(fromDay, fromTime), at(toDay, toTime),
                      wholeWordBox.checked, caseBox.checked)
    }
    function deviceSummary() {
        var selected = deviceTree.selectedDeviceValue || []
        if (deviceTree.allDevice) return qsTranslate("CorvaneLinguist", "All")
        if (selected.length === 0) return qsTranslate("CorvaneLinguist", "None")
        if (selected.length === 1) return selected[0].displayName
        return selected.length + " " + qsTranslate("CorvaneLinguist", "channels")
    }

    Component.onCompleted: { syncEditors(); reset() }

    DeviceSelectionTreeSourceModel { id: deviceModel; searchType: SearchType.TextSearch; Component.onCompleted: initializeTree() }
    ResourceTreeProxyModel { id: deviceProxy; sourceModel: deviceModel }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "Device"); color: "white"; font.bold: true }
        Button {
            objectName: "textSearchDeviceButton"
            Layout.fillWidth: true
            text: pane.deviceSummary()
            onClicked: { devicePopup.open(); deviceTree.expandAll() }
        }
        Row {
            spacing: 6
            Label {
                textFormat: Text.PlainText
                text: qsTranslate("CorvaneLinguist", "Date & Time"); color: "white"; font.bold: true
                MouseArea { anchors.fill: parent; onClicked: pane.openCalendar() }
            }
            CorvaneCalendarButton { objectName: "textSearchCalendarButton"; onClicked: pane.openCalendar() }
        }
        Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "From"); color: "#c8ccd2" }
        Row {
            spacing: 4
            TextField { id: fromDate; objectName: "textSearchFromDate"; width: 110; inputMask: "9999-99-99"; onEditingFinished: pane.edited(true) }
            TextField { id: fromClock; objectName: "textSearchFromTime"; width: 90; inputMask: "99:99:99"; onEditingFinished: pane.edited(true) }
        }
        Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "To"); color: "#c8ccd2" }
        Row {
            spacing: 4
            TextField { id: toDate; objectName: "textSearchToDate"; width: 110; inputMask: "9999-99-99"; onEditingFinished: pane.edited(false) }
            TextField { id: toClock; objectName: "textSearchToTime"; width: 90; inputMask: "99:99:99"; onEditingFinished: pane.edited(false) }
        }
        Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "Keyword"); color: "white"; font.bold: true }
        TextField {
            id: keywordBox
            objectName: "textSearchKeyword"
            Layout.preferredWidth: 170
            placeholderText: qsTranslate("CorvaneLinguist", "Please input keyword.")
            onAccepted: pane.search()
        }
        CheckBox {
            id: caseBox
            objectName: "textSearchCaseSensitive"
            text: qsTranslate("CorvaneLinguist", "Match with case sensitivity")
            Layout.fillWidth: true
            contentItem: Text { textFormat: Text.PlainText; leftPadding: caseBox.indicator.width + 6; text: caseBox.text; color: "white"; wrapMode: Text.WordWrap; verticalAlignment: Text.AlignVCenter }
        }
        CheckBox {
            id: wholeWordBox
            objectName: "textSearchWholeWord"
            text: qsTranslate("CorvaneLinguist", "Match whole words")
            contentItem: Text { textFormat: Text.PlainText; leftPadding: wholeWordBox.indicator.width + 6; text: wholeWordBox.text; color: "white"; verticalAlignment: Text.AlignVCenter }
        }
        Item { Layout.fillHeight: true }
        Row {
            spacing: 8
            Button { objectName: "textSearchButton"; width: 100; text: qsTranslate("CorvaneLinguist", "Search"); onClicked: pane.search() }
            Button { objectName: "textSearchReset"; width: 100; text: qsTranslate("CorvaneLinguist", "reset"); onClicked: pane.reset() }
        }
    }

    Popup {
        id: devicePopup
        objectName: "textSearchDevicePopup"
        modal: true
        width: 300
        height: 580
        parent: Overlay.overlay
        anchors.centerIn: parent
        background: Rectangle { color: "#2b2f36"; border.color: "#41464f" }
        CorvaneDeviceSelectionTree {
            id: deviceTree
            anchors.fill: parent
            model: deviceProxy
        }
    }

    CorvaneCalendarPopup {
        id: calendarPopup
        objectName: "textSearchCalendarPopup"
        onRangeChosen: {
            pane.fromDay = from
            pane.toDay = to
            pane.syncEditors()
        }
    }
}
