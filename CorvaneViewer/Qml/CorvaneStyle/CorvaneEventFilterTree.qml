import QtQuick 2.15

// The event-type picker of the log and search screens: the picker tree
// with event names for items.
CorvaneDeviceSelectionTree {
    id: tree
    objectName: "corvaneEventFilterTree"
    readonly property var selectedEventValue: selectedDeviceValue.length > 0 ? selectedDeviceValue : null
    readonly property bool allEvent: allDevice
    signal selectedEventChanged()
    onSelectedDeviceValueChanged: selectedEventChanged()
}
