import QtQuick 2.15
import CorvaneMediaFramework 1.0

// The menu of empty grid space; its entries, and when each is shown, are
// LayoutMenuModel's table.
ModelMenu {
    id: menu
    objectName: "layoutMenu"

    property var grid: null

    model: LayoutMenuModel { id: layoutMenuModel; grid: menu.grid }

    // What the entries show follows the grid while the menu is open (the
    // window answers full screen by setting the grid's).
    Connections {
        target: menu.grid
        function onFullScreenChanged() { layoutMenuModel.prepare() }
        function onIsEditableChanged() { layoutMenuModel.prepare() }
    }
    Connections {
        target: menu.grid ? menu.grid.layout : null
        function onSaveStatusChanged() { layoutMenuModel.prepare() }
        function onLockedChanged() { layoutMenuModel.prepare() }
        function onVideoStatusChanged() { layoutMenuModel.prepare() }
    }

    function openAt(x, y) {
        layoutMenuModel.prepare()
        popup(grid, x, y)
    }
}
