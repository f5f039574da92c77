import QtQuick 2.15
import QtQuick.Layouts 1.15

// One device of the health window: title, disk doughnut, the device's
// connection data and channel counts, and a card per used camera. Reads the
// roles of the device list row it is made for.
Rectangle {
    id: card
    property var row   // the delegate's model object

    readonly property var connectionTypes: ["StaticIPv4", "CorvaneDDNS", "URL", "P2P", "P2P_RELAY", "StaticIPv6",
                                            "Z4 DDNS", "Z4 SIP", "Z4 SIP RELAY"]
    function firmwareText(state) {
        if (state === 0) return qsTranslate("CorvaneLinguist", "Latest")
        if (state === 1) return qsTranslate("CorvaneLinguist", "Need to update")
        return qsTranslate("CorvaneLinguist", "Unknown")
    }
    function connectionText(type) {
        return type >= 0 && type < connectionTypes.length ? connectionTypes[type] : "-"
    }

    width: parent ? parent.width : 600
    implicitHeight: content.implicitHeight + 20
    color: "#26292f"
    radius: 4

    ColumnLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
        spacing: 8

        Text {
            textFormat: Text.PlainText
            objectName: "deviceTitle"
            text: card.row.deviceModelName + "  " + card.row.deviceName
            color: "#ffffff"
            font.pixelSize: 15
            font.bold: true
        }
        RowLayout {
            spacing: 16
            DiskUsageChart {
                objectName: "diskUsageChart"
                percent: card.row.diskUsagePercent
            }
            GridLayout {
                columns: 4
                columnSpacing: 12
                rowSpacing: 3
                Repeater {
                    model: [
                        [qsTranslate("CorvaneLinguist", "Firmware"), card.firmwareText(card.row.firmwareVersion), "deviceFirmware"],
                        [qsTranslate("CorvaneLinguist", "Time zone"), card.row.timezone, "deviceTimezone"],
                        [qsTranslate("CorvaneLinguist", "IP address"), card.row.ipAddress, "deviceIp"],
                        [qsTranslate("CorvaneLinguist", "Port"), String(card.row.portNumber), "devicePort"],
                        [qsTranslate("CorvaneLinguist", "Connection type"), card.connectionText(card.row.connectionType), "deviceConnectionType"],
                        [qsTranslate("CorvaneLinguist", "MAC address"), card.row.macAddress, "deviceMac"],
                        [qsTranslate("CorvaneLinguist", "Dual recording"),
                         card.row.dualRecordingEnabled ? qsTranslate("CorvaneLinguist", "On") : qsTranslate("CorvaneLinguist", "Off"), "deviceDualRecording"],
                        [qsTranslate("CorvaneLinguist", "Recording period"), card.row.recordingPeriod, "deviceRecordingPeriod"]
                    ]
                    delegate: Row {
                        spacing: 6
                        Layout.columnSpan: 2
                        Text { textFormat: Text.PlainText; text: modelData[0]; color: "#8a8f99"; font.pixelSize: 12 }
                        Text { textFormat: Text.PlainText; objectName: modelData[2]; text: modelData[1]; color: "#e0e0e0"; font.pixelSize: 12 }
                    }
                }
            }
            Column {
                spacing: 3
                Text {
                    textFormat: Text.PlainText
                    objectName: "normalChannelCount"
                    text: qsTranslate("CorvaneLinguist", "Good") + " " + card.row.normalChannelCount
                    color: "#8dc63f"; font.pixelSize: 12
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "networkErrorChannelCount"
                    text: qsTranslate("CorvaneLinguist", "Network") + " " + card.row.networkErrorChannelCount
                    color: card.row.networkErrorChannelCount > 0 ? "#d13022" : "#e0e0e0"; font.pixelSize: 12
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "firmwareUpdateChannelCount"
                    text: qsTranslate("CorvaneLinguist", "Firmware") + " " + card.row.firmwareUpdateChannelCount
                    color: card.row.firmwareUpdateChannelCount > 0 ? "#ffa722" : "#e0e0e0"; font.pixelSize: 12
                }
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                objectName: "cameraRepeater"
                model: card.row.cameraListData
                delegate: Rectangle {
                    objectName: "cameraCard_" + channelId
                    width: 220
                    height: cameraColumn.implicitHeight + 10
                    color: "#1f2227"
                    border.color: cameraStatus ? "#3a3e46" : "#d13022"
                    radius: 3
                    Column {
                        id: cameraColumn
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 5 }
                        spacing: 2
                        Row {
                            spacing: 6
                            Text { textFormat: Text.PlainText; text: cameraName; color: "#ffffff"; font.pixelSize: 12; font.bold: true }
                            Rectangle {
                                objectName: "disconnectedBadge"
                                visible: !cameraStatus
                                width: badgeText.implicitWidth + 8; height: badgeText.implicitHeight + 2
                                radius: 2; color: "#d13022"
                                Text {
                                    textFormat: Text.PlainText
                                    id: badgeText
                                    anchors.centerIn: parent
                                    text: qsTranslate("CorvaneLinguist", "Disconnected")
                                    color: "#ffffff"; font.pixelSize: 10
                                }
                            }
                        }
                        Text { textFormat: Text.PlainText; text: cameraModelName + "  " + cameraIp; color: "#c4c4c4"; font.pixelSize: 11 }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "cameraFirmware"
                            text: qsTranslate("CorvaneLinguist", "Firmware") + ": " + card.firmwareText(cameraFirmwareVersion)
                            color: "#c4c4c4"; font.pixelSize: 11
                        }
                        Text { textFormat: Text.PlainText; text: cameraPrimaryProfile; color: "#8a8f99"; font.pixelSize: 10 }
                        Text { textFormat: Text.PlainText; text: cameraSecondaryProfile; color: "#8a8f99"; font.pixelSize: 10 }
                        Text { textFormat: Text.PlainText; text: cameraRecordingProfile; color: "#8a8f99"; font.pixelSize: 10 }
                    }
                }
            }
        }
    }
}
