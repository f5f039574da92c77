import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneMediaFramework 1.0
import Corvane.MediaController 1.0

// The media controller's control bar (32 px): mode buttons, the play
// position, the playback buttons, the speed controls, the focused channel's
// name, the link button and the live/playback switch. It also keeps the
// auto-skip times: where the current recorded block ends and where the next
// one starts, so playback jumps the gap.
Item {
    id: root
    objectName: "controlButtonAreaView"
    height: 32

    property var mediaController: null
    readonly property var mediaControlModel: mediaController ? mediaController.mediaControlModel : null
    readonly property var player: mediaController ? mediaController.focusedPlayer : null
    readonly property int controlMargin: 26
    readonly property bool controlEnabled: player !== null && player.seekable
    readonly property bool isPlaying: player !== null && player.playbackState === CorvaneMediaPlayer.PlayingState
    readonly property real speed: player ? player.speed : 0
    readonly property bool localFilesOnly: mediaController ? mediaController.isMediaFileOnly : false
    readonly property bool simpleTimeline: mediaController ? mediaController.simpleTimeline : false
    readonly property bool maskingMode: mediaController && mediaController.selectedViewingGrid
                                        ? mediaController.selectedViewingGrid.isMaskingMode === true : false

    // Auto-skip state.
    property bool autoskip: false
    readonly property bool autoskipEnabled: autoskip
    property real currentBlockEndTime: 0
    property real nextBlockStartTime: 0
    // The overlapped id that records the next block (-1: the smart-search
    // graph's, which names none), read right after the skip query that
    // found the block: the record graph's answer is overwritten by the
    // next query of any button.
    property int nextBlockOverlappedId: -1

    signal calendarToggled()
    signal filterRequested()

    PlaybackSpeedModel {
        id: speedModel
        objectName: "playbackSpeedModel"
    }
    readonly property alias playbackSpeedModel: speedModel
    Component.onCompleted: if (mediaControlModel) speedModel.connectMediaControlModelSignals(mediaControlModel)

    // --- speed value mapping: slider values -8..8 stand for x-128..x128 ---------
    function speedToValue(s) {
        if (s === 0)
            return 0
        if (s > 0 && s < 1)
            return 1
        if (s < 0 && s > -1)
            return -1
        var sign = s > 0 ? 1 : -1
        return sign * (Math.log(Math.abs(s)) / Math.LN2 + 1)
    }
    function valueToSpeed(v) {
        if (v === 0)
            return 0
        var sign = v > 0 ? 1 : -1
        return sign * Math.pow(2, Math.abs(v) - 1)
    }
    function speedText(v) {
        if (v === 0)
            return "x0"
        var s = Math.abs(valueToSpeed(v))
        var magnitude = s === 0.125 ? "1/8" : s === 0.25 ? "1/4" : s === 0.5 ? "1/2" : String(s)
        return (v < 0 ? "-x" : "x") + magnitude
    }
    readonly property real minValue: Math.max(-8, speedToValue(-Math.min(128, Math.abs(speedModel.maximumBackwardSpeed || 128))))
    readonly property real maxValue: Math.min(8, speedToValue(Math.min(128, speedModel.maximumForwardSpeed || 128)))

    // --- auto-skip ----------------------------------------------------------------
    function updateAutoskipTime(time) {
        var m = mediaControlModel
        var c = mediaController
        if (!m || !c)
            return
        var forward = speed >= 0
        var search = c.isSmartSearchMode && autoskip
        var id = search ? -1 : m.selectedOverlappedID
        var graph = c.graphAreaModel
        var end
        if (search)
            end = c.smartSearchGraphModel.getCurrentRecordBlockEndTime(time, forward)
        else if (autoskip)
            end = graph.getCurrentRecordBlockEndTime(time, forward, false, id)
        else
            end = graph.getCurrentOverlappedIdTime(forward, id)
        if (end !== 0) {
            time = end
            var s = Math.abs(speed)
            if (!autoskip && s !== 1 && s !== 2) {
                var g = forward ? 1 : -1
                if (s >= 32)
                    g = g * s / 16
                end = end - 2000 * g
            }
        }
        currentBlockEndTime = end
        if (search)
            nextBlockStartTime = c.smartSearchGraphModel.getNextRecordBlockTime(time, forward, forward)
        else if (autoskip)
            nextBlockStartTime = graph.getNextRecordBlockTime(time, forward, forward, false, id)
        else
            nextBlockStartTime = graph.getNextOverlappedIdTime(time, forward, id)
        nextBlockOverlappedId = search ? -1 : graph.nextRecordOverlappedId
    }
    function changeAutoskipMode(on) {
        autoskip = on
        if (mediaController)
            updateAutoskipTime(mediaController.focusedMediaPlayPosition)
    }
    // Every new play position: past the block's end, jump to the next block.
    function checkAutoskip(position) {
        if (!controlEnabled || speed === 0 || nextBlockStartTime === 0 || position <= 0)
            return
        var forward = speed >= 0
        var passed = currentBlockEndTime === 0
                || (forward ? position >= currentBlockEndTime : position <= currentBlockEndTime)
        if (!passed)
            return
        var target = nextBlockStartTime
        // With or without auto-skip, the next block may lie on another
        // overlapped id: the tile plays on from that id's track.
        var next = nextBlockOverlappedId
        if (next !== -1 && next !== mediaControlModel.selectedOverlappedID) {
            mediaControlModel.selectedOverlappedID = next
            mediaController.selectedTrackIdChanged(next)
        }
        nextBlockStartTime = 0
        mediaController.requestSeek(target)
    }
    Connections {
        target: root.mediaController
        function onFocusedMediaPlayPositionChanged() { root.checkAutoskip(root.mediaController.focusedMediaPlayPosition) }
    }

    // --- buttons' actions ------------------------------------------------------------
    function jumpEvent(forward) {
        var c = mediaController
        var m = mediaControlModel
        var pos = c.focusedMediaPlayPosition
        var t = c.isSmartSearchMode ? c.smartSearchGraphModel.getNextRecordBlockTime(pos, forward, speed >= 0)
                                    : c.graphAreaModel.getNextRecordBlockTime(pos, forward, speed >= 0, false,
                                                                              m.selectedOverlappedID)
        if (t === 0)
            return
        var next = c.graphAreaModel.nextRecordOverlappedId
        if (!c.isSmartSearchMode && next !== m.selectedOverlappedID) {
            m.selectedOverlappedID = next
            c.selectedTrackIdChanged(next)
        }
        c.requestSeek(t)
    }
    function stepOrSpeed(forward) {
        var c = mediaController
        if (!isPlaying) {
            c.requestStep(forward)
            return
        }
        var value = speedToValue(speed)
        var next
        if (forward) {
            next = Math.ceil(value) + 1
            if (next > maxValue || speed < 0)
                next = 1
        } else {
            next = Math.floor(value) - 1
            if (next < minValue || speed > 0)
                next = -1
        }
        c.requestSpeed(valueToSpeed(next))
        speedTip.show(speedText(next), 3000)
    }
    function playPause() {
        if (isPlaying) {
            mediaController.requestPause()
            slider.value = 0
        } else {
            mediaController.requestPlay()
            slider.value = speedToValue(speed)
        }
    }
    function clickIfEnabled(button) {
        if (button.enabled && button.visible)
            button.clicked()
    }
    function actionPlayPause() { clickIfEnabled(playPauseButton) }
    function actionBackward() { clickIfEnabled(backwardButton) }
    function actionForward() { clickIfEnabled(forwardButton) }
    function actionPrevEvent() { clickIfEnabled(prevEventButton) }
    function actionNextEvent() { clickIfEnabled(nextEventButton) }

    // --- narrow bars ------------------------------------------------------------------
    // When the bar cannot hold everything, optional controls give way one at
    // a time, in the order of their `giveWay` rank: the speed combo box (1),
    // the speed slider (2), the date (3), the thumbnail (4), multi-timeline
    // (5) and filter (6) buttons, the calendar button (7) and the previous /
    // next event buttons (8). The channel name takes the room that is left,
    // elided, and gives way when too little is left for it.
    readonly property real sideMargin: 6
    readonly property real partGap: 8
    readonly property real minimumNameWidth: 24
    readonly property int maximumGiveWay: 8
    function rowWidth(items, spacing, level) {
        var w = 0
        var n = 0
        for (var i = 0; i < items.length; ++i) {
            var it = items[i]
            if (!it.wanted || (it.giveWay > 0 && it.giveWay <= level))
                continue
            w += it.width
            ++n
        }
        return n > 0 ? w + spacing * (n - 1) : 0
    }
    readonly property var leftItems: [thumbnailButton, multiButton, filterButton, calendarButton, dateText, timeBox]
    readonly property var centreItems: [prevEventButton, backwardButton, playPauseButton, forwardButton,
                                        nextEventButton, slider, speedCombo]
    // Link and live/playback: the right part without the channel name.
    readonly property real rightFixedWidth: rowWidth([linkButton, liveButton], rightRow.spacing, 0)
    function minimumWidth(level) {
        return 2 * sideMargin + rowWidth(leftItems, leftRow.spacing, level) + partGap
                + rowWidth(centreItems, centreRow.spacing, level) + partGap + rightFixedWidth
    }
    // How many ranks of optional controls are hidden at this width.
    readonly property int giveWayLevel: {
        for (var level = 0; level < maximumGiveWay; ++level)
            if (minimumWidth(level) <= width)
                return level
        return maximumGiveWay
    }
    function shownAt(rank) { return giveWayLevel < rank }

    Rectangle { anchors.fill: parent; color: "#1b1b1b" }

    // Left: mode buttons and the play position.
    Row {
        id: leftRow
        x: root.sideMargin
        height: parent.height
        spacing: 2

        ToolButton {
            id: thumbnailButton
            objectName: "thumbnailModeButton"
            width: 30
            height: 28
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool wanted: !root.localFilesOnly && !root.maskingMode && root.mediaController !== null
                                           && root.mediaController.enableThumbnail
            readonly property int giveWay: 4
            visible: wanted && root.shownAt(giveWay)
            enabled: !root.mediaControlModel || !root.mediaControlModel.isMultiTimelineMode
            checkable: true
            checked: root.mediaController ? root.mediaController.isThumbnailMode : false
            text: "\u25A6"
            ToolTip.visible: hovered
            ToolTip.text: qsTranslate("CorvaneLinguist", "thumbnail")
            onClicked: root.mediaController.setIsThumbnailMode(!root.mediaController.isThumbnailMode)
        }
        ToolButton {
            id: multiButton
            objectName: "multiTimelineModeButton"
            width: 30
            height: 28
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool wanted: !root.localFilesOnly && !root.simpleTimeline
            readonly property int giveWay: 5
            visible: wanted && root.shownAt(giveWay)
            enabled: !(root.mediaController && root.mediaController.focusedIsLocalFile)
            checkable: true
            checked: root.mediaControlModel ? root.mediaControlModel.isMultiTimelineMode : false
            text: "\u2630"
            ToolTip.visible: hovered
            ToolTip.text: qsTranslate("CorvaneLinguist", "multiTimeline")
            onClicked: root.mediaController.setIsMultiTimelineMode(!root.mediaControlModel.isMultiTimelineMode)
        }
        ToolButton {
            id: filterButton
            objectName: "filterButton"
            width: 30
            height: 28
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool wanted: true
            readonly property int giveWay: 6
            visible: root.shownAt(giveWay)
            enabled: root.mediaController ? root.mediaController.focusedItemIsCamera : false
            text: "\u2637"
            ToolTip.visible: hovered
            ToolTip.text: qsTranslate("CorvaneLinguist", "filter")
            onClicked: root.filterRequested()
        }
        ToolButton {
            id: calendarButton
            objectName: "calendarButton"
            width: 30
            height: 28
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool wanted: true
            readonly property int giveWay: 7
            visible: root.shownAt(giveWay)
            enabled: root.mediaController ? root.mediaController.supportDateDisplay : false
            text: "\u2637\u0305"
            ToolTip.visible: hovered
            ToolTip.text: qsTranslate("CorvaneLinguist", "calendar")
            onClicked: root.calendarToggled()
        }
        Text {
            textFormat: Text.PlainText
            id: dateText
            objectName: "playDateText"
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool wanted: true
            readonly property int giveWay: 3
            visible: root.shownAt(giveWay)
            color: "#e6e6e6"
            font.pixelSize: 12
            readonly property real position: root.mediaController ? root.mediaController.focusedMediaPlayPosition : 0
            text: position > 0 ? new Date(position).toLocaleDateString(Qt.locale(), Locale.ShortFormat) : ""
            onTextChanged: if (root.mediaControlModel && root.mediaControlModel.isMultiTimelineMode && position > 0)
                               root.mediaControlModel.calendarSelectedDate = new Date(position)
            MouseArea {
                anchors.fill: parent
                onClicked: if (calendarButton.enabled) root.calendarToggled()
            }
        }
        Item {
            id: timeBox
            readonly property bool wanted: true
            readonly property int giveWay: 0
            width: timeText.width
            height: parent.height
            Text {
                textFormat: Text.PlainText
                id: timeText
                objectName: "playTimeText"
                anchors.verticalCenter: parent.verticalCenter
                visible: !timeEditor.visible
                color: "#ffffff"
                font.pixelSize: 13
                font.bold: true
                text: dateText.position > 0 ? Qt.formatDateTime(new Date(dateText.position), "hh:mm:ss") : "--:--:--"
                MouseArea {
                    anchors.fill: parent
                    enabled: dateText.position > 0 && root.controlEnabled
                    onClicked: {
                        timeEditor.text = timeText.text
                        timeEditor.visible = true
                        timeEditor.forceActiveFocus()
                        timeEditor.selectAll()
                    }
                }
            }
            TextField {
                id: timeEditor
                objectName: "playTimeEditor"
                visible: false
                width: 80
                height: 26
                anchors.verticalCenter: parent.verticalCenter
                inputMask: "99:99:99"
                function apply() {
                    if (!visible)
                        return
                    visible = false
                    var parts = text.split(":")
                    var day = new Date(dateText.position)
                    day.setHours(parseInt(parts[0]) || 0, parseInt(parts[1]) || 0, parseInt(parts[2]) || 0, 0)
                    root.mediaController.requestSeektoRecordExist(day.getTime())
                }
                onAccepted: apply()
                onActiveFocusChanged: if (!activeFocus) apply()
            }
        }
    }

    // Centre: the playback buttons.
    Row {
        id: centreRow
        // Centred while there is room, else between the left and the right part.
        x: Math.max(leftRow.x + leftRow.width + root.partGap,
                    Math.min((root.width - width) / 2,
                             root.width - root.sideMargin - root.rightFixedWidth - root.partGap - width))
        spacing: 2
        height: parent.height

        ToolButton {
            id: prevEventButton
            objectName: "prevEventButton"
            width: 30
            height: 28
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool wanted: true
            readonly property int giveWay: 8
            visible: root.shownAt(giveWay)
            enabled: root.controlEnabled && root.isPlaying
            text: "\u23EE"
            onClicked: root.jumpEvent(false)
        }
        ToolButton {
            id: backwardButton
            objectName: "backwardButton"
            width: 30
            height: 28
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool wanted: true
            readonly property int giveWay: 0
            enabled: root.controlEnabled
            text: "\u23EA"
            onClicked: root.stepOrSpeed(false)
        }
        ToolButton {
            id: playPauseButton
            objectName: "playPauseButton"
            width: 30
            height: 28
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool wanted: true
            readonly property int giveWay: 0
            enabled: root.controlEnabled
            text: root.isPlaying ? "\u23F8" : "\u25B6"
            onClicked: root.playPause()
        }
        ToolButton {
            id: forwardButton
            objectName: "forwardButton"
            width: 30
            height: 28
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool wanted: true
            readonly property int giveWay: 0
            enabled: root.controlEnabled
            text: "\u23E9"
            onClicked: root.stepOrSpeed(true)
        }
        ToolButton {
            id: nextEventButton
            objectName: "nextEventButton"
            width: 30
            height: 28
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool wanted: true
            readonly property int giveWay: 8
            visible: root.shownAt(giveWay)
            enabled: root.controlEnabled && root.isPlaying
            text: "\u23ED"
            onClicked: root.jumpEvent(true)
        }
        Slider {
            id: slider
            objectName: "speedSlider"
            width: 120
            height: 28
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool wanted: true
            readonly property int giveWay: 2
            visible: root.shownAt(giveWay)
            enabled: root.controlEnabled && (root.mediaController ? root.mediaController.enableSpeedControl : true)
            from: narrowed ? -4 : root.minValue
            to: narrowed ? 4 : root.maxValue
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: root.speedToValue(root.speed)
            property bool narrowed: false
            property real pressedSpeed: 0
            Behavior on value { enabled: !slider.pressed; NumberAnimation { duration: 300 } }
            onPressedChanged: {
                if (pressed) {
                    narrowed = root.speed === 0
                    pressedSpeed = root.speed
                } else {
                    narrowed = false
                    var v = Math.floor(value)
                    if (v === 0)
                        root.mediaController.requestPause()
                    else
                        root.mediaController.requestSpeed(root.valueToSpeed(v))
                }
            }
            onMoved: {
                var v = Math.floor(value)
                if (v !== 0)
                    root.mediaController.requestSpeed(root.valueToSpeed(v))
            }
            ToolTip {
                id: speedTip
                objectName: "speedToolTip"
                parent: slider.handle
                visible: slider.pressed
                text: root.speedText(Math.floor(slider.value))
            }
        }
        ComboBox {
            id: speedCombo
            objectName: "speedComboBox"
            width: 76
            height: 26
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool wanted: true
            readonly property int giveWay: 1
            visible: root.shownAt(giveWay)
            enabled: root.controlEnabled && root.isPlaying
            property bool forwardList: root.speed >= 0
            model: (forwardList, speedModel.maximumForwardSpeed, speedModel.getSupportedPlaybackSpeeds(forwardList))
            displayText: root.speed === 0 ? " x0" : "x" + root.speed
            onActivated: root.mediaController.requestSpeed(speedModel.indexToSpeed(index))
        }
    }

    // Right: the channel's name, link and live/playback.
    Row {
        id: rightRow
        anchors { right: parent.right; rightMargin: root.sideMargin; verticalCenter: parent.verticalCenter }
        spacing: 4
        Text {
            objectName: "channelNameText"
            anchors.verticalCenter: parent.verticalCenter
            // The room between the centre controls and the buttons beside it.
            readonly property real room: root.width - root.sideMargin - root.rightFixedWidth - rightRow.spacing
                                         - (centreRow.x + centreRow.width + root.partGap)
            visible: text !== "" && room >= root.minimumNameWidth
            width: Math.max(0, Math.min(implicitWidth, 180, room))
            elide: Text.ElideRight
            color: "#cfcfcf"
            font.pixelSize: 12
            textFormat: Text.PlainText
            text: root.mediaController ? root.mediaController.focusedChannelName : ""
        }
        ToolButton {
            id: linkButton
            objectName: "linkButton"
            width: 30
            height: 28
            readonly property bool wanted: !root.maskingMode
            readonly property int giveWay: 0
            visible: wanted
            enabled: !root.mediaControlModel || !root.mediaControlModel.isMultiTimelineMode
            checkable: true
            checked: root.mediaController ? root.mediaController.isLinkedMode : false
            text: "\u26AF"
            // On in the accent colour: the style's darker checked look read
            // as a disabled button.
            contentItem: Text {
                textFormat: Text.PlainText
                objectName: "linkButtonGlyph"
                text: linkButton.text
                font.pixelSize: 18
                color: linkButton.checked ? "#00D1FF" : "#ffffff"
                opacity: linkButton.enabled ? 1 : 0.4
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            ToolTip.visible: hovered
            ToolTip.text: qsTranslate("CorvaneLinguist", "linkedMode")
            onClicked: root.mediaController.setIsLinkedMode(!root.mediaController.isLinkedMode)
        }
        Button {
            id: liveButton
            objectName: "liveButton"
            height: 26
            readonly property bool wanted: !root.localFilesOnly && !root.simpleTimeline
            readonly property int giveWay: 0
            visible: wanted
            enabled: root.mediaController ? root.mediaController.focusedItemIsCamera : false
            readonly property bool live: root.mediaController ? root.mediaController.focusedIsLive : true
            text: live ? qsTranslate("CorvaneLinguist", "playback") : qsTranslate("CorvaneLinguist", "live")
            onClicked: root.mediaController.changeCameraStream(!live)
        }
    }
}
