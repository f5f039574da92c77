import QtQuick 2.15

// The user picker of the audit log: the picker tree with user names for
// items.
CorvaneDeviceSelectionTree {
    id: tree
    objectName: "corvaneUserFilterTree"
    readonly property var selectedUserValue: selectedDeviceValue.length > 0 ? selectedDeviceValue : null
    signal selectedUserChanged()
    // Announced once the value itself has changed: a handler of the
    // selection's own change may run before the value is re-evaluated and
    // would hand the previous selection on.
    onSelectedUserValueChanged: selectedUserChanged()
}
