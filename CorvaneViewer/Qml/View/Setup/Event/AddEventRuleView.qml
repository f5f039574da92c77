import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Corvane.Setup 1.0
import CorvaneStyle 1.0

// The rule editor window: name, triggers, actions, waiting time and
// schedule of one event rule, new (empty rule id) or stored.
Window {
    id: window
    objectName: "addEventRuleView"
    width: 980
    height: 680
    visible: false
    color: "#1f2126"
    modality: Qt.ApplicationModal
    title: tr(ruleIdToOpen === "" ? "Add event rule" : "Edit event rule")

    property string ruleIdToOpen: ""
    property alias ruleModel: rule
    property alias triggerPanel: triggers
    property alias actionPanel: actions
    property alias messageDialog: messageDialog
    property alias nameField: nameField

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    function openRule(ruleId) {
        ruleIdToOpen = ruleId
        if (visible)
            load()
        show()
        raise()
    }

    function load() {
        rule.readRule(ruleIdToOpen)
        scheduleBox.names = rule.scheduleNameList()
        var keys = ruleIdToOpen !== "" ? rule.getEventGuidList() : ({})
        var all = ruleIdToOpen !== "" ? rule.getEventTriggerAll() : ({})
        var triggerPicks = {}, actionPicks = {}
        for (var i = 0; i < rule.addedEventList.length; ++i) {
            var t = rule.addedEventList[i]
            triggerPicks[t] = { all: all[t] === true, keys: keys[t] ? keys[t] : [] }
        }
        for (var j = 0; j < rule.addedActionList.length; ++j) {
            var a = rule.addedActionList[j]
            actionPicks[a] = { all: false, keys: keys[a] ? keys[a] : [] }
        }
        triggers.picks = triggerPicks
        actions.picks = actionPicks
        triggers.picksLoaded()
        actions.picksLoaded()
        actions.alarmDuration = ruleIdToOpen !== "" ? rule.getAlarmoutDuration() : 0
        scheduleBox.select(ruleIdToOpen !== "" ? rule.getSchedule() : "Always")
        nameField.text = rule.ruleName
        durationView.duration = rule.duration
    }

    function accept() {
        var failed = rule.checkSave(nameField.text)
        if (failed !== "") {
            messageDialog.show(tr(failed))
            return
        }
        rule.clearEventTree()
        rule.ruleName = nameField.text
        rule.duration = durationView.duration
        rule.schedule = scheduleBox.currentText
        var hasAlarmOut = false
        for (var a in actions.picks) {
            if (rule.addedActionList.indexOf(a) < 0)
                continue
            rule.appendEventTree(false, a, false, actions.picks[a].keys)
            hasAlarmOut = hasAlarmOut || a === "Alarm output"
        }
        for (var t in triggers.picks) {
            if (rule.addedEventList.indexOf(t) < 0)
                continue
            rule.appendEventTree(true, t, triggers.picks[t].all, triggers.picks[t].keys)
        }
        rule.saveRule(rule.addedActionList.indexOf("Alarm output") >= 0 ? actions.alarmDuration : 0)
        close()
    }

    AddEventRuleViewModel { id: rule }

    onVisibleChanged: if (visible) load()

    TextField {
        id: nameField
        objectName: "ruleName"
        x: 16; y: 16
        width: 400
        placeholderText: window.tr("Rule name")
    }

    AddEventView {
        id: triggers
        objectName: "triggerPanel"
        anchors { left: parent.left; top: nameField.bottom; bottom: durationView.top; margins: 16 }
        width: (parent.width - 48) / 2
        viewModel: rule
        isTrigger: true
        heading: "Event Trigger"
        names: rule.addedEventList
        remaining: rule.remainingEventList
        full: rule.isFullTrigger
        onAddRequested: rule.appendEventList(name)
        onRemoveRequested: rule.removeEventList(name)
    }

    AddEventView {
        id: actions
        objectName: "actionPanel"
        anchors { right: parent.right; top: nameField.bottom; bottom: durationView.top; margins: 16 }
        width: (parent.width - 48) / 2
        viewModel: rule
        isTrigger: false
        heading: "Event action"
        names: rule.addedActionList
        remaining: rule.exceptActionList
        full: rule.isFullAction
        onAddRequested: rule.appendActionList(name)
        onRemoveRequested: rule.removeActionList(name)
    }

    AddEventRuleDurationView {
        id: durationView
        objectName: "ruleDuration"
        anchors { left: parent.left; bottom: okButton.top; margins: 16 }
        available: rule.isAvailableDuration
    }

    AddEventRuleScheduleView {
        id: scheduleBox
        objectName: "ruleScheduleView"
        anchors { left: actions.left; bottom: okButton.top; bottomMargin: 16 }
    }

    Button {
        id: okButton
        objectName: "ruleOk"
        anchors { right: cancelButton.left; bottom: parent.bottom; margins: 16 }
        text: window.tr("OK")
        onClicked: window.accept()
    }
    Button {
        id: cancelButton
        objectName: "ruleCancel"
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        text: window.tr("Cancel")
        onClicked: window.close()
    }

    CorvaneMessageDialog { id: messageDialog; objectName: "ruleMessage" }
}
