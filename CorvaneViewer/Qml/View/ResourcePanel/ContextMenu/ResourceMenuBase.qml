import QtQuick 2.15
import QtQuick.Controls 2.15

// What every resource-tree menu shares: the panel it acts on and the row it
// was opened on, copied when it opens (the tree may make its rows again
// while the menu is open).
Menu {
    id: menu

    property var view
    property string uuid: ""
    property string displayName: ""
    property int itemType: -1

    // The entry that opens a sub-menu is named after it ("resourceMenuSort"
    // opens from "resourceMenuSortItem"), so tests can point at it.
    delegate: MenuItem { objectName: subMenu ? subMenu.objectName + "Item" : "" }

    // The two parts of a channel uuid ("<device id>_<channel id>").
    readonly property string deviceId: uuid.split("_")[0]
    readonly property string channelId: uuid.indexOf("_") >= 0 ? uuid.substring(uuid.indexOf("_") + 1) : ""

    // Menus whose entries depend on the selection read it here, when the
    // menu opens.
    function prepare() {}

    function openFor(info, x, y) {
        uuid = info.uuid
        displayName = info.displayName
        itemType = info.itemType
        prepare()
        popup(x, y)
    }
}
