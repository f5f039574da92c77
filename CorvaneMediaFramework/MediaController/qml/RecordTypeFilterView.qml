import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.MediaController 1.0

// The record-type filter pop-up of the control bar: the types the focused
// camera's device records, each with a check box, under an "all" box; every
// change is written to the timeline's record-type filter. The switch below
// turns skipping of the filtered-out sections on and off.
Rectangle {
    id: root
    objectName: "recordTypeFilterView"
    width: 240
    height: Math.min(360, list.contentHeight + 90)
    visible: false
    color: "#262626"
    border.color: "#4a4a4a"

    property var mediaController: null

    RecordTypeFilterViewModel { id: filterModel }

    readonly property var typeKeys: ({
        1: "normalRecording", 2: "event", 4: "alarmInput", 8: "iva", 16: "motionDetection", 64: "faceDetection",
        128: "tamperingDetection", 256: "audioDetection", 512: "autoTracking", 1024: "manualRecording",
        4096: "defocusDetection", 8192: "fogDetection", 16384: "soundClassification", 65536: "videoLoss",
        8388608: "objectDetectionVehicle", 16777216: "objectDetectionFace", 33554432: "objectDetectionPerson",
        67108864: "faceRecognition", 134217728: "objectDetectionLicensePlate"
    })
    readonly property var plainNames: ({
        32: "NetworkDisconnect", 2048: "UserInput", 32768: "QueueEvent", 131072: "EmergencyTrigger",
        262144: "InternalHDDWarmup", 524288: "GSensorEvent", 1048576: "ShockDetection",
        2097152: "TemperatureChangeDetection", 4194304: "BoxTemperatureDetection"
    })
    function typeName(type) {
        if (typeKeys[type] !== undefined)
            return qsTranslate("CorvaneLinguist", typeKeys[type])
        return plainNames[type] !== undefined ? plainNames[type] : "Unknown"
    }

    function open() {
        var c = mediaController
        filterModel.reloadRecordTypeFilter(c ? c.mediaControlModel.selectedDeviceID : "",
                                           c ? c.mediaControlModel.recordingTypeFilter : 0xFFFFFFFF)
        visible = true
    }
    function close() { visible = false }
    function save(row, checked) {
        var filter = filterModel.saveRecordTypeFilter(row, checked)
        var m = mediaController ? mediaController.mediaControlModel : null
        if (m && filter !== m.recordingTypeFilter)
            m.recordingTypeFilter = filter
    }

    CheckBox {
        id: allBox
        objectName: "recordTypeAll"
        x: 8
        y: 6
        text: qsTranslate("CorvaneLinguist", "all")
        onClicked: {
            for (var i = 0; i < list.count; ++i)
                root.save(i, checked)
            list.model = null
            list.model = filterModel
        }
    }
    ListView {
        id: list
        objectName: "recordTypeList"
        x: 8
        y: allBox.y + allBox.height
        width: parent.width - 16
        height: parent.height - y - 44
        clip: true
        model: filterModel
        delegate: CheckBox {
            objectName: "recordType_" + model.recordType
            text: root.typeName(model.recordType)
            checked: model.checked
            onClicked: root.save(index, checked)
        }
    }
    Switch {
        objectName: "playFilteredSection"
        x: 8
        anchors.bottom: parent.bottom
        text: qsTranslate("CorvaneLinguist", "playFilteredSection")
        checked: root.mediaController ? root.mediaController.controlBar.autoskip : false
        onToggled: if (root.mediaController) root.mediaController.controlBar.changeAutoskipMode(checked)
    }
    ToolButton {
        objectName: "recordTypeFilterClose"
        anchors { right: parent.right; top: parent.top }
        text: "\u2715"
        onClicked: root.close()
    }
}
