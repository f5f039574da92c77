import QtQuick 2.15
import QtQuick.Controls 2.15

// "moveTo": the groups of the window's group list; an entry moves the
// selected cameras and web pages into that group. Enabled when there is a
// group; administrators only.
Menu {
    id: moveToMenu
    objectName: "resourceMenuMoveTo"
    // The menu this one hangs in: an entry closes it before moving.
    property var owner
    property var view
    title: qsTranslate("CorvaneLinguist", "moveTo")
    enabled: view && view.isAdmin && groupEntries.count > 0

    Instantiator {
        id: groupEntries
        model: typeof resourceViewModel !== "undefined" && resourceViewModel
               ? resourceViewModel.contextMenuGroupListSortModel : null
        delegate: MenuItem {
            objectName: "resourceMenuMoveTo_" + model.groupId
            text: model.groupName
            onTriggered: {
                const view = moveToMenu.view
                const group = model.groupId
                moveToMenu.owner.close()
                view.moveGroup(group)
            }
        }
        onObjectAdded: moveToMenu.insertItem(index, object)
        onObjectRemoved: moveToMenu.removeItem(object)
    }
}
