import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import CorvaneStyle 1.0

// The sequence editor window over sequenceAddViewModel: a name and the
// step rows (layout and interval), the last row being the add button.
// OK saves a new sequence or updates the edited one and closes at once.
Window {
    id: view
    objectName: "sequenceAddView"
    flags: Qt.Window | Qt.FramelessWindowHint
    width: 550
    height: 462
    minimumWidth: 550
    minimumHeight: 462
    title: editing ? qsTr("Edit sequence") : qsTr("New Sequence")

    property bool editing: false
    property string sequenceId: ""
    readonly property var intervals: [5, 10, 15, 20, 30, 40, 50, 60]

    // Centred over the window the operator works in, not at the screen's
    // corner.
    function placeOverActiveWindow() {
        if (typeof popupService === "undefined" || !popupService)
            return
        var at = popupService.centredOverActiveWindow(width, height)
        x = at.x
        y = at.y
    }

    function openNew() {
        placeOverActiveWindow()
        editing = false
        sequenceId = ""
        sequenceAddViewModel.sequenceName = ""
        nameField.text = ""
        sequenceAddViewModel.reloadLayout()
        show()
        raise()
    }

    function openEdit(name, id) {
        placeOverActiveWindow()
        editing = true
        sequenceId = id
        sequenceAddViewModel.sequenceName = name
        nameField.text = name
        sequenceAddViewModel.loadLayouts(name, id)
        show()
        raise()
    }

    function accept() {
        if (nameField.text.trim().length === 0) {
            message.show(qsTr("Enter the name."))
            return
        }
        if (editing)
            sequenceAddViewModel.updateLayout(sequenceId)
        else
            sequenceAddViewModel.saveLayout()
        close()
    }

    Rectangle {
        anchors.fill: parent
        color: "#2b2d31"

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10

            Item {
                id: titleBar
                Layout.fillWidth: true
                Layout.preferredHeight: 30
                Label {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.title
                    color: "white"
                    font.bold: true
                }
                MouseArea {
                    anchors.fill: parent
                    property point pressedAt
                    onPressed: pressedAt = Qt.point(mouse.x, mouse.y)
                    onPositionChanged: {
                        view.x = Math.min(view.x + mouse.x - pressedAt.x, Screen.desktopAvailableWidth - 10)
                        view.y = Math.min(view.y + mouse.y - pressedAt.y, Screen.desktopAvailableHeight - 10)
                    }
                }
                ToolButton {
                    objectName: "sequenceAddViewClose"
                    anchors.right: parent.right
                    text: "\u2715"
                    onClicked: view.close()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Label { textFormat: Text.PlainText; text: qsTr("Name"); color: "white"; Layout.preferredWidth: 80 }
                CorvaneTextField {
                    id: nameField
                    objectName: "sequenceNameField"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Enter the name.")
                    onTextChanged: sequenceAddViewModel.sequenceName = text
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Item { Layout.preferredWidth: 40 }
                Label { textFormat: Text.PlainText; text: qsTr("Select layout"); color: "white"; Layout.preferredWidth: 200 }
                Label { textFormat: Text.PlainText; text: qsTr("Interval"); color: "white" }
            }

            ListView {
                id: steps
                objectName: "sequenceStepList"
                Layout.fillWidth: true
                Layout.preferredHeight: 250
                clip: true
                model: sequenceAddViewModel.sequenceListModel
                ScrollBar.vertical: ScrollBar {}
                delegate: RowLayout {
                    id: stepRow
                    // The combo boxes have a model of their own.
                    property var rowModel: model
                    width: steps.width
                    height: 40
                    spacing: 6
                    Button {
                        objectName: buttonDisplay ? "sequenceAddStep" : "sequenceRemoveStep" + row
                        Layout.preferredWidth: 34
                        text: buttonDisplay ? "+" : "\u2212"
                        onClicked: {
                            if (buttonDisplay) {
                                sequenceAddViewModel.addSequenceItem()
                                steps.positionViewAtEnd()
                            } else {
                                sequenceAddViewModel.removeSequenceItem(row)
                            }
                        }
                    }
                    ComboBox {
                        objectName: "sequenceLayout" + row
                        visible: !buttonDisplay
                        Layout.preferredWidth: 200
                        model: sequenceAddViewModel.layoutList
                        currentIndex: selectedLayout
                        onActivated: stepRow.rowModel.selectedLayout = index
                    }
                    ComboBox {
                        objectName: "sequenceInterval" + row
                        visible: !buttonDisplay
                        Layout.preferredWidth: 70
                        model: view.intervals
                        currentIndex: Math.max(0, view.intervals.indexOf(interval))
                        onActivated: stepRow.rowModel.interval = view.intervals[index]
                    }
                    Label {
                        textFormat: Text.PlainText
                        visible: !buttonDisplay
                        color: "white"
                        text: qsTr("Seconds") + " (5~60)"
                    }
                    Item { Layout.fillWidth: true }
                    ToolButton {
                        objectName: "sequenceUp" + row
                        visible: row >= 1 && row <= sequenceAddViewModel.sequenceListModel.dataCount - 2
                        text: "\u25b2"
                        onClicked: sequenceAddViewModel.swapSequenceItem(row - 1, row)
                    }
                    ToolButton {
                        objectName: "sequenceDown" + row
                        visible: row <= sequenceAddViewModel.sequenceListModel.dataCount - 3
                        text: "\u25bc"
                        onClicked: sequenceAddViewModel.swapSequenceItem(row, row + 1)
                    }
                }
            }

            Item { Layout.fillHeight: true }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                Button {
                    objectName: "sequenceAddViewOk"
                    text: qsTr("OK")
                    onClicked: view.accept()
                }
                Button {
                    objectName: "sequenceAddViewCancel"
                    text: qsTr("Cancel")
                    onClicked: view.close()
                }
            }
        }

        CorvaneMessageDialog {
            id: message
            objectName: "sequenceAddViewMessage"
        }
    }
}
