import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneStyle 1.0
import Corvane.EventLogViewModel 1.0
import Corvane.EventFilterTreeSourceModel 1.0
import Corvane.DeviceFilterTreeSourceModel 1.0
import Corvane.ResourceTreeProxyModel 1.0

// The result table of the event log page (local log) and of the event
// search page (the recorders' own events), with its own table model.
Item {
    id: view
    objectName: "eventSearchResultView"

    property alias tableModel: logModel
    property bool supportPlayback: false
    property bool supportBookmark: false
    property bool searchFromDevice: false
    property var externalChannelFilter: []
    readonly property real listVerticalScrollBarPos: panel.table.view.contentY
    readonly property bool bookmarkVisible: supportBookmark
    readonly property bool bookmarksEnabled: typeof localSettingViewModel === "undefined" || !localSettingViewModel
                                             || localSettingViewModel.enableBookmark !== false
    readonly property bool mayPlayBack: typeof userGroupModel === "undefined" || !userGroupModel
                                        || userGroupModel.playback !== false

    signal exportButtonClicked()
    signal playRequested(string deviceId, string channelId, real startTime)
    // The page's media controller adds or deletes the bookmark (the
    // request: EventLogViewModel.bookmarkRequest).
    signal bookmarkAddRequested(var request)
    signal bookmarkDeleteRequested(string bookmarkId, string deviceId)

    function search(from, to, allDevice, devices, allEvent, events) {
        if (searchFromDevice)
            logModel.searchFromDevice(from, to, allDevice, devices, allEvent, events)
        else
            logModel.searchFromDB(from, to, allDevice, devices, allEvent, events)
        panel.table.initializeSortState(1)
    }
    function scrollToTop() { panel.scrollToTop() }
    function applyFilter() {
        var channels = [], events = []
        var devices = deviceTree.selectedDeviceValue || []
        for (var i = 0; i < devices.length; ++i) channels.push(devices[i].uuid)
        var types = eventTree.selectedEventValue || []
        for (var j = 0; j < types.length; ++j) events.push(types[j].uuid)
        logModel.filter(channels, events, descriptionBox.lastDisplayText)
    }
    // The start of playback for a row (the table model's rule).
    function playbackStart(serviceTime, deviceTime) { return logModel.playbackStartTime(serviceTime, deviceTime) }
    function play(row) {
        if (!supportPlayback || !mayPlayBack)
            return
        var request = logModel.playbackRequest(row)
        if (request.deviceId)
            playRequested(request.deviceId, request.channelId, request.startTime)
    }
    function toggleBookmark(row) {
        var request = logModel.bookmarkRequest(row)
        if (!request.deviceId || !logModel.isChannelExist(request.deviceId, request.channelId))
            return
        if (request.bookmarked)
            bookmarkDeleteRequested(request.bookmarkId, request.deviceId)
        else
            bookmarkAddRequested(request)
    }

    EventLogViewModel {
        id: logModel
        objectName: "eventLogModel"
        onSearchStarted: panel.searchStarted()
        onSearchFinished: {
            deviceModel.setDevices(cameraList)
            eventModel.setEventSearchType(eventList)
            deviceTree.reset()
            eventTree.reset()
            descriptionBox.reset()
            panel.searchFinished()
            if (!view.searchFromDevice && view.externalChannelFilter.length > 0)
                deviceTree.selectChannels ? deviceTree.selectChannels(view.externalChannelFilter) : undefined
        }
    }
    DeviceFilterTreeSourceModel { id: deviceModel }
    ResourceTreeProxyModel { id: deviceProxy; sourceModel: deviceModel }
    EventFilterTreeSourceModel { id: eventModel }
    ResourceTreeProxyModel { id: eventProxy; sourceModel: eventModel }

    LogResultPanel {
        id: panel
        anchors.fill: parent
        tableModel: logModel
        exportVisible: !view.searchFromDevice
        filePrefix: "EventLog_"
        cancelable: view.searchFromDevice
        onCancelClicked: logModel.cancelSearch()
        // In the search window the table shares its width with the playback
        // area: the columns fit it, the time range of an event kept whole.
        fitColumns: view.searchFromDevice
        columns: [{ title: "", width: view.bookmarkVisible ? 40 : 0, sortMode: view.bookmarkVisible ? 0 : 3,
                    minWidth: view.bookmarkVisible ? 40 : 0 },
                  { title: "Date & Time", width: view.bookmarkVisible ? 232 : 239, sortMode: 1, minWidth: 260 },
                  // A recorder's events are its channels': the search page names them so.
                  { title: view.searchFromDevice ? "Channel Name" : "Device Name",
                    width: view.bookmarkVisible ? 232 : 239, sortMode: 0, filter: 1, minWidth: 60 },
                  { title: "Event Type", width: view.bookmarkVisible ? 216 : 239, sortMode: 0, filter: 1, minWidth: 60 },
                  { title: "Description", width: view.bookmarkVisible ? 216 : 239, sortMode: 3, filter: 2, minWidth: 45 }]
        cellDelegate: LogCell {
            id: cell
            tableModel: logModel
            leftAligned: column === 4
            textShown: column !== 0
            readonly property bool marked: logModel.hasBookmark(model.bookmarkIdRole || "")
            MouseArea {
                anchors.fill: parent
                enabled: view.supportPlayback
                onDoubleClicked: view.play(row)
            }
            // The bookmark button of the row.
            Text {
                textFormat: Text.PlainText
                objectName: column === 0 ? "eventBookmarkButton_" + row : ""
                visible: column === 0 && view.bookmarkVisible
                anchors.centerIn: parent
                text: cell.marked ? "\u2605" : "\u2606"
                color: !bookmarkArea.enabled ? "#5a5f66" : cell.marked ? "#00D1FF" : "#c8ccd2"
                font.pixelSize: 16
                MouseArea {
                    id: bookmarkArea
                    anchors.fill: parent
                    anchors.margins: -6
                    hoverEnabled: true
                    enabled: parent.visible && view.bookmarksEnabled && !model.isDeletedChannelRole
                    onClicked: view.toggleBookmark(row)
                    ToolTip.visible: containsMouse
                    ToolTip.delay: 1000
                    ToolTip.text: qsTranslate("CorvaneLinguist", cell.marked ? "Delete bookmark" : "Add Bookmark")
                }
            }
        }
        Component.onCompleted: table.initializeSortState(1)
        Connections {
            target: panel.table
            function onFilterImageClicked(index, x, y) {
                if (index === 2) devicePopup.openAt(x, y)
                else if (index === 3) eventPopup.openAt(x, y)
                else if (index === 4) descriptionPopup.openAt(x, y)
            }
        }
    }

    LogFilterPopup {
        id: devicePopup
        objectName: "eventLogDeviceFilter"
        onOpened: deviceTree.expandAll()
        CorvaneDeviceSelectionTree {
            id: deviceTree
            anchors.fill: parent
            model: deviceProxy
            onSelectedDeviceValueChanged: view.applyFilter()
        }
    }
    LogFilterPopup {
        id: eventPopup
        objectName: "eventLogTypeFilter"
        onOpened: eventTree.expandAll()
        CorvaneEventFilterTree {
            id: eventTree
            anchors.fill: parent
            model: eventProxy
            onSelectedEventChanged: view.applyFilter()
        }
    }
    LogFilterPopup {
        id: descriptionPopup
        width: 255
        height: 43
        CorvaneSearchFilter {
            id: descriptionBox
            objectName: "eventLogDescriptionFilter"
            anchors.fill: parent
            onSearchFilterTextChanged: view.applyFilter()
        }
    }
}
