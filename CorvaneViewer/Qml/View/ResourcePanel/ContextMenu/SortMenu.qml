import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.ResourceTree 1.0

// The sort sub-menu: by channel numbers (checked while that order is on)
// or by names; the setting re-sorts every tree.
Menu {
    id: sortMenu
    objectName: "resourceMenuSort"
    property var view
    title: qsTranslate("CorvaneLinguist", "Sort")

    MenuItem {
        objectName: "resourceMenuSortByChannel"
        text: qsTranslate("CorvaneLinguist", "Sort by channel numbers")
        checkable: true
        checked: TreeSortSetting.sortByChannelNumber
        onTriggered: sortMenu.view.sortByChannelNumbers()
    }
    MenuItem {
        objectName: "resourceMenuSortByName"
        text: qsTranslate("CorvaneLinguist", "Sort by names")
        checkable: true
        checked: !TreeSortSetting.sortByChannelNumber
        onTriggered: sortMenu.view.sortByNames()
    }
}
