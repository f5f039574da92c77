import QtQuick 2.15
import QtQuick.Controls 2.15
import "ContextMenu"

// The context menus of the resource tree, one per kind of row, and the
// choice among them: popupMenu picks the menu for the row's type (or for a
// selection of several rows) and opens it at the given panel position.
// Each menu copies the row's uuid and name when it opens: the tree may make
// its rows again while a menu is open.
Item {
    id: chooser
    objectName: "resourceContextMenu"

    property var view
    readonly property bool opened: rootMenu.opened || groupMenu.opened || cameraMenu.opened || webpageMenu.opened
                                   || localFileRootMenu.opened || localFileMenu.opened || multiItemMenu.opened
                                   || multiChannelMenu.opened

    // The menu for a row of `type`, or for the current selection when
    // `several`; null when the row has none (the resource root for a user
    // who is not an administrator, folders, the web-page root).
    function menuFor(type, several) {
        if (several) {
            var count = view.selectedRows.length
            if (view.selectedOfType(view.typeLocalFile).length === count)
                return multiItemMenu
            if (view.selectedOfType(view.typeGroup).length > 0)
                return multiItemMenu
            return multiChannelMenu
        }
        if (type === view.typeResourceRoot)
            return view.isAdmin ? rootMenu : null
        if (type === view.typeGroup)
            return groupMenu
        if (type === view.typeCamera)
            return cameraMenu
        if (type === view.typeWebPage)
            return webpageMenu
        if (type === view.typeLocalFileRoot)
            return localFileRootMenu
        if (type === view.typeLocalFile)
            return localFileMenu
        return null
    }

    function popupMenu(targetRow, several, x, y) {
        var menu = menuFor(targetRow.info.itemType, several)
        if (menu)
            menu.openFor(targetRow.info, x === undefined ? chooser.width / 2 : x, y === undefined ? 0 : y)
    }
    function close() {
        var menus = [rootMenu, groupMenu, cameraMenu, webpageMenu, localFileRootMenu, localFileMenu, multiItemMenu,
                     multiChannelMenu]
        for (var i = 0; i < menus.length; ++i)
            menus[i].close()
    }

    RootMenu { id: rootMenu; view: chooser.view }
    GroupMenu { id: groupMenu; view: chooser.view }
    CameraMenu { id: cameraMenu; view: chooser.view }
    WebpageMenu { id: webpageMenu; view: chooser.view }
    LocalFileRootMenu { id: localFileRootMenu; view: chooser.view }
    LocalFileMenu { id: localFileMenu; view: chooser.view }
    MultiItemMenu { id: multiItemMenu; view: chooser.view }
    MultiChannelMenu { id: multiChannelMenu; view: chooser.view }
}
