import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import CorvaneStyle 1.0
import Corvane.EventFilterTreeSourceModel 1.0
import Corvane.ResourceTreeProxyModel 1.0
import "EventIcons.js" as EventIcons

// The received alarms beside the video wall ("eventListViewModel"):
// filterable by text, camera and event type; a double click opens the
// alarm's camera in playback shortly before it happened. Priority alarms
// stay on top, marked, until played.
Rectangle {
    id: view
    objectName: "eventListView"
    color: "#1e2024"

    enum CameraFilterMode { AllCameras, OnLayout, SelectedCamera }

    property var selectedViewingGrid: null
    property int cameraFilterMode: EventListView.AllCameras
    readonly property var viewModel: typeof eventListViewModel !== "undefined" ? eventListViewModel : null
    readonly property var listModel: viewModel ? viewModel.eventListModel : null
    readonly property var proxy: viewModel ? viewModel.eventListFilterProxyModel : null
    readonly property var rights: typeof userGroupModel !== "undefined" ? userGroupModel : null
    readonly property bool canPlayback: rights ? rights.playback : true
    readonly property bool searchEnabled: typeof localSettingViewModel !== "undefined" && localSettingViewModel
                                          ? localSettingViewModel.enableSearch : true
    readonly property var service: typeof windowService !== "undefined" ? windowService : null
    readonly property alias list: eventList

    // The event search for one camera, through the window service.
    function openEventSearch(cameraId) {
        if (!service)
            return
        service.eventSearchView_SetSearchMenu(0)
        service.eventSearchView_SetVisible(true)
        service.eventSearchView_ResetFilter()
        if (cameraId !== "")
            service.eventSearchView_SetChannelFilter([cameraId])
        service.eventSearchView_SearchByFilter()
    }

    // Keys of the wall's camera tiles, or of its focused tile.
    function layoutKeys() {
        var keys = []
        var grid = selectedViewingGrid
        if (!grid || !grid.gridItems)
            return keys
        for (var i = 0; i < grid.gridItems.length; ++i) {
            var tile = grid.gridItems[i]
            if (tile && tile.isCamera && tile.itemModel)
                keys.push(tile.itemModel.deviceId + "_" + tile.itemModel.channelId)
        }
        return keys
    }
    function focusedKeys() {
        var tile = selectedViewingGrid ? selectedViewingGrid.focusedItem : null
        return tile && tile.isCamera && tile.itemModel ? [tile.itemModel.deviceId + "_" + tile.itemModel.channelId] : []
    }
    function applyCameraFilter() {
        if (!proxy)
            return
        if (cameraFilterMode === EventListView.AllCameras) {
            proxy.cameraFilterEnabled = false
            proxy.updateFilter()
            return
        }
        proxy.cameraFilterEnabled = true
        proxy.setChannelList(cameraFilterMode === EventListView.OnLayout ? layoutKeys() : focusedKeys())
    }
    onCameraFilterModeChanged: applyCameraFilter()
    Connections {
        target: view.selectedViewingGrid
        ignoreUnknownSignals: true
        function onGridItemsChanged() { if (view.cameraFilterMode === EventListView.OnLayout) view.applyCameraFilter() }
        function onFocusedItemChanged() { if (view.cameraFilterMode === EventListView.SelectedCamera) view.applyCameraFilter() }
    }
    onSelectedViewingGridChanged: applyCameraFilter()

    // All types: off; none: on with nothing; else the chosen types.
    function applyEventTypes(all, types) {
        if (!proxy)
            return
        proxy.eventTypeFilterEnabled = !all
        proxy.setEventTypeFilter(all ? [] : types)
    }

    // Opens the alarm of a proxy row in the wall; a priority alarm is played.
    function playRow(row, sourceId, deviceTime, utcTime) {
        if (!canPlayback || !viewModel || row < 0)
            return
        var start = viewModel.playbackStartTime(deviceTime, utcTime)
        // Marked first: the row may move once played, the wall does not care.
        if (viewModel.markPlayed(row))
            eventList.currentIndex = 0
        var split = sourceId.lastIndexOf("_")
        if (selectedViewingGrid && split > 0)
            selectedViewingGrid.checkNewVideoChannel(sourceId.substring(0, split), sourceId.substring(split + 1), true,
                                                     start, -1, false, "", false)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 4
            spacing: 4
            TextField {
                id: searchField
                objectName: "eventSearchField"
                Layout.fillWidth: true
                selectByMouse: true
                placeholderText: qsTranslate("CorvaneLinguist", "Search")
                onTextChanged: if (view.proxy) view.proxy.setFilterText(text)
            }
            Label {
                textFormat: Text.PlainText
                objectName: "eventRowCount"
                visible: view.viewModel ? view.viewModel.eventTestVisible : false
                text: eventList.count
                color: "white"
            }
            ToolButton {
                id: cameraFilterButton
                objectName: "eventCameraFilterButton"
                text: qsTranslate("CorvaneLinguist", "Camera")
                highlighted: view.cameraFilterMode !== EventListView.AllCameras
                onClicked: { typePopup.close(); cameraPopup.open() }
            }
            ToolButton {
                id: typeFilterButton
                objectName: "eventTypeFilterButton"
                text: qsTranslate("CorvaneLinguist", "Event Type")
                highlighted: view.proxy ? view.proxy.eventTypeFilterEnabled : false
                onClicked: { cameraPopup.close(); typePopup.open() }
            }
        }

        ListView {
            id: eventList
            objectName: "eventList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: view.proxy
            spacing: 1
            currentIndex: -1
            highlightMoveDuration: 0
            add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 400 } }
            // A row displaced while it still fades in would keep the opacity
            // it had then: the move brings it to full opacity too.
            displaced: Transition {
                NumberAnimation { properties: "x,y"; duration: 400 }
                NumberAnimation { property: "opacity"; to: 1; duration: 400 }
            }
            ScrollBar.vertical: ScrollBar {}

            delegate: Rectangle {
                id: row
                objectName: "eventRow_" + index
                width: eventList.width
                height: 44
                readonly property bool marked: model.isPriorityAlarm && !model.played
                color: ListView.isCurrentItem ? "#36527a" : (marked ? "#4a2326" : "#262a30")
                Rectangle {
                    objectName: "priorityMark"
                    visible: row.marked
                    width: 4
                    height: parent.height
                    color: "#ff4040"
                }
                Image {
                    id: icon
                    objectName: "eventIcon"
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    sourceSize: Qt.size(20, 20)
                    source: EventIcons.iconFor(model.alarmType, model.isPriorityAlarm)
                }
                Column {
                    anchors { left: icon.right; leftMargin: 8; right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                    Text {
                        width: parent.width
                        text: model.sourceName
                        color: "white"
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                    Row {
                        width: parent.width
                        spacing: 8
                        Text {
                            id: alarmText
                            objectName: "eventAlarmName"
                            width: Math.min(implicitWidth, parent.width * 0.6)
                            text: model.alarmName
                            color: "#c8ccd2"
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                        Text {
                            objectName: "eventOccurrenceTime"
                            width: parent.width - alarmText.width - parent.spacing
                            text: model.occurrenceTime
                            color: "#8d939c"
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onPressed: eventList.currentIndex = index
                    onDoubleClicked: if (mouse.button === Qt.LeftButton) view.playRow(index, model.sourceId, model.deviceTime, model.utcTime)
                    onClicked: if (mouse.button === Qt.RightButton) rowMenu.openFor(index, model.sourceId, model.isPriorityAlarm)
                }
            }

            // Right click outside the rows.
            MouseArea {
                anchors.fill: parent
                z: -1
                acceptedButtons: Qt.RightButton
                onClicked: rowMenu.openFor(-1, "", false)
            }

            Behavior on contentY { enabled: eventList.scrollingToTop; NumberAnimation { duration: 300 } }
            property bool scrollingToTop: false
        }
    }

    RoundButton {
        objectName: "eventGoToTop"
        anchors { right: parent.right; bottom: parent.bottom; margins: 12 }
        visible: eventList.contentY > eventList.originY + 1
        text: "\u2191"
        onClicked: {
            eventList.scrollingToTop = true
            eventList.contentY = eventList.originY
            eventList.scrollingToTop = false
        }
    }

    Menu {
        id: rowMenu
        objectName: "eventContextMenu"
        property int row: -1
        property string sourceId: ""
        property bool priority: false
        function openFor(r, id, isPriority) {
            row = r; sourceId = id; priority = isPriority
            popup()
            x = Math.max(0, Math.min(x, view.width - width))
            y = Math.max(0, Math.min(y, view.height - height))
        }
        MenuItem {
            objectName: "eventSearchItem"
            text: qsTranslate("CorvaneLinguist", "eventSearch")
            visible: rowMenu.row >= 0 && view.searchEnabled && !rowMenu.priority
            height: visible ? implicitHeight : 0
            onTriggered: view.openEventSearch(rowMenu.sourceId)
        }
        MenuItem {
            objectName: "eventClearItem"
            text: qsTranslate("CorvaneLinguist", "clear")
            onTriggered: if (view.listModel) view.listModel.removeAll()
        }
    }

    Popup {
        id: cameraPopup
        objectName: "eventCameraFilterPopup"
        x: parent.width - width - 4
        y: 40
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Column {
            spacing: 2
            Repeater {
                model: [
                    { mode: EventListView.AllCameras, name: "AllCameras", text: qsTranslate("CorvaneLinguist", "All cameras") },
                    { mode: EventListView.OnLayout, name: "OnLayout", text: qsTranslate("CorvaneLinguist", "Cameras on layout") },
                    { mode: EventListView.SelectedCamera, name: "SelectedCamera", text: qsTranslate("CorvaneLinguist", "Selected camera") }
                ]
                delegate: RadioButton {
                    objectName: "eventCameraFilter_" + modelData.name
                    text: modelData.text
                    checked: view.cameraFilterMode === modelData.mode
                    onClicked: { view.cameraFilterMode = modelData.mode; cameraPopup.close() }
                }
            }
        }
    }

    Popup {
        id: typePopup
        objectName: "eventTypeFilterPopup"
        x: parent.width - width - 4
        y: 40
        width: Math.min(view.width - 8, 260)
        height: 320
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        // The type tree draws its texts for the panel's dark background.
        background: Rectangle { color: "#262a30"; border.color: "#4a505a" }
        onOpened: { eventTypes.updateAllEventData(); typeTree.expandAll() }
        EventFilterTreeSourceModel { id: eventTypes; Component.onCompleted: setAllEventData() }
        ResourceTreeProxyModel { id: eventTypeProxy; sourceModel: eventTypes }
        ColumnLayout {
            anchors.fill: parent
            CorvaneEventFilterTree {
                id: typeTree
                objectName: "eventTypeTree"
                Layout.fillWidth: true
                Layout.fillHeight: true
                model: eventTypeProxy
                onSelectedEventChanged: {
                    var types = []
                    var chosen = selectedEventValue || []
                    for (var i = 0; i < chosen.length; ++i)
                        types.push(chosen[i].uuid)
                    view.applyEventTypes(allEvent, types)
                }
                // The all-events box ticked after "None": the selection was
                // empty already and does not change.
                onAllEventChanged: if (allEvent) view.applyEventTypes(true, [])
            }
            Button {
                objectName: "eventTypeNone"
                text: qsTranslate("CorvaneLinguist", "None")
                onClicked: { typeTree.chooseNone(); view.applyEventTypes(false, []) }
            }
        }
    }
}
