import QtQuick 2.15
import CorvaneStyle 1.0
import Corvane.AuditLogViewModel 1.0
import Corvane.UserFilterTreeSourceModel 1.0
import Corvane.EventFilterTreeSourceModel 1.0
import Corvane.DeviceFilterTreeSourceModel 1.0
import Corvane.ResourceTreeProxyModel 1.0

// The audit log's table with its user, device and log type filters.
Item {
    id: view
    objectName: "auditLogResultView"
    property alias tableModel: logModel

    function search(from, to) {
        logModel.search(from, to)
        panel.table.initializeSortState(0)
        panel.scrollToTop()
    }
    function ids(values) {
        var list = []
        for (var i = 0; values && i < values.length; ++i) list.push(values[i].uuid)
        return list
    }
    function applyFilter() {
        logModel.filter(ids(userTree.selectedUserValue), ids(deviceTree.selectedDeviceValue),
                     ids(typeTree.selectedEventValue), descriptionBox.lastDisplayText)
    }

    AuditLogViewModel {
        id: logModel
        onSearchStarted: panel.searchStarted()
        onSearchFinished: {
            userModel.setUserData(userList)
            deviceModel.setDevices(cameraList)
            typeModel.setEventData(logList)
            userTree.reset(); deviceTree.reset(); typeTree.reset(); descriptionBox.reset()
            panel.searchFinished()
        }
    }
    UserFilterTreeSourceModel { id: userModel }
    ResourceTreeProxyModel { id: userProxy; sourceModel: userModel }
    DeviceFilterTreeSourceModel { id: deviceModel; Component.onCompleted: setSelectableDeviceItem(true) }
    ResourceTreeProxyModel { id: deviceProxy; sourceModel: deviceModel }
    EventFilterTreeSourceModel { id: typeModel }
    ResourceTreeProxyModel { id: typeProxy; sourceModel: typeModel }

    LogResultPanel {
        id: panel
        anchors.fill: parent
        tableModel: logModel
        filePrefix: "AuditLog_"
        // Fitted to the page, the description wrapped: nothing of a row is cut.
        fitColumns: true
        columns: [{ title: "Date & Time", width: 200, minWidth: 160, sortMode: 1 },
                  { title: "User", width: 100, minWidth: 70, sortMode: 0, filter: 1 },
                  { title: "Device Name", width: 150, minWidth: 120, sortMode: 0, filter: 1 },
                  { title: "Log Type", width: 120, minWidth: 130, sortMode: 0, filter: 1 },
                  { title: "Description", width: 500, sortMode: 3, filter: 2 }]
        cellDelegate: LogCell { tableModel: logModel; leftAligned: column === 4; wrapped: column === 4 }
        Component.onCompleted: table.initializeSortState(0)
        Connections {
            target: panel.table
            function onFilterImageClicked(index, x, y) {
                var popups = [null, userPopup, devicePopup, typePopup, descriptionPopup]
                if (popups[index]) popups[index].openAt(x, y)
            }
        }
    }

    LogFilterPopup {
        id: userPopup
        onOpened: userTree.expandAll()
        CorvaneUserFilterTree { id: userTree; anchors.fill: parent; model: userProxy; onSelectedUserChanged: view.applyFilter() }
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
