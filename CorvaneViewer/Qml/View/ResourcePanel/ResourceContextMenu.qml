import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneMediaFramework 1.0
import Corvane.ViewerMenus 1.0

// The menus of a tree panel (the resource tree or the layout tree): which
// menu a right click opens and its entries are TreeMenuModel's tables; this
// item only opens the one menu that draws them, named after the menu shown
// ("cameraMenu", "layoutTreeLayoutMenu" ...).
Item {
    id: chooser
    objectName: "resourceContextMenu"

    property var view
    // 0: the resource tree, 1: the layout tree.
    property int tree: 0
    property alias actions: treeMenu.actions
    property alias rights: treeMenu.rights
    property alias localSettings: treeMenu.localSettings
    property alias groups: treeMenu.groups
    property alias treeModel: treeMenu.treeModel
    property alias sequences: treeMenu.sequences
    readonly property bool opened: menu.opened
    readonly property alias menu: menu

    // The menu for `targetRow` (null: the space below the rows) with the
    // view's selection, at x, y of the panel.
    function popupMenu(targetRow, several, x, y) {
        var infos = []
        for (var i = 0; i < view.selectedRows.length; ++i)
            if (view.selectedRows[i].info)
                infos.push(view.selectedRows[i].info)
        var name = treeMenu.prepare(targetRow ? targetRow.info : null, infos)
        if (name === "")
            return
        menu.objectName = name
        menu.popup(chooser, x === undefined ? chooser.width / 2 : x, y === undefined ? 0 : y)
    }
    function close() { menu.close() }

    TreeMenuModel {
        id: treeMenu
        tree: chooser.tree
        view: chooser.view
    }
    ModelMenu {
        id: menu
        model: treeMenu
    }
}
