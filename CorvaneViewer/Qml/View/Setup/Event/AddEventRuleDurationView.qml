import QtQuick 2.15
import QtQuick.Controls 2.15

// The waiting time of a rule with several triggers: 3, 4 or 5 seconds,
// set by the slider or the box.
Row {
    id: view
    spacing: 10
    property int duration: 4
    property bool available: false

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    Label { textFormat: Text.PlainText; text: view.tr("Duration"); color: "white"; anchors.verticalCenter: parent.verticalCenter }
    Slider {
        objectName: "durationSlider"
        enabled: view.available
        from: 3; to: 5; stepSize: 1; snapMode: Slider.SnapAlways
        value: view.duration
        onMoved: view.duration = value
    }
    ComboBox {
        objectName: "durationBox"
        enabled: view.available
        width: 130
        model: ["3 " + view.tr("Seconds"), "4 " + view.tr("Seconds"), "5 " + view.tr("Seconds")]
        currentIndex: Math.max(0, Math.min(2, view.duration - 3))
        onActivated: view.duration = index + 3
    }
}
