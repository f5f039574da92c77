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
        1: QT_TRANSLATE_NOOP("CorvaneLinguist", "normalRecording"),
        2: QT_TRANSLATE_NOOP("CorvaneLinguist", "event"),
        4: QT_TRANSLATE_NOOP("CorvaneLinguist", "alarmInput"),
        8: QT_TRANSLATE_NOOP("CorvaneLinguist", "iva"),
        16: QT_TRANSLATE_NOOP("CorvaneLinguist", "motionDetection"),
        64: QT_TRANSLATE_NOOP("CorvaneLinguist", "faceDetection"),
        128: QT_TRANSLATE_NOOP("CorvaneLinguist", "tamperingDetection"),
        256: QT_TRANSLATE_NOOP("CorvaneLinguist", "audioDetection"),
        512: QT_TRANSLATE_NOOP("CorvaneLinguist", "autoTracking"),
        1024: QT_TRANSLATE_NOOP("CorvaneLinguist", "manualRecording"),
        4096: QT_TRANSLATE_NOOP("CorvaneLinguist", "defocusDetection"),
        8192: QT_TRANSLATE_NOOP("CorvaneLinguist", "fogDetection"),
        16384: QT_TRANSLATE_NOOP("CorvaneLinguist", "soundClassification"),
        65536: QT_TRANSLATE_NOOP("CorvaneLinguist", "videoLoss"),
        8388608: QT_TRANSLATE_NOOP("CorvaneLinguist", "objectDetectionVehicle"),
        16777216: QT_TRANSLATE_NOOP("CorvaneLinguist", "objectDetectionFace"),
        33554432: QT_TRANSLATE_NOOP("CorvaneLinguist", "objectDetectionPerson"),
        67108864: QT_TRANSLATE_NOOP("CorvaneLinguist", "faceRecognition"),
        134217728: QT_TRANSLATE_NOOP("CorvaneLinguist", "objectDetectionLicensePlate")
    })
    // Kinds without a key of their own are shown by the catalogue's words
    // for their names.
    readonly property var plainNames: ({
        32: QT_TRANSLATE_NOOP("CorvaneLinguist", "NetworkDisconnect"),
        2048: QT_TRANSLATE_NOOP("CorvaneLinguist", "UserInput"),
        32768: QT_TRANSLATE_NOOP("CorvaneLinguist", "QueueEvent"),
        131072: QT_TRANSLATE_NOOP("CorvaneLinguist", "EmergencyTrigger"),
        262144: QT_TRANSLATE_NOOP("CorvaneLinguist", "InternalHDDWarmup"),
        524288: QT_TRANSLATE_NOOP("CorvaneLinguist", "GSensorEvent"),
        1048576: QT_TRANSLATE_NOOP("CorvaneLinguist", "ShockDetection"),
        2097152: QT_TRANSLATE_NOOP("CorvaneLinguist", "TemperatureChangeDetection"),
        4194304: QT_TRANSLATE_NOOP("CorvaneLinguist", "BoxTemperatureDetection")
    })
    function typeName(type) {
        if (typeKeys[type] !== undefined)
            return qsTranslate("CorvaneLinguist", typeKeys[type])
        return qsTranslate("CorvaneLinguist", plainNames[type] !== undefined ? plainNames[type] : "Unknown")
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
