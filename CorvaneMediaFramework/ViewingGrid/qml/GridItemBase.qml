import QtQuick 2.15
import CorvaneMediaFramework 1.0

// Common part of every tile of the viewing grid: its own item model, where
// its cells lie on screen, selection and focus, dragging state and the
// fade in and out.
Item {
    id: base

    property var grid: null
    property MediaLayoutItemViewModel itemModel: MediaLayoutItemViewModel {}
    property bool isVideoItem: false
    property bool isZoomTarget: false
    readonly property bool isEditable: grid ? grid.isEditable : false
    readonly property bool isBackground: itemModel.itemType === MediaLayoutItemViewModel.Image && itemModel.imageBackground
    property bool selected: false
    property bool focused: false
    property bool moving: false
    property bool resizing: false
    property bool closing: false
    property bool hiddenBySingleView: false
    // What the tile's player calls its media (video tiles and zoom targets).
    property string mediaName: ""
    readonly property string itemName: caption.itemName(itemModel.itemType, mediaName, itemModel.webPageName,
                                                        itemModel.localResource)
    // The tile's overlay controls (close, zoom) are those of the focused tile.
    readonly property bool controlsShown: focused
    // A tile that shows its name in a bar of its own (a web page's toolbar)
    // gets no floating name label over that bar.
    property bool showsOwnName: false
    property rect dragRect: Qt.rect(0, 0, 0, 0)
    property rect targetCells: Qt.rect(itemModel.column, itemModel.row, itemModel.columnCount, itemModel.rowCount)
    property int fadeInDuration: 150
    readonly property rect cells: Qt.rect(itemModel.column, itemModel.row, itemModel.columnCount, itemModel.rowCount)
    readonly property rect gridRect: grid ? Qt.rect(itemModel.column * grid.cellWidth + grid.gridX,
                                                    itemModel.row * grid.cellHeight + grid.gridY,
                                                    itemModel.columnCount * grid.cellWidth,
                                                    itemModel.rowCount * grid.cellHeight)
                                          : Qt.rect(0, 0, 0, 0)

    signal modelPropertyChanged(var item)
    signal closeRequested(var item)

    x: (moving || resizing) ? dragRect.x : gridRect.x
    y: (moving || resizing) ? dragRect.y : gridRect.y
    width: (moving || resizing) ? dragRect.width : gridRect.width
    height: (moving || resizing) ? dragRect.height : gridRect.height
    z: moving ? 3 : (isBackground ? 0 : 1)
    opacity: 0
    visible: !hiddenBySingleView

    Component.onCompleted: fadeIn.start()

    NumberAnimation { id: fadeIn; target: base; property: "opacity"; to: moving ? 0.5 : 1.0
                      duration: (grid && grid.animationsEnabled) ? base.fadeInDuration : 0 }
    SequentialAnimation {
        id: fadeOut
        NumberAnimation { target: base; property: "opacity"; to: 0; duration: (grid && grid.animationsEnabled) ? 150 : 0 }
        ScriptAction { script: base.destroy() }
    }
    onMovingChanged: if (!closing) opacity = moving ? 0.5 : 1.0

    // Called by the grid when the item leaves the layout.
    function close(fade) {
        closing = true
        if (typeof closeMedia === "function")
            closeMedia()
        if (fade)
            fadeOut.start()
        else
            base.destroy()
    }

    GridTileCaption { id: caption }

    // The tile's name: with its overlay controls, or always while the
    // window shows item names on every tile.
    Rectangle {
        id: nameLabel
        objectName: "tileName"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 4
        width: Math.min(nameText.implicitWidth + 12, Math.max(0, base.width - 64))
        height: nameText.implicitHeight + 6
        radius: 3
        color: "#c0303030"
        z: 11
        visible: base.itemName !== "" && !base.showsOwnName
                 && caption.nameVisible(base.controlsShown, base.grid ? base.grid.displayOsd : false,
                                        base.moving || base.resizing, base.width, base.height)
        readonly property alias text: nameText.text
        Text {
            textFormat: Text.PlainText
            id: nameText
            anchors.verticalCenter: parent.verticalCenter
            x: 6
            width: parent.width - 12
            text: base.itemName
            color: "white"
            font.pixelSize: 12
            elide: Text.ElideRight
        }
    }

    // The close button of the focused tile.
    Rectangle {
        objectName: "tileCloseButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 4
        width: 20; height: 20; radius: 3
        color: "#c0303030"
        z: 11
        visible: base.focused && base.isEditable && base.width > 60 && base.height > 40
        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "\u00d7"; color: "white"; font.pixelSize: 14 }
        MouseArea { anchors.fill: parent; onClicked: if (base.grid) base.grid.removeOneItem(base) }
    }

    // Selection tint and focus frame.
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: base.focused ? 2 : (base.selected ? 1 : 0)
        border.color: base.focused ? "#3d8bfd" : "#8ab4f8"
        z: 10
        visible: base.grid && base.grid.guidesVisible && (base.focused || base.selected)
    }
}
