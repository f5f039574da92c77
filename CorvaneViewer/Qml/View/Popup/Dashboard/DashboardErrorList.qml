import QtQuick 2.15

// One error category of the dashboard's recorder detail: per error kind its
// translated name and the recorders that report it. Shown only while the
// category counts any.
Column {
    id: list
    property string title
    property color accent: "#ffffff"
    property var errorModel: null
    property int count: 0

    // The error names the window knows; any other shows no text.
    readonly property var knownNames: [
        "SystemEvent.DualSMPSFail", "SystemEvent.FanError", "SystemEvent.CPUFanError", "SystemEvent.FrameFanError",
        "SystemEvent.LeftFanError", "SystemEvent.RightFanError", "SystemEvent.HDDFull", "SystemEvent.SDFull",
        "SystemEvent.NASFull", "SystemEvent.HDDNone", "SystemEvent.HDDFail", "SystemEvent.SDFail",
        "SystemEvent.NASFail", "SystemEvent.HDDError", "SystemEvent.RAIDDegrade", "SystemEvent.RAIDRebuildStart",
        "SystemEvent.RAIDFail", "SystemEvent.iSCSIDisconnect", "SystemEvent.NASDisconnect",
        "SystemEvent.RecordFiltering", "SystemEvent.RecordingError", "SystemEvent.CpuOverload",
        "SystemEvent.NetTxTrafficOverflow", "SystemEvent.NetCamTrafficOverFlow", "SystemEvent.VPUError",
        "SystemEvent.MemoryError", "SystemEvent.LowFps", "SystemEvent.CoreService.DeviceDisconnectedByService"]
    function nameText(name) {
        return knownNames.indexOf(name) >= 0 ? qsTranslate("CorvaneLinguist", name) : ""
    }

    visible: count > 0
    spacing: 3

    Text {
        textFormat: Text.PlainText
        text: list.title + " " + list.count
        color: list.accent
        font.pixelSize: 13
        font.bold: true
    }
    Repeater {
        model: list.errorModel
        delegate: Column {
            objectName: list.objectName + "_kind_" + index
            spacing: 1
            Text {
                textFormat: Text.PlainText
                objectName: "errorKindName"
                text: list.nameText(model.subTitle)
                color: "#c4c4c4"
                font.pixelSize: 12
            }
            Repeater {
                model: listData
                delegate: Text {
                    textFormat: Text.PlainText
                    objectName: "errorObject_" + index
                    leftPadding: 12
                    text: model.objectName
                    color: "#e0e0e0"
                    font.pixelSize: 12
                }
            }
        }
    }
}
