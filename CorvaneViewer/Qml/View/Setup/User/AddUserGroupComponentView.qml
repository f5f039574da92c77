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
    // The name, the rights and the devices change for any group but the
    // administrators', unless the edited user is the owner and the user
    // editor shows an existing group.
    readonly property bool editable: !group.isAdminGroup && !locked && (groupView || isNewGroup)
    // The administrators' group shares its layouts like any other group.
    readonly property bool layoutsEditable: group.isAdminGroup || editable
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
            Label { textFormat: Text.PlainText; text: block.tr("Group"); color: "white"; width: 120; anchors.verticalCenter: parent.verticalCenter }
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
            Label { textFormat: Text.PlainText; text: block.tr("Group name"); color: "white"; width: 120; anchors.verticalCenter: parent.verticalCenter }
            CorvaneTextField {
                id: nameField
                objectName: "groupNameField"
                width: 240
                enabled: block.editable
            }
        }
        Label { textFormat: Text.PlainText; text: block.tr("Permission"); color: "white" }
        Flow {
            width: parent.width
            spacing: 6
            enabled: block.editable
            // Export needs playback: unticking playback unticks export.
            CheckBox { id: playback; objectName: "permPlayback"; text: block.tr("Playback"); palette.windowText: "white"
                       onCheckedChanged: if (!checked) exportVideo.checked = false }
            CheckBox { id: exportVideo; objectName: "permExport"; text: block.tr("Export video"); palette.windowText: "white"
                       enabled: playback.checked }
            CheckBox { id: localRecording; objectName: "permLocalRecording"; text: block.tr("Local recording"); palette.windowText: "white" }
            CheckBox { id: ptz; objectName: "permPtz"; text: block.tr("PTZ Control"); palette.windowText: "white" }
            CheckBox { id: audio; objectName: "permAudio"; text: block.tr("Audio"); palette.windowText: "white" }
            CheckBox { id: mic; objectName: "permMic"; text: block.tr("Mic"); palette.windowText: "white" }
            // The set-up is the administrators' alone: shown, never given.
            CheckBox { objectName: "permSetup"; text: block.tr("Setup"); palette.windowText: "white"
                       enabled: false; checked: nameField.text === "administrator" }
        }
        Row {
            spacing: 12
            Column {
                enabled: block.editable
                Label { textFormat: Text.PlainText; objectName: "groupChannelsCaption"; text: block.tr("Resource"); color: "white" }
                EventRulePicker { id: channels; objectName: "groupChannels"; kind: "channel"; allChannels: true; width: 250; height: 220 }
            }
            Column {
                enabled: block.layoutsEditable
                Label { textFormat: Text.PlainText; objectName: "groupLayoutsCaption"; text: block.tr("Shared layout"); color: "white" }
                EventRulePicker { id: layouts; objectName: "groupLayouts"; kind: "layout"; showAll: false; width: 250; height: 220 }
            }
        }
    }
}
