import QtQuick 2.15

// One of the two buttons at the ends of the timeline's scroll bar: a click
// moves the visible window one whole width back (left) or forward (right).
// Enabled while the timeline reaches beyond the window on its side;
// highlighted while the play position lies beyond the window on its side.
Rectangle {
    id: root
    objectName: isLeft ? "timelineScrollLeft" : "timelineScrollRight"
    width: 14
    height: 12
    color: area.pressed ? "#8a8a8a" : (highlighted ? "#3f7fbf" : "#3a3a3a")
    opacity: enabled ? 1.0 : 0.4

    // The media controller's MediaControlModel.
    property var mediaControlModel: null
    property bool isLeft: true
    // The focused tile's play position (0: none).
    property real playPosition: 0

    // The model announces a moved window by visibleTimeRangeChanged only.
    property int windowRevision: 0
    readonly property real visibleStart: windowRevision, mediaControlModel ? mediaControlModel.visibleStartTime : 0
    readonly property real visibleEnd: windowRevision, mediaControlModel ? mediaControlModel.visibleEndTime : 0

    Connections {
        target: root.mediaControlModel ? root.mediaControlModel : null
        ignoreUnknownSignals: true
        function onVisibleTimeRangeChanged() { ++root.windowRevision }
        function onTimelineStartTimeChanged() { ++root.windowRevision }
        function onTimelineEndTimeChanged() { ++root.windowRevision }
    }
    readonly property bool highlighted: playPosition > 0
                                        && (isLeft ? playPosition < visibleStart : playPosition > visibleEnd)

    enabled: windowRevision, !!mediaControlModel
             && (isLeft ? mediaControlModel.timelineStartTime < visibleStart
                        : mediaControlModel.timelineEndTime > visibleEnd)

    // The window moved; the owner redraws.
    signal scrolled()

    function scroll() {
        if (!enabled)
            return
        var range = mediaControlModel.visibleTimeRange
        mediaControlModel.setVisibleTimeRange(isLeft ? -range : range, 0)
        scrolled()
    }

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        color: "#ffffff"
        font.pixelSize: 9
        text: root.isLeft ? "\u25C0" : "\u25B6"
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: root.scroll()
    }
}
