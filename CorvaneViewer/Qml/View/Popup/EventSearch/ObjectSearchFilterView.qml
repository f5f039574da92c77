import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import CorvaneStyle 1.0
import Corvane.Define 1.0
import Corvane.DeviceSelectionTreeSourceModel 1.0
import Corvane.MediaController 1.0
import Corvane.ResourceTreeProxyModel 1.0
import "ObjectSearchOptions.js" as Options

// The AI search's filter pane: the channels able to search objects, the
// date and time range and one object type, Search and reset; below them,
// once a search has finished, an option button for every attribute value
// the results hold (or the plate text box for licence plates). Every tick,
// clear and Enter in the plate box narrows the shown results at once,
// through the pane's view model; nothing here decides what matches.
Rectangle {
    id: pane
    objectName: "objectSearchFilterView"
    color: "#202328"

    enum AiClassType { Person, Vehicle, Face, Ocr }

    property var filterModel: (typeof objectSearchViewModel !== "undefined" && objectSearchViewModel)
                              ? objectSearchViewModel.objectSearchFilterViewModel : null
    // The object type searched for (AiClassType) and the type button shown
    // checked; -1 while none is.
    property int classType: ObjectSearchFilterView.Person
    property int checkedTypeButton: ObjectSearchFilterView.Person
    // The option group the last search marked to be shown; -1 for none.
    property int shownGroup: -1
    property date fromDay: new Date()
    property date toDay: new Date()
    property string fromTime: "00:00:00"
    property string toTime: "23:59:59"
    property date minimumDate: new Date()
    property date maximumDate: new Date()
    property alias deviceTree: deviceTree
    property alias optionArea: optionFlick

    readonly property int leftMargin: 24
    readonly property int optionGroupWidth: 195
    readonly property int optionTitleHeight: 15
    readonly property int optionContentHeight: 450
    // The object-type row, left to right.
    readonly property var typeButtons: [
        { code: ObjectSearchFilterView.Person, name: "Person", text: "Person", icon: "qrc:/CorvaneStyle/Icon/Event/obj_person.svg" },
        { code: ObjectSearchFilterView.Face, name: "Face", text: "Face", icon: "qrc:/CorvaneStyle/Icon/Event/obj_face.svg" },
        { code: ObjectSearchFilterView.Vehicle, name: "Vehicle", text: "Vehicle", icon: "qrc:/CorvaneStyle/Icon/Event/obj_car.svg" },
        { code: ObjectSearchFilterView.Ocr, name: "Ocr", text: "LPR", icon: "qrc:/CorvaneStyle/Icon/Event/obj_licenseplate.svg" }
    ]

    signal resetListPosition()

    function tr(key) { return qsTranslate("CorvaneLinguist", key) }
    function two(n) { return n < 10 ? "0" + n : "" + n }
    function dayOf(date) { return new Date(date.getFullYear(), date.getMonth(), date.getDate()) }
    function at(day, time) {
        var parts = time.split(":")
        return new Date(day.getFullYear(), day.getMonth(), day.getDate(),
                        parseInt(parts[0]) || 0, parseInt(parts[1]) || 0, parseInt(parts[2]) || 0)
    }
    function updateCalendarLimitDate() {
        var now = new Date()
        minimumDate = new Date(now.getFullYear() - 2, 0, 1)
        maximumDate = new Date(now.getTime() + 24 * 3600 * 1000)
    }
    // A date clamped into the limits keeps no time of day.
    function clamp(date) {
        updateCalendarLimitDate()
        if (date < minimumDate) return dayOf(minimumDate)
        if (date > maximumDate) return dayOf(maximumDate)
        return dayOf(date)
    }
    function syncEditors() {
        fromDate.text = Qt.formatDate(fromDay, "yyyy-MM-dd"); toDate.text = Qt.formatDate(toDay, "yyyy-MM-dd")
        fromClock.text = fromTime; toClock.text = toTime
    }
    // The editor of one side lost its focus: clamp, drag the other date
    // along, and on one day keep the from time at or before the to time,
    // moving the other side's time.
    function edited(isFrom) {
        var from = Date.fromLocaleString(Qt.locale("C"), fromDate.text, "yyyy-MM-dd")
        var to = Date.fromLocaleString(Qt.locale("C"), toDate.text, "yyyy-MM-dd")
        if (!isNaN(from.getTime())) fromDay = clamp(from)
        if (!isNaN(to.getTime())) toDay = clamp(to)
        if (fromDay > toDay) { if (isFrom) toDay = fromDay; else fromDay = toDay }
        if (/^\d\d:\d\d:\d\d$/.test(fromClock.text)) fromTime = fromClock.text
        if (/^\d\d:\d\d:\d\d$/.test(toClock.text)) toTime = toClock.text
        if (fromDay.getTime() === toDay.getTime() && fromTime > toTime) {
            if (isFrom) toTime = fromTime; else fromTime = toTime
        }
        syncEditors()
        updateCalendar()
    }
    // The calendar's selection follows the two dates, both at midnight,
    // and shows their month.
    function updateCalendar() {
        fromDay = dayOf(fromDay)
        toDay = dayOf(toDay)
        calendarPopup.updateCalendar(fromDay, toDay)
    }
    function openCalendar() {
        updateCalendarLimitDate()
        updateCalendar()
        calendarPopup.open()
    }
    function initializeTree() { deviceModel.initializeTree() }
    function selectedChannels() {
        var list = []
        var selected = deviceTree.selectedDeviceValue || []
        for (var i = 0; i < selected.length; ++i)
            if (selected[i]) list.push(selected[i].uuid)
        return list
    }
    function searchByFilter() {
        if (filterModel)
            filterModel.search(at(fromDay, fromTime), at(toDay, toTime), selectedChannels(), classType, deviceTree.allDevice)
    }
    function searchClicked() {
        searchByFilter()
        if (filterModel)
            filterModel.isObjectOptionFlickableVisible = false
        shownGroup = classType
        optionFlick.contentY = 0
        resetListPosition()
    }
    function clearAllObjectButton() { checkedTypeButton = -1 }
    function chooseType(code) {
        classType = code
        clearAllObjectButton()
        checkedTypeButton = code
    }
    function uncheck(stems) {
        if (!filterModel) return
        for (var i = 0; i < stems.length; ++i)
            filterModel[Options.checkedProperty(stems[i])] = false
    }
    function stemsOf(type) {
        var options = Options.optionsOf(type)
        var stems = []
        for (var i = 0; i < options.length; ++i) stems.push(options[i].stem)
        return stems
    }
    function clearOptionsOf(type, announce) {
        if (!filterModel) return
        if (type === ObjectSearchFilterView.Ocr) {
            filterModel.ocrLicensePlateText = ""
            plateBox.text = ""
        } else {
            var stems = stemsOf(type)
            // The hat has flags too, though nothing shows them.
            if (type === ObjectSearchFilterView.Face) stems = stems.concat(["FaceHatWear", "FaceHatNoWear"])
            uncheck(stems)
        }
        if (announce) filterModel.setMetaAttribute()
    }
    function clearPersonObjectOption() { clearOptionsOf(ObjectSearchFilterView.Person, true) }
    function clearFaceObjectOption() { clearOptionsOf(ObjectSearchFilterView.Face, true) }
    function clearVehicleObjectOption() { clearOptionsOf(ObjectSearchFilterView.Vehicle, true) }
    function clearOcrObjectOption() { clearOptionsOf(ObjectSearchFilterView.Ocr, true) }
    function reset() {
        deviceTree.reset()
        fromDay = dayOf(new Date()); toDay = dayOf(new Date())
        // One hour back; in the first hour of the day, midnight.
        var now = new Date()
        fromTime = now.getHours() >= 1 ? two(now.getHours() - 1) + ":" + two(now.getMinutes()) + ":" + two(now.getSeconds())
                                       : "00:00:00"
        toTime = "23:59:59"
        syncEditors()
        updateCalendar()
        chooseType(ObjectSearchFilterView.Person)
        shownGroup = -1
        for (var type = 0; type < 4; ++type)
            clearOptionsOf(type, false)
        if (filterModel)
            filterModel.setMetaAttribute()
    }
    function deviceSummary() {
        var selected = deviceTree.selectedDeviceValue || []
        if (deviceTree.allDevice) return tr("All")
        if (selected.length === 0) return tr("None")
        if (selected.length === 1) return selected[0].displayName
        return selected.length + " " + tr("channels")
    }

    Component.onCompleted: { updateCalendarLimitDate(); reset() }

    DeviceSelectionTreeSourceModel {
        id: deviceModel
        searchType: SearchType.ObjectSearch
        onTreeInitialized: deviceProxy.doSort(Qt.AscendingOrder)
        Component.onCompleted: initializeTree()
    }
    ResourceTreeProxyModel { id: deviceProxy; sourceModel: deviceModel }
    // The model's own changes (a pop-up's Apply, a clear) reach the plate box.
    Connections {
        target: pane.filterModel
        ignoreUnknownSignals: true
        function onOcrLicensePlateTextChanged(text) { plateBox.text = text }
    }

    ColumnLayout {
        anchors { fill: parent; leftMargin: pane.leftMargin; rightMargin: 12; topMargin: 12; bottomMargin: 12 }
        spacing: 8

        Label { textFormat: Text.PlainText; text: pane.tr("Device"); color: "white"; font.bold: true }
        Rectangle {
            objectName: "objectSearchDeviceButton"
            Layout.fillWidth: true
            height: 28
            color: deviceArea.containsMouse ? "#3a3f47" : "#2b2f36"
            border.color: "#41464f"
            Text {
                objectName: "objectSearchDeviceSummary"
                anchors { fill: parent; leftMargin: 8; rightMargin: 8 }
                verticalAlignment: Text.AlignVCenter
                text: pane.deviceSummary()
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "#c8ccd2"
            }
            MouseArea { id: deviceArea; anchors.fill: parent; hoverEnabled: true; onClicked: { devicePopup.open(); deviceTree.expandAll() } }
        }

        RowLayout {
            spacing: 6
            Label {
                textFormat: Text.PlainText
                text: pane.tr("Date & Time"); color: "white"; font.bold: true
                MouseArea { anchors.fill: parent; onClicked: pane.openCalendar() }
            }
            CorvaneCalendarButton {
                objectName: "objectSearchCalendarButton"
                onClicked: pane.openCalendar()
            }
        }
        GridLayout {
            columns: 3
            columnSpacing: 4
            rowSpacing: 4
            Label { textFormat: Text.PlainText; text: pane.tr("From"); color: "#c8ccd2"; Layout.preferredWidth: 34 }
            TextField {
                id: fromDate; objectName: "objectSearchFromDate"; Layout.preferredWidth: 96; inputMask: "9999-99-99"
                leftPadding: 4; rightPadding: 4; font.pixelSize: 13 // the whole date and time in the pane's width
                onActiveFocusChanged: if (!activeFocus) pane.edited(true)
            }
            TextField {
                id: fromClock; objectName: "objectSearchFromTime"; Layout.preferredWidth: 78; inputMask: "99:99:99"
                leftPadding: 4; rightPadding: 4; font.pixelSize: 13 // the whole date and time in the pane's width
                onActiveFocusChanged: if (!activeFocus) pane.edited(true)
            }
            Label { textFormat: Text.PlainText; text: pane.tr("To"); color: "#c8ccd2" }
            TextField {
                id: toDate; objectName: "objectSearchToDate"; Layout.preferredWidth: 96; inputMask: "9999-99-99"
                leftPadding: 4; rightPadding: 4; font.pixelSize: 13 // the whole date and time in the pane's width
                onActiveFocusChanged: if (!activeFocus) pane.edited(false)
            }
            TextField {
                id: toClock; objectName: "objectSearchToTime"; Layout.preferredWidth: 78; inputMask: "99:99:99"
                leftPadding: 4; rightPadding: 4; font.pixelSize: 13 // the whole date and time in the pane's width
                onActiveFocusChanged: if (!activeFocus) pane.edited(false)
            }
        }

        RowLayout {
            spacing: 6
            Label { textFormat: Text.PlainText; text: pane.tr("Object Type"); color: "white"; font.bold: true }
            Text {
                textFormat: Text.PlainText
                objectName: "objectSearchTypeInfo"
                text: "\u24D8"
                color: "#c8ccd2"
                ToolTip.visible: typeInfoArea.containsMouse
                ToolTip.text: pane.tr("Only the supported functions on the selected device are enabled.")
                MouseArea { id: typeInfoArea; anchors.fill: parent; hoverEnabled: true }
            }
        }
        Row {
            spacing: 8
            Repeater {
                model: pane.typeButtons
                CorvaneDualImageCheckButton {
                    objectName: "objectSearchType_" + modelData.name
                    width: 28
                    source: modelData.icon
                    checked: pane.checkedTypeButton === modelData.code
                    toolTipText: pane.tr(modelData.text)
                    onClicked: pane.chooseType(modelData.code)
                }
            }
        }

        Row {
            spacing: 8
            Button { objectName: "objectSearchButton"; width: 119; height: 28; text: pane.tr("Search"); onClicked: pane.searchClicked() }
            Button { objectName: "objectSearchReset"; width: 66; height: 28; text: pane.tr("reset"); onClicked: pane.reset() }
        }

        Flickable {
            id: optionFlick
            objectName: "objectSearchOptionArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: pane.filterModel ? pane.filterModel.isObjectOptionFlickableVisible : false
            clip: true
            contentWidth: width
            contentHeight: pane.optionContentHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { objectName: "objectSearchOptionScrollBar"; policy: ScrollBar.AsNeeded }

            Column {
                width: pane.optionGroupWidth
                spacing: 8
                Repeater {
                    // Person, face, vehicle; the plate box follows.
                    model: [ObjectSearchFilterView.Person, ObjectSearchFilterView.Face, ObjectSearchFilterView.Vehicle]
                    Column {
                        id: group
                        readonly property int type: modelData
                        readonly property string name: ["Person", "Vehicle", "Face"][type]
                        property bool folded: false
                        objectName: "objectSearchGroup_" + name
                        width: pane.optionGroupWidth
                        visible: pane.shownGroup === type
                        spacing: 4
                        ObjectSearchOptionTitle {
                            width: parent.width
                            name: group.name
                            title: pane.tr(group.name)
                            icon: pane.typeButtons[group.type === 0 ? 0 : group.type === 2 ? 1 : 2].icon
                            folded: group.folded
                            onFoldClicked: group.folded = !group.folded
                            onClearClicked: pane.clearOptionsOf(group.type, true)
                        }
                        Repeater {
                            model: group.folded ? [] : Options.rows[group.type]
                            Column {
                                width: pane.optionGroupWidth
                                spacing: 2
                                Text {
                                    height: pane.optionTitleHeight
                                    text: modelData.title.length > 1
                                          ? pane.tr(modelData.title[0]) + " (" + pane.tr(modelData.title[1]) + ")"
                                          : pane.tr(modelData.title[0])
                                    textFormat: Text.PlainText
                                    color: "#c8ccd2"
                                    font.pixelSize: 11
                                }
                                Flow {
                                    width: pane.optionGroupWidth
                                    Repeater {
                                        model: modelData.options
                                        CorvaneDualImageCheckButton {
                                            objectName: "objectSearchOption_" + modelData.stem
                                            visible: pane.filterModel ? pane.filterModel[Options.visibleProperty(modelData.stem)] : false
                                            checked: pane.filterModel ? pane.filterModel[Options.checkedProperty(modelData.stem)] : false
                                            swatch: modelData.swatch
                                            mark: modelData.mark
                                            toolTipText: pane.tr(modelData.text)
                                            onClicked: {
                                                var property = Options.checkedProperty(modelData.stem)
                                                pane.filterModel[property] = !pane.filterModel[property]
                                                pane.filterModel.setMetaAttribute()
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
                Column {
                    id: plateGroup
                    objectName: "objectSearchGroup_Ocr"
                    property bool folded: false
                    width: pane.optionGroupWidth
                    visible: pane.shownGroup === ObjectSearchFilterView.Ocr
                    spacing: 4
                    ObjectSearchOptionTitle {
                        width: parent.width
                        name: "Ocr"
                        title: pane.tr("LPR")
                        icon: pane.typeButtons[3].icon
                        folded: plateGroup.folded
                        onFoldClicked: plateGroup.folded = !plateGroup.folded
                        onClearClicked: pane.clearOcrObjectOption()
                    }
                    Row {
                        visible: !plateGroup.folded
                        spacing: 4
                        Text { height: pane.optionTitleHeight; text: pane.tr("License plate "); textFormat: Text.PlainText; color: "#c8ccd2"; font.pixelSize: 11 }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "objectSearchPlateInfo"
                            text: "\u24D8"
                            color: "#c8ccd2"
                            font.pixelSize: 11
                            ToolTip.visible: plateInfoArea.containsMouse
                            ToolTip.text: pane.tr("Input the text you want to search for and press enter.")
                            MouseArea { id: plateInfoArea; anchors.fill: parent; hoverEnabled: true }
                        }
                    }
                    TextField {
                        id: plateBox
                        objectName: "objectSearchPlateText"
                        visible: !plateGroup.folded
                        width: pane.optionGroupWidth - 10
                        placeholderText: "ABC-1234"
                        // Typing alone filters nothing; Enter hands the text
                        // over as it stands.
                        onAccepted: {
                            if (!pane.filterModel) return
                            pane.filterModel.ocrLicensePlateText = text
                            pane.filterModel.setMetaAttribute()
                        }
                    }
                }
            }
        }
        Item { Layout.fillHeight: !optionFlick.visible }
    }

    // The calendar's selection, which the pane writes and reads.
    CalendarTimelineModel { id: calendarModel }
    CorvaneCalendarPopup {
        id: calendarPopup
        objectName: "objectSearchCalendarPopup"
        calendarTimelineModel: calendarModel
        minimumDate: pane.minimumDate
        maximumDate: pane.maximumDate
        onRangeChosen: {
            pane.fromDay = from
            pane.toDay = to
            pane.syncEditors()
        }
    }

    Popup {
        id: devicePopup
        objectName: "objectSearchDevicePopup"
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
}
