import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQml.Models 2.15
import Corvane.Tree 1.0
import Corvane.ResourceTreeProxyModel 1.0
import Corvane.UserLayoutTreeSourceModel 1.0
import CorvaneStyle 1.0

// The picker of one trigger type or action of the rule editor: the tree its
// kind needs, sorted (the layout picker keeps its order), with the stored
// selection keys selected again after every rebuild.
Item {
    id: picker
    property string kind: "channel" // see AddEventRuleViewModel::pickerKind
    property bool singleSelection: false
    property bool showAll: true
    property var keys: []
    property bool isAll: false
    readonly property var source: loader.item
    readonly property alias tree: tree

    signal picked()

    implicitHeight: 180

    function selectedKeys() {
        var values = tree.selectedDeviceValue
        var out = []
        for (var i = 0; i < values.length; ++i)
            if (values[i])
                out.push(values[i].uuid)
        return out
    }

    function reselect() {
        tree.reset()
        if (!source)
            return
        for (var i = 0; i < keys.length; ++i) {
            var index = proxy.mapFromSource(source.getModelIndex(keys[i]))
            if (index.valid)
                tree.treeItemSelectionModelVal.select(index, ItemSelectionModel.Select)
        }
    }

    function rebuild() {
        if (!source)
            return
        if (kind === "alarmIn") source.readAlarmIn(false)
        else if (kind === "networkAlarmIn") source.readAlarmIn(true)
        else if (kind === "device") source.readDevice()
        else if (kind === "alarmOut") source.readAlarmOut()
        else if (kind === "layout") source.readLayouts()
        else if (kind === "email") source.readEmail()
        else source.readDevices(false)
        if (kind !== "layout")
            proxy.doSort(Qt.AscendingOrder)
        reselect()
    }

    Component { id: channels; DevicePhysicalTreeSourceModel {} }
    Component { id: alarmIns; DeviceAlarmInTreeSourceModel {} }
    Component { id: devices; DeviceEventTreeSourceModel {} }
    Component { id: alarmOuts; DeviceAlarmOutTreeSourceModel {} }
    Component { id: layouts; UserLayoutTreeSourceModel {} }
    Component { id: recipients; DeviceEmailTreeSourceModel {} }

    Loader {
        id: loader
        sourceComponent: picker.kind === "alarmIn" || picker.kind === "networkAlarmIn" ? alarmIns
                       : picker.kind === "device" ? devices : picker.kind === "alarmOut" ? alarmOuts
                       : picker.kind === "layout" ? layouts : picker.kind === "email" ? recipients : channels
        onLoaded: picker.rebuild()
    }
    ResourceTreeProxyModel { id: proxy; sourceModel: loader.item }

    CorvaneDeviceSelectionTree {
        id: tree
        anchors.fill: parent
        model: proxy
        showAllDevice: picker.showAll
        state: picker.singleSelection ? (picker.kind === "layout" ? "Layout_singleSelection" : "AlarmAlert") : ""
        onSelectedDeviceValueChanged: picker.picked()
    }
}
