import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import CorvaneStyle 1.0
import Corvane.Define 1.0
import Corvane.DeviceSelectionTreeSourceModel 1.0
import Corvane.ResourceTreeProxyModel 1.0

// The smart search's device pane: the channels able to search by smart
// search; a double click opens one live in the grid.
Rectangle {
    id: pane
    objectName: "smartSearchFilterView"
    color: "#202328"

    signal channelOpenRequested(string deviceId, string channelId)

    function initializeTree() { deviceModel.initializeTree(); deviceTree.expandAll() }

    DeviceSelectionTreeSourceModel {
        id: deviceModel
        searchType: SearchType.SmartSearch
        Component.onCompleted: initializeTree()
        onModelReset: deviceTree.expandAll()
    }
    ResourceTreeProxyModel { id: deviceProxy; sourceModel: deviceModel }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "Device"); color: "white"; font.bold: true }
        CorvaneDeviceSelectionTree {
            id: deviceTree
            objectName: "smartSearchDeviceTree"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: deviceProxy
            Component.onCompleted: expandAll()
            onItemDoubleClicked: {
                var parts = item && item.uuid ? String(item.uuid).split("_") : []
                if (parts.length === 2) pane.channelOpenRequested(parts[0], parts[1])
            }
        }
    }
}
