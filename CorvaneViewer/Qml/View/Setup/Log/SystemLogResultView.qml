import QtQuick 2.15
import CorvaneStyle 1.0
import Corvane.SystemLogViewModel 1.0
import Corvane.EventFilterTreeSourceModel 1.0
import Corvane.DeviceFilterTreeSourceModel 1.0
import Corvane.ResourceTreeProxyModel 1.0

// The system log's table with its device and log type filters.
Item {
    id: view
    objectName: "systemLogResultView"
    property alias tableModel: logModel

    function search(from, to, allChannel, channels, allEvent, events) {
        logModel.search(from, to, allChannel, channels, allEvent, events)
        panel.table.initializeSortState(0)
        panel.scrollToTop()
    }
    function ids(values) {
        var list = []
        for (var i = 0; values && i < values.length; ++i) list.push(values[i].uuid)
        return list
    }
    function applyFilter() {
        logModel.filter(ids(deviceTree.selectedDeviceValue), ids(typeTree.selectedEventValue),
                     descriptionBox.lastDisplayText)
    }

    SystemLogViewModel {
        id: logModel
        onSearchStarted: panel.searchStarted()
        onSearchFinished: {
            deviceModel.setDevices(cameraList)
            typeModel.setEventData(eventList)
            deviceTree.reset(); typeTree.reset(); descriptionBox.reset()
            panel.searchFinished()
        }
    }
    DeviceFilterTreeSourceModel { id: deviceModel; Component.onCompleted: setSelectableDeviceItem(true) }
    ResourceTreeProxyModel { id: deviceProxy; sourceModel: deviceModel }
    EventFilterTreeSourceModel { id: typeModel }
    ResourceTreeProxyModel { id: typeProxy; sourceModel: typeModel }

    LogResultPanel {
        id: panel
        anchors.fill: parent
        tableModel: logModel
        filePrefix: "SystemLog_"
        // Fitted to the page, the description wrapped: nothing of a row is cut.
        fitColumns: true
        columns: [{ title: "Date & Time", width: 245, minWidth: 160, sortMode: 1 },
                  { title: "Device Name", width: 245, sortMode: 0, filter: 1 },
                  { title: "Log Type", width: 245, sortMode: 0, filter: 1 },
                  { title: "Description", width: 247, sortMode: 3, filter: 2 }]
        cellDelegate: LogCell { tableModel: logModel; leftAligned: column === 3; wrapped: column === 3 }
        Component.onCompleted: table.initializeSortState(0)
        Connections {
            target: panel.table
            function onFilterImageClicked(index, x, y) {
                var popups = [null, devicePopup, typePopup, descriptionPopup]
                if (popups[index]) popups[index].openAt(x, y)
            }
        }
    }

    LogFilterPopup {
        id: devicePopup
        onOpened: deviceTree.expandAll()
        CorvaneDeviceSelectionTree { id: deviceTree; anchors.fill: parent; model: deviceProxy; onSelectedDeviceValueChanged: view.applyFilter() }
    }
    LogFilterPopup {
        id: typePopup
        onOpened: typeTree.expandAll()
        CorvaneEventFilterTree { id: typeTree; anchors.fill: parent; model: typeProxy; onSelectedEventChanged: view.applyFilter() }
    }
    LogFilterPopup {
        id: descriptionPopup
        width: 255
        height: 43
        CorvaneSearchFilter { id: descriptionBox; anchors.fill: parent; onSearchFilterTextChanged: view.applyFilter() }
    }
}
