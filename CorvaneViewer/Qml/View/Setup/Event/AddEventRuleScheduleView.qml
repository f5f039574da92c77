import QtQuick 2.15
import QtQuick.Controls 2.15

// The schedule a rule fires in, chosen by name.
Row {
    id: view
    spacing: 10
    property alias names: box.model
    property alias currentText: box.currentText

    function select(name) {
        var at = box.find(name)
        box.currentIndex = at >= 0 ? at : 0
    }

    Label { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "Schedule"); color: "white"; anchors.verticalCenter: parent.verticalCenter }
    ComboBox { id: box; objectName: "ruleSchedule"; width: 200 }
}
