import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.Setup 1.0
import CorvaneStyle 1.0
import "../Event"

// One user group's name, rights, devices and shared layouts. The group
// editor popup shows it with `groupView` on (the group given by the page);
// the user editor shows it with `groupView` off, with a picker of the
// existing groups and "New user group".
Item {
    id: block
    objectName: "addUserGroupComponentView"

    property bool groupView: true
    // The user editor's owner keeps the group it has.
    property bool locked: false
    property alias groupModel: group
    property alias nameField: nameField
    property alias groupPicker: picker
    readonly property string newGroupText: tr("New user group")
    readonly property bool isNewGroup: !groupView && picker.currentText === newGroupText
    // Set by the editor that shows this block: the page's messages.
    signal failed(string text)

    implicitHeight: 420
    implicitWidth: 520

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    // Loads the group `groupId` (empty: a new one) into the controls.
    function load(groupId) {
        group.readUserGroup(groupId, groupView)
        if (!groupView) {
            var index = groupId === "" ? group.groupNameList.length - 1 : picker.find(group.groupName)
            picker.currentIndex = index < 0 ? group.groupNameList.length - 1 : index
        }
        fill()
    }

    function fill() {
        nameField.text = group.groupName
        playback.checked = group.playback
        exportVideo.checked = group.exportVideo
        localRecording.checked = group.localRecording
        ptz.checked = group.ptzControl
        audio.checked = group.audio
        mic.checked = group.mic
        // The statuses may have changed since the tree was built.
        if (channels.source)
            channels.source.updateChannelStatus()
        channels.keys = group.channelGuidList
        channels.reselect()
        layouts.keys = group.layoutGuidList
        layouts.reselect()
        if (group.isAllResource)
            channels.tree.allDevice = true
    }

    // The group chosen in the picker, or "" for a new one.
    function chosenGroupId() {
        return isNewGroup ? "" : group.groupId
    }

    // Writes the controls into the model and saves; false when the name is
    // blank (nothing saved).
    function save() {
        if (nameField.text.trim() === "") {
            failed(tr("Please input user group name."))
            return false
        }
        group.groupName = nameField.text
        group.playback = playback.checked
        group.exportVideo = exportVideo.checked
        group.localRecording = localRecording.checked
        group.ptzControl = ptz.checked
        group.audio = audio.checked
        group.mic = mic.checked
        group.saveUserGroup(channels.isAll, channels.selectedKeys(), layouts.selectedKeys())
        return true
    }

    AddUserGroupViewModel { id: group }

    Column {
        anchors.fill: parent
        spacing: 8
        Row {
            visible: !block.groupView
            spacing: 8
            Label { textFormat: Text.PlainText; text: block.tr("User group"); color: "white"; width: 120; anchors.verticalCenter: parent.verticalCenter }
            ComboBox {
                id: picker
                objectName: "groupPicker"
                width: 240
                enabled: !block.locked
                model: group.groupNameList
                onActivated: {
                    // The picker's text decides: a group named like the new
                    // entry starts a new group too.
                    if (currentText === block.newGroupText)
                        group.readUserGroup("", false)
                    else
                        group.readUserGroup(group.findUserGroupId(currentText), false)
                    block.fill()
                }
            }
        }
        Row {
            spacing: 8
            Label { textFormat: Text.PlainText; text: block.tr("Name"); color: "white"; width: 120; anchors.verticalCenter: parent.verticalCenter }
            CorvaneTextField {
                id: nameField
                objectName: "groupNameField"
                width: 240
                enabled: block.groupView || block.isNewGroup
            }
        }
        Label { textFormat: Text.PlainText; text: block.tr("Permission"); color: "white" }
        Flow {
            width: parent.width
            spacing: 6
            enabled: !group.isAdminGroup && (block.groupView || block.isNewGroup)
            CheckBox { id: playback; objectName: "permPlayback"; text: block.tr("Playback"); palette.windowText: "white" }
            CheckBox { id: exportVideo; objectName: "permExport"; text: block.tr("Export video"); palette.windowText: "white" }
            CheckBox { id: localRecording; objectName: "permLocalRecording"; text: block.tr("Local recording"); palette.windowText: "white" }
            CheckBox { id: ptz; objectName: "permPtz"; text: block.tr("Ptz control"); palette.windowText: "white" }
            CheckBox { id: audio; objectName: "permAudio"; text: block.tr("Audio"); palette.windowText: "white" }
            CheckBox { id: mic; objectName: "permMic"; text: block.tr("Mic"); palette.windowText: "white" }
        }
        Row {
            spacing: 12
            enabled: !group.isAdminGroup && (block.groupView || block.isNewGroup)
            Column {
                Label { textFormat: Text.PlainText; text: block.tr("Resources"); color: "white" }
                EventRulePicker { id: channels; objectName: "groupChannels"; kind: "channel"; allChannels: true; width: 250; height: 220 }
            }
            Column {
                Label { textFormat: Text.PlainText; text: block.tr("Layout"); color: "white" }
                EventRulePicker { id: layouts; objectName: "groupLayouts"; kind: "layout"; showAll: false; width: 250; height: 220 }
            }
        }
    }
}
