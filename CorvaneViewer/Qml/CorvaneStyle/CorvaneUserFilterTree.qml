import QtQuick 2.15

// The user picker of the audit log: the picker tree with user names for
// items.
CorvaneDeviceSelectionTree {
    id: tree
    objectName: "corvaneUserFilterTree"
    readonly property var selectedUserValue: selectedDeviceValue.length > 0 ? selectedDeviceValue : null
    signal selectedUserChanged()
    onSelectedDeviceValueChanged: selectedUserChanged()
}
