import QtQuick 2.15

// One row of the local-file tree: an 18 x 18 icon by kind and verification
// state, and the name. Mouse input goes to the view.
Item {
    id: row
    property var info: null
    property var view: null
    property int rowIndex: -1
    property int depth: 0
    property bool selected: false
    property bool expandable: false
    property bool expanded: true
    readonly property int itemStatus: info ? info.itemStatus : 1
    readonly property string fileName: info ? decodeURIComponent(info.displayName) : ""
    // The text shown; the file's name unless the view gives another.
    property string displayText: fileName
    // The icon shown, by name (tests read it): mediaRoot, image, notVerified,
    // verifyFailed, verified, verifying or video.
    readonly property string iconName: {
        if (!info)
            return ""
        if (info.itemType === 16)
            return "mediaRoot"
        if (/\.(jpg|jpeg|png|bmp)$/i.test(info.displayName))
            return "image"
        switch (info.itemStatus) {
        case 6: return "notVerified"
        case 5: return "verifyFailed"
        case 4: return "verified"
        case 7: return "verifying"
        default: return "video"
        }
    }
    readonly property bool bright: selected || mouseArea.containsMouse

    height: 24

    Rectangle {
        anchors.fill: parent
        color: row.selected ? "#2f4f6f" : (mouseArea.containsMouse ? "#2a2a2a" : "transparent")
    }

    Text {
        textFormat: Text.PlainText
        id: arrow
        x: row.depth * 16 + 2
        anchors.verticalCenter: parent.verticalCenter
        visible: row.expandable
        text: row.expanded ? "\u25be" : "\u25b8"
        color: "#cfcfcf"
        font.pixelSize: 12
    }

    Rectangle {
        id: icon
        objectName: "resourceItemIcon"
        x: row.depth * 16 + 16
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        radius: row.iconName === "mediaRoot" ? 2 : 9
        opacity: row.bright ? 1.0 : 0.8
        color: {
            switch (row.iconName) {
            case "mediaRoot": return "#7a8a9a"
            case "image": return "#8a6fc0"
            case "notVerified": return "#8c8c8c"
            case "verifyFailed": return "#d04040"
            case "verified": return "#3aa655"
            case "verifying": return "#d0a030"
            default: return "#3f7fbf"
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            color: "#ffffff"
            font.pixelSize: 11
            font.bold: true
            text: {
                switch (row.iconName) {
                case "notVerified": return "?"
                case "verifyFailed": return "\u2715"
                case "verified": return "\u2713"
                case "verifying": return "\u2026"
                case "image": return "\u25a3"
                case "mediaRoot": return "\u25a4"
                default: return "\u25b6"
                }
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "resourceItemName"
        anchors { left: icon.right; leftMargin: 6; right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        text: row.displayText
        elide: Text.ElideRight
        font.pixelSize: 12
        color: row.bright ? "#ffffff" : "#c8c8c8"
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        preventStealing: true
        drag.target: row.info && row.info.itemType === 18 ? dragProxy : null
        onPressed: if (row.view) row.view.pressRow(row, mouse)
        onReleased: {
            if (row.view)
                row.view.releaseRow(row, mouse)
            if (dragProxy.Drag.active)
                dragProxy.Drag.drop()
            dragProxy.x = 0
            dragProxy.y = 0
        }
        onDoubleClicked: if (row.view) row.view.doubleClickRow(row)
        onClicked: if (row.expandable && mouse.x < icon.x) row.view.toggleRow(row)
        onPositionChanged: if (drag.active && row.view) row.view.autoScroll(row, mouse)
    }

    // What a drag carries: the view's drag list, refilled from the
    // selection's file rows when the drag starts.
    Item {
        id: dragProxy
        width: 1
        height: 1
        Drag.active: mouseArea.drag.active && row.view !== null && row.view.canDrag()
        Drag.source: row.view ? row.view.dragSource : null
        Drag.keys: ["corvane/resource-items"]
        Drag.dragType: Drag.Internal
    }
}
