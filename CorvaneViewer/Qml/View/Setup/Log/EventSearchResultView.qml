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
    readonly property bool bookmarkVisible: supportBookmark && bookmarkAvailable
    // The bookmark column needs the media controller's editor, which this
    // build does not carry yet.
    property bool bookmarkAvailable: false

    signal exportButtonClicked()
    signal playRequested(string deviceId, string channelId, real startTime)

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
    // The start of playback for a row: 31 s before an event of the last
    // 30 s (the recording may not have reached it yet), else 6 s before.
    function playbackStart(serviceTime, deviceTime) {
        return (Date.now() - serviceTime < 30000) ? deviceTime - 31000 : deviceTime - 6000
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
        columns: [{ title: "", width: view.bookmarkVisible ? 40 : 0, sortMode: view.bookmarkVisible ? 0 : 3 },
                  { title: "Date & Time", width: view.bookmarkVisible ? 232 : 239, sortMode: 1 },
                  { title: "Device Name", width: view.bookmarkVisible ? 232 : 239, sortMode: 0, filter: 1 },
                  { title: "Event Type", width: view.bookmarkVisible ? 216 : 239, sortMode: 0, filter: 1 },
                  { title: "Description", width: view.bookmarkVisible ? 216 : 239, sortMode: 3, filter: 2 }]
        cellDelegate: LogCell {
            tableModel: logModel
            leftAligned: column === 4
            MouseArea {
                anchors.fill: parent
                enabled: view.supportPlayback
                onDoubleClicked: {
                    if (model.isDeletedChannelRole || !model.deviceIdRole || !model.channelIdRole || !model.deviceTimeRole)
                        return
                    view.playRequested(model.deviceIdRole, model.channelIdRole,
                                       view.playbackStart(model.serviceTimeRole, model.deviceTimeRole))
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
