import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import CorvaneStyle 1.0
import Corvane.Define 1.0
import Corvane.DeviceSelectionTreeSourceModel 1.0
import Corvane.ResourceTreeProxyModel 1.0

// The smart search's device pane: the channels able to search by smart
// search (a double click opens one live in the grid) and the period to
// search, which stands in for the timeline's selection while the page has
// no timeline of its own.
Rectangle {
    id: pane
    objectName: "smartSearchFilterView"
    color: "#202328"

    property alias fromText: fromField.text
    property alias toText: toField.text

    signal channelOpenRequested(string deviceId, string channelId)

    function initializeTree() { deviceModel.initializeTree(); deviceTree.expandAll() }
    // The period as [start, end] in ms since the epoch; end 0 when unset.
    function period() {
        var from = Date.fromLocaleString(Qt.locale("C"), fromField.text, "yyyy-MM-dd hh:mm:ss")
        var to = Date.fromLocaleString(Qt.locale("C"), toField.text, "yyyy-MM-dd hh:mm:ss")
        if (isNaN(from.getTime()) || isNaN(to.getTime()) || to <= from)
            return [0, 0]
        return [from.getTime(), to.getTime()]
    }
    function setPeriod(from, to) {
        fromField.text = Qt.formatDateTime(from, "yyyy-MM-dd hh:mm:ss")
        toField.text = Qt.formatDateTime(to, "yyyy-MM-dd hh:mm:ss")
    }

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
        Label { text: qsTranslate("CorvaneLinguist", "Device"); color: "white"; font.bold: true }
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
        Label { text: qsTranslate("CorvaneLinguist", "Date & Time"); color: "white"; font.bold: true }
        Label { text: qsTranslate("CorvaneLinguist", "From"); color: "#c8ccd2" }
        TextField { id: fromField; objectName: "smartSearchFrom"; Layout.fillWidth: true; inputMask: "9999-99-99 99:99:99" }
        Label { text: qsTranslate("CorvaneLinguist", "To"); color: "#c8ccd2" }
        TextField { id: toField; objectName: "smartSearchTo"; Layout.fillWidth: true; inputMask: "9999-99-99 99:99:99" }
    }
}
