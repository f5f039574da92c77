import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15

// The health-monitoring window over healthMonitoringViewModel: the overview's
// six tiles and one card per device of deviceListProxy.
Window {
    id: window
    objectName: "healthMonitoringView"
    title: qsTranslate("CorvaneLinguist", "Health monitoring")
    width: 1100
    height: 720
    minimumWidth: 800
    minimumHeight: 500
    color: "#1a1c20"
    visible: false

    readonly property var viewModel: typeof healthMonitoringViewModel !== "undefined" ? healthMonitoringViewModel : null

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10

        Text {
            textFormat: Text.PlainText
            text: qsTranslate("CorvaneLinguist", "Health overview")
            color: "#ffffff"
            font.pixelSize: 16
            font.bold: true
        }
        RowLayout {
            objectName: "healthOverview"
            spacing: 8
            HealthOverviewTile { objectName: "tileDevice"; title: qsTranslate("CorvaneLinguist", "Device"); bound: false }
            HealthOverviewTile { objectName: "tileDisk"; title: qsTranslate("CorvaneLinguist", "Disk"); bound: false }
            HealthOverviewTile {
                objectName: "tileNetworkNvr"
                title: qsTranslate("CorvaneLinguist", "Network(NVR)")
                count: window.viewModel ? window.viewModel.deviceNetworkErrorCount : 0
            }
            HealthOverviewTile {
                objectName: "tileNetworkCamera"
                title: qsTranslate("CorvaneLinguist", "Network(Camera)")
                count: window.viewModel ? window.viewModel.cameraNetworkErrorCount : 0
            }
            HealthOverviewTile {
                objectName: "tileUpdateNvr"
                title: qsTranslate("CorvaneLinguist", "Update(NVR)")
                count: window.viewModel ? window.viewModel.deviceFirmwareUpdateCount : 0
            }
            HealthOverviewTile {
                objectName: "tileUpdateCamera"
                title: qsTranslate("CorvaneLinguist", "Update(Camera)")
                count: window.viewModel ? window.viewModel.cameraFirmwareUpdateCount : 0
            }
        }
        Text {
            textFormat: Text.PlainText
            text: qsTranslate("CorvaneLinguist", "Device information")
            color: "#ffffff"
            font.pixelSize: 16
            font.bold: true
        }
        ListView {
            id: deviceList
            objectName: "deviceList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: window.viewModel ? window.viewModel.deviceListProxy : null
            ScrollBar.vertical: ScrollBar {}
            delegate: HealthDeviceCard {
                objectName: "deviceCard_" + index
                width: deviceList.width
                row: model
            }
        }
    }
}
