// The picker tree whose rows can be dragged (their uuid as plain text),
// for screens that take items by drag and drop.
CorvaneDeviceSelectionTree {
    objectName: "corvaneDraggableTree"
    dragEnabled: true
}
