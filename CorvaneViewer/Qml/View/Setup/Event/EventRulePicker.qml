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
    // A channel picker lists the channels of every device (the user-group
    // editor); off, only those of connected devices (the rule editor).
    property bool allChannels: false
    property bool singleSelection: false
    property bool showAll: true
    property var keys: []
    // Stored keys the tree does not show (a removed or disconnected device,
    // a deleted user or layout): kept in the rule until the user picks
    // otherwise in a single-selection picker.
    property var missingKeys: []
    readonly property bool isAll: tree.allDevice && missingKeys.length === 0
    readonly property var source: loader.item
    readonly property alias tree: tree

    signal picked()

    implicitHeight: 180

    function selectedKeys() {
        var values = tree.selectedDeviceValue
        var out = missingKeys.slice()
        for (var i = 0; i < values.length; ++i)
            if (values[i])
                out.push(values[i].uuid)
        return out
    }

    function reselect() {
        if (!source)
            return
        var missing = []
        var found = []
        for (var i = 0; i < keys.length; ++i) {
            var index = proxy.mapFromSource(source.getModelIndex(keys[i]))
            if (index.valid)
                found.push(index)
            else
                missing.push(keys[i])
        }
        missingKeys = missing
        tree.reset()
        for (var j = 0; j < found.length; ++j)
            tree.treeItemSelectionModelVal.select(found[j], ItemSelectionModel.Select)
    }

    // A rebuild (asked for here or by the core's device events) resets the
    // tree and drops its selection; the stored keys are selected again once
    // the tree is rebuilt, and the drop is not taken for the user's pick.
    // The same holds from creation until the first build is done (the
    // panel builds every picker anew when an entry is added or removed, and
    // the new picker's empty tree is no pick either) and while the picker
    // is taken down.
    property bool rebuilding: true

    function afterReset() {
        reselect()
        rebuilding = false
        picked()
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
        else source.readDevices(picker.allChannels)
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
        onLoaded: {
            // Sorted once while empty: the proxy keeps the order through
            // every rebuild, and no shown row is moved under the tree.
            if (picker.kind !== "layout")
                proxy.doSort(Qt.AscendingOrder)
            picker.rebuild()
            // Also for trees whose read adds rows without a reset.
            Qt.callLater(picker.afterReset)
        }
    }
    ResourceTreeProxyModel { id: proxy; sourceModel: loader.item }
    Connections {
        target: picker.source
        function onModelAboutToBeReset() { picker.rebuilding = true }
        function onModelReset() { Qt.callLater(picker.afterReset) }
    }
    // The proxy resets on its own when its source is set or goes away.
    Connections {
        target: proxy
        function onModelAboutToBeReset() { picker.rebuilding = true }
        function onModelReset() { if (picker.source) Qt.callLater(picker.afterReset) }
    }
    Component.onDestruction: rebuilding = true

    CorvaneDeviceSelectionTree {
        id: tree
        anchors.fill: parent
        model: proxy
        showAllDevice: picker.showAll
        state: picker.singleSelection ? (picker.kind === "layout" ? "Layout_singleSelection" : "AlarmAlert") : ""
        onSelectedDeviceValueChanged: {
            if (picker.rebuilding)
                return
            if (picker.singleSelection && selectedDeviceValue.length > 0)
                picker.missingKeys = []
            picker.picked()
        }
    }
}
