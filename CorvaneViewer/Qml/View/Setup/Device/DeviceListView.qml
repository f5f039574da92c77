import QtQuick 2.15
import QtQml.Models 2.15
import Corvane.DeviceListTreeSourceModel 1.0

// The device list page: every device with its channels and their live
// states. The device and channel panels beside the tree come later.
Rectangle {
    id: page
    objectName: "deviceListView"
    color: "#1f2126"

    property alias treeModel: deviceTree

    function stateColor(status) {
        // 1 Normal, 2 Abnormal, 3 Unused
        return status === 1 ? "#4caf50" : (status === 2 ? "#e53935" : "#7a7f87")
    }

    DeviceListTreeSourceModel {
        id: deviceTree
        // A rebuild resets the model, which drops the list's root; the tree
        // asks for expansion after every rebuild, so the root is set again.
        onExpand: devices.rootIndex = deviceTree.index(0, 0)
    }

    Connections {
        target: typeof setupService !== "undefined" ? setupService : null
        ignoreUnknownSignals: true
        function onInitializeTree() { deviceTree.readDevices() }
    }
    Component.onCompleted: deviceTree.readDevices()

    Flickable {
        anchors.fill: parent
        anchors.margins: 12
        contentHeight: column.height
        clip: true
        Column {
            id: column
            width: parent.width
            Repeater {
                model: DelegateModel {
                    id: devices
                    model: deviceTree
                    rootIndex: deviceTree.index(0, 0)
                    delegate: Column {
                        width: column.width
                        Row {
                            spacing: 6
                            Rectangle { width: 10; height: 10; radius: 5; anchors.verticalCenter: parent.verticalCenter
                                        color: page.stateColor(model.display.itemStatus) }
                            Text { objectName: "deviceRow_" + model.display.uuid; text: model.display.displayName
                                   color: "white"; font.pixelSize: 14; font.bold: true }
                        }
                        Repeater {
                            model: DelegateModel {
                                model: deviceTree
                                rootIndex: devices.modelIndex(index)
                                delegate: Row {
                                    x: 22
                                    spacing: 6
                                    Rectangle { width: 8; height: 8; radius: 4; anchors.verticalCenter: parent.verticalCenter
                                                color: page.stateColor(model.display.itemStatus) }
                                    Text { objectName: "channelRow_" + model.display.uuid; text: model.display.displayName
                                           color: "#d0d4da"; font.pixelSize: 13 }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
