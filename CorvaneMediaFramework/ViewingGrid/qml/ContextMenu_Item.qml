import QtQuick 2.15
import CorvaneMediaFramework 1.0

// The menu of a tile, or of the selection when several tiles are selected.
// Its entries, and when each is shown, are TileMenuModel's table.
ModelMenu {
    id: menu
    objectName: "itemMenu"

    property var grid: null
    property var items: []

    model: TileMenuModel {
        id: tileMenu
        grid: menu.grid
        actions: menu.grid ? menu.grid.actions : null
    }

    function openFor(tiles, x, y) {
        items = tiles
        tileMenu.prepare(tiles)
        popup(grid, x, y)
    }
}
