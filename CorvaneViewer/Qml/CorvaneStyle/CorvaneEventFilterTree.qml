import QtQuick 2.15

// The event-type picker of the log and search screens: the picker tree
// with event names for items.
CorvaneDeviceSelectionTree {
    id: tree
    objectName: "corvaneEventFilterTree"
    // Its all-items box speaks of event types, not devices.
    allItemsLabel: qsTranslate("CorvaneLinguist", "All Events")
    readonly property var selectedEventValue: selectedDeviceValue.length > 0 ? selectedDeviceValue : null
    readonly property bool allEvent: allDevice
    signal selectedEventChanged()
    // No type chosen: nothing selected and the all-events box unticked,
    // until a type is picked or the box is ticked again.
    function chooseNone() {
        reset()
        allDevice = false
    }
    // Announced once the value itself has changed: a handler of the
    // selection's own change may run before the value is re-evaluated and
    // would hand the previous selection on.
    onSelectedEventValueChanged: selectedEventChanged()
}
