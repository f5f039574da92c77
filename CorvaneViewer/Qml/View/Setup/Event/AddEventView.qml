import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/Setup/Event/EventRule.js" as EventRule

// One panel of the rule editor: the added trigger types (or actions), each
// with its icon, name, fold button, "X" and picker, and the "Add" button
// with its list of what can still be added.
Rectangle {
    id: panel
    color: "#25282e"
    border.color: "#41464f"

    property var viewModel
    property bool isTrigger: true
    property string heading
    property var names: []
    property var remaining: []
    property bool full: false
    // name -> { all: bool, keys: [] }: the picks of every entry, kept across
    // rebuilds of the list.
    property var picks: ({})
    property int alarmDuration: 0

    // The picks were replaced (a rule was loaded): every picker selects
    // them again.
    signal picksLoaded()
    signal addRequested(string name)
    signal removeRequested(string name)

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    function setPicks(name, all, keys) {
        var p = picks
        p[name] = { all: all, keys: keys }
        picks = p
    }

    Label {
        textFormat: Text.PlainText
        id: title
        x: 10; y: 8
        text: panel.tr(panel.heading)
        color: "white"; font.pixelSize: 16; font.bold: true
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: title.bottom; bottom: addButton.top; margins: 8 }
        contentHeight: entries.height
        clip: true
        Column {
            id: entries
            width: parent.width
            spacing: 6
            Repeater {
                model: panel.names
                Column {
                    id: entry
                    objectName: "ruleEntry_" + modelData
                    width: entries.width
                    property bool folded: false
                    readonly property string name: modelData
                    Row {
                        spacing: 6
                        Image { source: EventRule.getResourceIcon(entry.name); width: 16; height: 16
                                anchors.verticalCenter: parent.verticalCenter }
                        Label { textFormat: Text.PlainText; objectName: "ruleEntryText_" + entry.name
                                text: panel.viewModel ? panel.viewModel.translate(entry.name) : entry.name
                                color: "white"; width: entries.width - 140; elide: Text.ElideRight
                                anchors.verticalCenter: parent.verticalCenter }
                        Button { text: entry.folded ? "\u25b8" : "\u25be"; width: 30; onClicked: entry.folded = !entry.folded }
                        Button { objectName: "ruleRemove_" + entry.name; text: "X"; width: 30
                                 onClicked: panel.removeRequested(entry.name) }
                    }
                    ComboBox {
                        id: durationBox
                        objectName: entry.name === "Alarm output" ? "alarmOutDuration" : ""
                        visible: entry.name === "Alarm output"
                        width: 160
                        model: [panel.tr("Off"), "5 " + panel.tr("Seconds"), "10 " + panel.tr("Seconds"),
                                "20 " + panel.tr("Seconds"), "30 " + panel.tr("Seconds"), panel.tr("Continious")]
                        // Bound once the entries exist: a model set later would reset it.
                        Component.onCompleted: currentIndex = Qt.binding(function () {
                            return panel.viewModel ? panel.viewModel.alarmDurationIndex(panel.alarmDuration) : 0
                        })
                        onActivated: panel.alarmDuration = panel.viewModel.alarmDurationValues()[index]
                    }
                    EventRulePicker {
                        id: picker
                        visible: !entry.folded
                        width: entry.width
                        kind: panel.viewModel ? panel.viewModel.pickerKind(entry.name) : "channel"
                        singleSelection: entry.name === "AlertAlarm" || entry.name === "Open layout"
                        showAll: panel.isTrigger
                        keys: panel.picks[entry.name] ? panel.picks[entry.name].keys : []
                        onPicked: panel.setPicks(entry.name, panel.isTrigger && picker.isAll, picker.selectedKeys())
                        Connections { target: panel; function onPicksLoaded() { picker.reselect() } }
                    }
                }
            }
        }
    }

    Button {
        id: addButton
        objectName: panel.isTrigger ? "addTrigger" : "addAction"
        anchors { left: parent.left; bottom: parent.bottom; margins: 8 }
        visible: !panel.full
        text: "+ " + panel.tr(panel.isTrigger ? "Add trigger" : "Add action")
        onClicked: addMenu.open()
        Menu {
            id: addMenu
            objectName: panel.isTrigger ? "addTriggerMenu" : "addActionMenu"
            title: panel.tr(panel.isTrigger ? "Event type" : "Event action")
            Repeater {
                model: panel.remaining
                MenuItem {
                    objectName: "addItem_" + modelData
                    text: panel.viewModel ? panel.viewModel.translate(modelData) : modelData
                    // The list closes with the choice: adding the entry
                    // rebuilds the list, and this item with it, before the
                    // menu would close by itself.
                    onTriggered: {
                        var name = modelData
                        addMenu.close()
                        panel.addRequested(name)
                    }
                }
            }
        }
    }
}
