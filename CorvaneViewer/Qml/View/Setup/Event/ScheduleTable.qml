import QtQuick 2.15
import QtQuick.Controls 2.15

// The week grid of an event schedule: Monday to Sunday (and the hidden
// "Holiday" row) by the hours 0 to 23. A click sets one box to the mode,
// a drag sets the boxes of its rectangle; "All", a day caption or an hour
// caption switch their boxes all on or all off.
Item {
    id: grid
    objectName: "scheduleTable"

    readonly property int days: 8
    readonly property int visibleDays: 7
    readonly property int hours: 24
    property int cellWidth: 26
    property int cellHeight: 24
    property int captionWidth: 70
    property bool mode: false // what a click or a drag sets: on (true) or off
    property var boxes: []
    property bool allOn: true
    property var dragStart: null
    property var dragEnd: null

    implicitWidth: captionWidth + hours * cellWidth
    implicitHeight: cellHeight * (visibleDays + 1)

    signal changed()

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    // On exactly where the text holds '1'; missing hours are off.
    function showSchedule(text) {
        var b = []
        for (var i = 0; i < days * hours; ++i)
            b.push(text !== undefined && text !== null && String(text).charAt(i) === "1")
        boxes = b
        allOn = b.indexOf(false) < 0
    }

    // Always 192 characters, in position order.
    function scheduleText() {
        var text = ""
        for (var i = 0; i < days * hours; ++i)
            text += boxes[i] ? "1" : "0"
        return text
    }

    function setBoxes(list, value) {
        var b = boxes.slice()
        for (var i = 0; i < list.length; ++i)
            b[list[i]] = value
        boxes = b
        changed()
    }

    function toggleAll() {
        var all = []
        for (var i = 0; i < days * hours; ++i)
            all.push(i)
        allOn = !allOn
        setBoxes(all, allOn)
    }

    function toggleDay(day) {
        var list = [], on = false
        for (var h = 0; h < hours; ++h) {
            list.push(day * hours + h)
            on = on || !boxes[day * hours + h]
        }
        setBoxes(list, on)
    }

    function toggleHour(hour) {
        var list = [], on = false
        for (var d = 0; d < days; ++d) {
            list.push(d * hours + hour)
            on = on || !boxes[d * hours + hour]
        }
        setBoxes(list, on)
    }

    function cellAt(x, y) {
        var h = Math.floor((x - captionWidth) / cellWidth)
        var d = Math.floor((y - cellHeight) / cellHeight)
        return { day: Math.max(0, Math.min(visibleDays - 1, d)), hour: Math.max(0, Math.min(hours - 1, h)) }
    }

    function applyDrag() {
        if (!dragStart || !dragEnd)
            return
        var list = []
        for (var d = Math.min(dragStart.day, dragEnd.day); d <= Math.max(dragStart.day, dragEnd.day); ++d)
            for (var h = Math.min(dragStart.hour, dragEnd.hour); h <= Math.max(dragStart.hour, dragEnd.hour); ++h)
                list.push(d * hours + h)
        setBoxes(list, mode)
    }

    // Empty until its page shows a schedule; the page may have done so
    // already (its own completion can come first), which stays.
    Component.onCompleted: if (boxes.length !== days * hours) showSchedule("")

    // Corner, hour captions.
    Rectangle {
        objectName: "scheduleAll"
        width: grid.captionWidth; height: grid.cellHeight
        color: "#30343b"; border.color: "#41464f"
        Label { textFormat: Text.PlainText; anchors.centerIn: parent; text: grid.tr("All"); color: "white" }
        MouseArea { anchors.fill: parent; onClicked: grid.toggleAll() }
    }
    Repeater {
        model: grid.hours
        Rectangle {
            objectName: "scheduleHour_" + index
            x: grid.captionWidth + index * grid.cellWidth
            width: grid.cellWidth; height: grid.cellHeight
            color: "#30343b"; border.color: "#41464f"
            Label { textFormat: Text.PlainText; anchors.centerIn: parent; text: index; color: "white"; font.pixelSize: 11 }
            MouseArea { anchors.fill: parent; onClicked: grid.toggleHour(index) }
        }
    }
    // Day captions: the locale's short names, Monday first.
    Repeater {
        model: grid.visibleDays
        Rectangle {
            objectName: "scheduleDay_" + index
            y: (index + 1) * grid.cellHeight
            width: grid.captionWidth; height: grid.cellHeight
            color: "#30343b"; border.color: "#41464f"
            Label { textFormat: Text.PlainText; anchors.centerIn: parent; color: "white"
                    text: Qt.locale().dayName((index + 1) % 7, Locale.ShortFormat) }
            MouseArea { anchors.fill: parent; onClicked: grid.toggleDay(index) }
        }
    }
    Repeater {
        model: grid.visibleDays * grid.hours
        Rectangle {
            objectName: "scheduleBox_" + index
            x: grid.captionWidth + (index % grid.hours) * grid.cellWidth
            y: (Math.floor(index / grid.hours) + 1) * grid.cellHeight
            width: grid.cellWidth; height: grid.cellHeight
            color: grid.boxes[index] ? "#3d8bfd" : "#2a2d33"
            border.color: "#41464f"
        }
    }
    MouseArea {
        objectName: "scheduleBoxes"
        x: grid.captionWidth; y: grid.cellHeight
        width: grid.hours * grid.cellWidth; height: grid.visibleDays * grid.cellHeight
        onPressed: { grid.dragStart = grid.cellAt(mouse.x + x, mouse.y + y); grid.dragEnd = grid.dragStart }
        onPositionChanged: grid.dragEnd = grid.cellAt(mouse.x + x, mouse.y + y)
        onReleased: { grid.applyDrag(); grid.dragStart = null; grid.dragEnd = null }
    }
}
