import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.Setup 1.0
import CorvaneStyle 1.0
import "qrc:/Setup/Event/EventRule.js" as EventRule

// The event rules page: every rule with its tick box, its on/off toggle,
// its name and its triggers and actions as icons; "Add" and a double-click
// open the rule editor.
Rectangle {
    id: page
    objectName: "eventRulesView"
    color: "#1f2126"

    property alias rulesModel: rules
    property alias editor: editor
    property bool askDelete: true

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    function openEditor(ruleId) {
        editor.openRule(ruleId)
    }

    function deleteChecked() {
        rules.deleteRule()
        table.allCheckedState = false
    }

    EventRulesViewModel { id: rules }
    AddEventRuleView { id: editor }

    Connections {
        target: rules
        function onResultMessage(success, msg) { result.showMessage(page.tr(success ? "Success" : "Failed")) }
    }
    Connections {
        target: editor.ruleModel
        function onResultMessage(success, msg) { result.showMessage(page.tr(success ? "Success" : "Failed")) }
    }

    Component.onCompleted: rules.reset()
    onVisibleChanged: if (visible) rules.reset()

    Label {
        textFormat: Text.PlainText
        id: title
        x: 16; y: 12
        text: page.tr("EventRules")
        color: "white"; font.pixelSize: 20; font.bold: true
    }

    Row {
        id: buttons
        anchors { left: parent.left; top: title.bottom; margins: 16 }
        spacing: 8
        Button {
            objectName: "ruleAdd"
            text: page.tr("Add")
            onClicked: { table.allCheckedState = false; page.openEditor("") }
        }
        Button {
            objectName: "ruleDelete"
            text: page.tr("Delete")
            enabled: rules.selectedRowCount > 0
            onClicked: page.askDelete ? askDialog.open() : page.deleteChecked()
        }
        CorvaneSetupApplyResultMessage { id: result; objectName: "rulesResult"; anchors.verticalCenter: parent.verticalCenter }
    }

    CorvaneTable {
        id: table
        objectName: "rulesTable"
        anchors { left: parent.left; right: parent.right; top: buttons.bottom; bottom: parent.bottom; margins: 16 }
        model: rules
        columns: [{ title: "ID", width: 0, sortMode: 3 }, { title: "Check", width: 50, sortMode: 3 },
                  { title: "use", width: 100, sortMode: 3 }, { title: "Name", width: 255, sortMode: 0 },
                  { title: "Event Trigger", width: 280, sortMode: 3 }, { title: "Event action", width: 280, sortMode: 3 }]
        onAllChecked: rules.setAllCheckState(checked)
        cellDelegate: Rectangle {
            id: cellRect
            implicitHeight: 28
            readonly property var cell: model.display
            color: highlightRole ? "#35507a" : (hoveredRole ? "#2c3038" : "transparent")
            CheckBox {
                objectName: column === 1 ? "ruleCheck_" + row : ""
                visible: column === 1
                anchors.centerIn: parent
                checked: column === 1 && model.display === true
                onClicked: {
                    rules.setCheckState(row, !checked)
                    rules.setHighlightRow(row, 0)
                    if (!checked) table.allCheckedState = false
                }
            }
            Switch {
                objectName: column === 2 ? "ruleUse_" + row : ""
                visible: column === 2
                anchors.centerIn: parent
                checked: column === 2 && model.display === true
                onToggled: rules.editRule(row, column, checked)
            }
            Label {
                textFormat: Text.PlainText
                visible: column === 3
                anchors.fill: parent
                leftPadding: 6
                verticalAlignment: Text.AlignVCenter
                objectName: column === 3 ? "ruleName_" + row : ""
                text: column === 3 ? model.display : ""
                color: "white"
                elide: Text.ElideRight
            }
            Row {
                visible: column === 4 || column === 5
                anchors.verticalCenter: parent.verticalCenter
                x: 6
                spacing: 4
                Repeater {
                    model: (column === 4 || column === 5) && cellRect.cell ? cellRect.cell : []
                    Image { source: EventRule.getResourceIcon(modelData); width: 16; height: 16 }
                }
            }
            MouseArea {
                enabled: column >= 3
                anchors.fill: parent
                hoverEnabled: true
                onEntered: rules.setHoveredRow(row, true)
                onExited: rules.setHoveredRow(row, false)
                onPressed: rules.setHighlightRow(row, mouse.modifiers)
                onDoubleClicked: page.openEditor(rules.getRuleId(row))
            }
        }
    }

    CorvaneSetupAskDialog {
        id: askDialog
        anchors.centerIn: parent
        msg: page.tr("Are you sure you want to delete the selected event rule?")
        onAccepted: { if (dontAskAgain) page.askDelete = false; page.deleteChecked() }
    }
}
