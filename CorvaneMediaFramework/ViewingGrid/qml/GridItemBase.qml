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
        Text { anchors.centerIn: parent; text: "\u00d7"; color: "white"; font.pixelSize: 14 }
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
