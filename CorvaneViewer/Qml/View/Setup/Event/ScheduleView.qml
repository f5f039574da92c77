import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.Setup 1.0
import CorvaneStyle 1.0

// The event schedule page: the schedules by name on the left ("Always"
// first, never ticked, renamed or edited), the highlighted one's week on
// the right.
Rectangle {
    id: page
    objectName: "scheduleView"
    color: "#1f2126"

    property alias scheduleModel: schedules
    property alias scheduleTable: grid
    property alias nameDialog: nameDialog
    property alias messageDialog: messageDialog
    property bool askDelete: true

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    function showFirst() {
        if (schedules.highlightRow === -1) {
            schedules.reset()
            schedules.setHighlightRow(0)
        }
        grid.showSchedule(schedules.scheduleTable)
    }

    function openNameDialog(row) {
        nameDialog.adding = row < 0
        schedules.readSchedule(row < 0 ? "" : schedules.getScheduleId(row))
        nameField.text = row < 0 ? "" : schedules.scheduleName
        nameDialog.open()
    }

    function acceptName() {
        var name = nameField.text
        if (name.trim().length === 0) {
            messageDialog.show(tr("Enter the name."))
            nameDialog.open() // the dialog stays
            return
        }
        if (nameDialog.adding) {
            schedules.addSchedule(name)
            grid.showSchedule(schedules.scheduleTable)
        } else {
            schedules.setScheduleName(name)
            schedules.saveSchedule()
        }
        nameDialog.close()
    }

    function deleteChecked() {
        schedules.deleteSchedule()
        table.allCheckedState = false
    }

    EventScheduleViewModel { id: schedules }

    Connections {
        target: schedules
        function onScheduleTableChanged() { grid.showSchedule(schedules.scheduleTable) }
        function onDeleted() { schedules.setHighlightRow(0); grid.showSchedule(schedules.scheduleTable) }
        function onExist(index) { schedules.setHighlightRow(index) }
        function onResultMessage(success, msg) {
            if (msg === "Exist schedule name")
                messageDialog.show(page.tr("Same name schedule Exists. Use another name."))
            else if (msg === "Used Schedule")
                messageDialog.show(page.tr("You cannot delete an event schedule that is in use. If you want to delete the event schedule, remove the schedule from the event rule that is in use first."))
            result.showMessage(page.tr(success ? "Success" : "Failed"))
        }
    }

    Component.onCompleted: showFirst()
    onVisibleChanged: if (visible) showFirst()

    Label {
        textFormat: Text.PlainText
        id: title
        x: 16; y: 12
        text: page.tr("Event schedule")
        color: "white"; font.pixelSize: 20; font.bold: true
    }

    Row {
        id: buttons
        anchors { left: parent.left; top: title.bottom; margins: 16 }
        spacing: 8
        Button { objectName: "scheduleAdd"; text: page.tr("Add"); onClicked: page.openNameDialog(-1) }
        Button {
            objectName: "scheduleDelete"
            text: page.tr("Delete")
            enabled: schedules.selectedRowCount > 0
            onClicked: page.askDelete ? askDialog.open() : page.deleteChecked()
        }
        CorvaneSetupApplyResultMessage { id: result; objectName: "scheduleResult"; anchors.verticalCenter: parent.verticalCenter }
    }

    CorvaneTable {
        id: table
        objectName: "scheduleList"
        anchors { left: parent.left; top: buttons.bottom; bottom: parent.bottom; margins: 16 }
        width: 230
        model: schedules
        columns: [{ title: "ID", width: 0, sortMode: 3 }, { title: "Check", width: 38, sortMode: 3 },
                  { title: "Name", width: 192, sortMode: 0 }, { title: "Table", width: 0, sortMode: 3 }]
        onAllChecked: schedules.setAllCheckState(checked)
        cellDelegate: Rectangle {
            implicitHeight: 26
            color: highlightRole ? "#35507a" : (hoveredRole ? "#2c3038" : "transparent")
            CheckBox {
                objectName: column === 1 ? "scheduleCheck_" + row : ""
                visible: column === 1 && String(model.display) !== "" && schedules.getScheduleName(row) !== "Always"
                anchors.centerIn: parent
                checked: column === 1 && model.display === true
                onClicked: {
                    schedules.setCheckState(row, !checked)
                    schedules.setHighlightRow(row)
                    if (!checked) table.allCheckedState = false
                }
            }
            Label {
                textFormat: Text.PlainText
                visible: column === 2
                anchors.fill: parent
                leftPadding: 6
                verticalAlignment: Text.AlignVCenter
                objectName: column === 2 ? "scheduleName_" + row : ""
                text: column === 2 ? "\u25a6 " + model.display : ""
                color: "white"
                elide: Text.ElideRight
            }
            MouseArea {
                enabled: column === 2
                anchors.fill: parent
                hoverEnabled: true
                onEntered: schedules.setHoveredRow(row, true)
                onExited: schedules.setHoveredRow(row, false)
                onPressed: schedules.setHighlightRow(row)
                onDoubleClicked: if (schedules.getScheduleName(row) !== "Always") page.openNameDialog(row)
            }
        }
    }

    Column {
        anchors { left: table.right; top: buttons.bottom; margins: 16 }
        spacing: 10
        enabled: schedules.highlightRow > 0
        opacity: enabled ? 1 : 0.5
        Row {
            spacing: 8
            Label { textFormat: Text.PlainText; text: page.tr("Off"); color: "white"; anchors.verticalCenter: parent.verticalCenter }
            Switch { id: modeSwitch; objectName: "scheduleMode"; onCheckedChanged: grid.mode = checked }
            Label { textFormat: Text.PlainText; text: page.tr("On"); color: "white"; anchors.verticalCenter: parent.verticalCenter }
        }
        ScheduleTable { id: grid }
        Button {
            objectName: "scheduleApply"
            text: page.tr("Apply")
            onClicked: schedules.editSchedule(schedules.highlightRow, grid.scheduleText())
        }
    }

    Dialog {
        id: nameDialog
        objectName: "scheduleNameDialog"
        property bool adding: true
        anchors.centerIn: parent
        modal: true
        title: page.tr(adding ? "Add event schedule" : "Edit event schedule")
        standardButtons: Dialog.Ok | Dialog.Cancel
        // The field sizes the dialog (it never runs past the edge), takes
        // the focus, and Enter is OK.
        contentItem: TextField {
            id: nameField
            objectName: "scheduleNameField"
            implicitWidth: 300
            placeholderText: page.tr("Schedule name")
            onAccepted: nameDialog.accept()
        }
        onOpened: nameField.forceActiveFocus()
        onAccepted: page.acceptName()
    }

    CorvaneSetupAskDialog {
        id: askDialog
        anchors.centerIn: parent
        msg: page.tr("Are you sure you want to delete the selected event schedule?")
        onAccepted: { if (dontAskAgain) page.askDelete = false; page.deleteChecked() }
    }

    CorvaneMessageDialog { id: messageDialog; objectName: "scheduleMessage" }
}
