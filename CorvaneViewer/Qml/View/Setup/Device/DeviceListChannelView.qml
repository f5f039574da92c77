import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The channel panel: use, name and the primary and secondary stream
// profiles of the selected channels, with the profile table of the one
// selected channel as the device gives it, its fisheye settings and a live
// preview of the one selected channel whose dewarping and rotation follow
// the dewarping switch and the roll field. The rules live in
// ChannelListViewModel.
Rectangle {
    id: panel
    objectName: "deviceListChannelView"
    color: "#26292f"

    property var viewModel
    property bool fisheyeSupport: false
    readonly property bool single: viewModel && viewModel.channelCount === 1
    // Counts profile list rebuilds: the row count has no change signal.
    property int profileRevision: 0

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    function profileNames() {
        var names = []
        for (var row = 0; row < viewModel.rowCount; ++row)
            names.push(viewModel.get(row).profileName)
        return names
    }

    function rowIndexOf(number) {
        for (var row = 0; row < viewModel.rowCount; ++row)
            if (String(viewModel.get(row).profileNumber) === number)
                return row
        return 0
    }

    function detail(row) {
        if (row < 0 || row >= viewModel.rowCount)
            return ""
        var p = viewModel.get(row)
        return p.codec + "  " + p.resolution + "  " + p.framerate + " fps  " + p.bitrate + " kbps"
    }

    // The roll field's value (0 to 360; anything else counts as 0).
    function rollValue() {
        var roll = parseFloat(rollField.text)
        return isNaN(roll) || roll < 0 || roll > 360 ? 0 : roll
    }

    function openPreview() {
        if (previewLoader.item)
            previewLoader.item.openChannel(viewModel.deviceId, viewModel.channelId)
    }

    function closePreview() {
        if (previewLoader.item)
            previewLoader.item.closeChannel()
    }

    function openRotationPopup() {
        rotationLoader.active = true
        var popup = rotationLoader.item
        popup.deviceId = viewModel.deviceId
        popup.channelId = viewModel.channelId
        popup.open(rollValue())
    }

    function refresh() {
        if (!viewModel)
            return
        nameField.text = viewModel.channelName
        useSwitch.checked = viewModel.useChannel
        dewarpSwitch.checked = viewModel.useDewarping
        mountBox.currentIndex = viewModel.fisheyeMount
        var lensAt = lensBox.model.indexOf(viewModel.fisheyeLensType)
        lensBox.currentIndex = lensAt >= 0 ? lensAt : 0
        var roll = viewModel.fisheyeRollAngle
        rollField.text = isNaN(roll) ? "0" : String(roll)
        if (visible && single)
            openPreview()
        else
            closePreview()
    }

    Connections {
        target: panel.viewModel
        function onChannelCountChanged() { panel.refresh() }
        function onHighProfileChanged(highProfile) {
            highBox.model = panel.profileNames()
            highBox.currentIndex = panel.rowIndexOf(highProfile)
            panel.profileRevision++
        }
        function onLowProfileChanged(lowProfile) {
            lowBox.model = panel.profileNames()
            lowBox.currentIndex = panel.rowIndexOf(lowProfile)
            panel.profileRevision++
        }
        function onApplyResult(success) {
            resultText.text = success ? panel.tr("Success") : panel.tr("Failed")
        }
    }
    onVisibleChanged: {
        if (visible) {
            refresh()
        } else {
            closePreview()
            if (rotationLoader.item)
                rotationLoader.item.close()
            if (viewModel)
                viewModel.reset()
        }
    }
    Component.onDestruction: closePreview()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 6
        enabled: panel.viewModel && panel.viewModel.channelCount > 0

        component Caption: Label { textFormat: Text.PlainText; color: "#a9b0ba"; Layout.preferredWidth: 150 }

        GridLayout {
            columns: 2
            Layout.fillWidth: true
            Caption { text: panel.tr("Channel Number"); visible: panel.single }
            Label { textFormat: Text.PlainText; objectName: "channelNumberText"; color: "white"; visible: panel.single
                    text: panel.viewModel ? panel.viewModel.channelId : "" }
            Caption { text: panel.tr("Name") }
            TextField { id: nameField; objectName: "channelNameField"; Layout.fillWidth: true; enabled: panel.single }
            Caption { text: panel.tr("Use") }
            Switch { id: useSwitch; objectName: "channelUseSwitch" }
            Caption { text: panel.tr("Primary Profile") }
            ComboBox { id: highBox; objectName: "highProfileBox"; Layout.fillWidth: true }
            Item { width: 1; height: 1 }
            Label { textFormat: Text.PlainText; objectName: "highProfileDetail"; color: "#d0d4da"; text: panel.viewModel && panel.profileRevision >= 0 ? panel.detail(highBox.currentIndex) : "" }
            Caption { text: panel.tr("Secondary Profile") }
            ComboBox { id: lowBox; objectName: "lowProfileBox"; Layout.fillWidth: true }
            Item { width: 1; height: 1 }
            Label { textFormat: Text.PlainText; objectName: "lowProfileDetail"; color: "#d0d4da"; text: panel.viewModel && panel.profileRevision >= 0 ? panel.detail(lowBox.currentIndex) : "" }
            Caption { text: panel.tr("Dewarping"); visible: panel.fisheyeSupport }
            Switch { id: dewarpSwitch; objectName: "dewarpSwitch"; visible: panel.fisheyeSupport
 }
            Caption { text: panel.tr("Mount"); visible: panel.fisheyeSupport }
            ComboBox { id: mountBox; objectName: "mountBox"; visible: panel.fisheyeSupport; enabled: dewarpSwitch.checked
                       model: [panel.tr("Ceiling"), panel.tr("Wall"), panel.tr("Ground")] }
            Caption { text: panel.tr("Fisheye Camera"); visible: panel.fisheyeSupport }
            ComboBox { id: lensBox; objectName: "lensBox"; visible: panel.fisheyeSupport; enabled: dewarpSwitch.checked
                       model: panel.viewModel ? panel.viewModel.fisheyeLensTypes() : [] }
            Caption { text: panel.tr("Roll Angle"); visible: panel.fisheyeSupport }
            TextField { id: rollField; objectName: "rollField"; visible: panel.fisheyeSupport; enabled: panel.single
                        validator: DoubleValidator { bottom: 0; top: 360 } }
            Item { width: 1; height: 1; visible: rotationLink.visible }
            Label {
                textFormat: Text.PlainText
                id: rotationLink
                objectName: "fisheyeRotationLink"
                visible: panel.fisheyeSupport && dewarpSwitch.checked && panel.single
                text: panel.tr("Rotation")
                font.underline: true
                color: "#6ea8fe"
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: panel.openRotationPopup() }
            }
        }

        // The live preview of the one selected channel.
        Loader {
            id: previewLoader
            objectName: "channelPreview"
            Layout.preferredWidth: 320
            Layout.preferredHeight: 180
            visible: panel.single
            source: "DeviceListChannelPreview.qml"
            onLoaded: {
                item.playerName = "channelPreviewPlayer"
                item.dewarp = Qt.binding(function() { return panel.fisheyeSupport && dewarpSwitch.checked })
                item.rollAngle = Qt.binding(function() { return panel.rollValue() })
            }
        }

        ListView {
            objectName: "profileTable"
            Layout.fillWidth: true
            Layout.preferredHeight: 24 * Math.max(1, count)
            visible: panel.single
            interactive: false
            model: panel.viewModel
            delegate: Row {
                spacing: 12
                Repeater {
                    model: [profileNumber, profileName, codec, resolution, framerate + " fps", bitrate + " kbps"]
                    Label { textFormat: Text.PlainText; text: modelData; color: "#d0d4da"; width: index === 0 ? 30 : (index === 1 ? 110 : 86); elide: Text.ElideRight }
                }
            }
        }

        RowLayout {
            Button {
                objectName: "channelApplyButton"
                text: panel.tr("Apply")
                onClicked: panel.viewModel.changeChannelInfo(useSwitch.checked, dewarpSwitch.checked, mountBox.currentIndex,
                                                             lensBox.currentText,
                                                             panel.viewModel.getProfileId(highBox.currentText),
                                                             panel.viewModel.getProfileId(lowBox.currentText),
                                                             nameField.text, parseFloat(rollField.text) || 0)
            }
            Label { textFormat: Text.PlainText; id: resultText; objectName: "channelResultText"; color: "white" }
        }
        Item { Layout.fillHeight: true }
    }

    // The rotation window: its apply takes the roll back into the field and
    // saves the fisheye settings of the channel.
    Loader {
        id: rotationLoader
        objectName: "fisheyeRotationLoader"
        active: false
        source: "FisheyeRotationPopup.qml"
    }
    Connections {
        target: rotationLoader.item
        ignoreUnknownSignals: true
        function onApplied(rollAngle) {
            rollField.text = String(rollAngle)
            panel.viewModel.saveFisheyeSetting(dewarpSwitch.checked, mountBox.currentIndex, lensBox.currentText,
                                               rollAngle)
        }
    }
}
