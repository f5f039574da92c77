import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneMediaFramework 1.0

// The menu of a tile, or of the selection when several tiles are selected.
Menu {
    id: menu
    objectName: "itemMenu"

    property var grid: null
    property var items: []
    readonly property var first: items.length > 0 ? items[0] : null
    readonly property bool single: items.length === 1 && !!first
    readonly property bool editable: grid ? grid.isEditable : false
    readonly property bool video: single && first.isVideoItem
    readonly property bool camera: single && first.isVideoItem && first.isCamera
    readonly property bool image: single && first.itemModel.itemType === MediaLayoutItemViewModel.Image
    readonly property bool web: single && first.itemModel.itemType === MediaLayoutItemViewModel.Webpage

    function openFor(tiles, x, y) {
        items = tiles
        popup(grid, x, y)
    }

    MenuItem {
        objectName: "itemMenuNewTab"
        text: qsTranslate("CorvaneLinguist", "Open in New Tab")
        visible: menu.grid && !menu.grid.standalone
        height: visible ? implicitHeight : 0
        onTriggered: menu.grid.openInNewTab(menu.items)
    }
    MenuItem {
        objectName: "itemMenuNewWindow"
        text: qsTranslate("CorvaneLinguist", "Open in New Window")
        visible: menu.grid && !menu.grid.standalone
        height: visible ? implicitHeight : 0
        onTriggered: menu.grid.openInNewWindow(menu.items)
    }
    MenuItem {
        objectName: "itemMenuZoom"
        text: qsTranslate("CorvaneLinguist", "Zoom")
        visible: menu.video
        height: visible ? implicitHeight : 0
        enabled: menu.editable
        onTriggered: menu.first.createZoomTarget()
    }
    Menu {
        title: qsTranslate("CorvaneLinguist", "Rotate")
        enabled: menu.video && menu.editable
        MenuItem { text: "0"; onTriggered: menu.grid.rotateItem(menu.first, 0) }
        MenuItem { text: "90"; onTriggered: menu.grid.rotateItem(menu.first, 90) }
        MenuItem { text: "180"; onTriggered: menu.grid.rotateItem(menu.first, 180) }
        MenuItem { text: "270"; onTriggered: menu.grid.rotateItem(menu.first, 270) }
    }
    Menu {
        title: qsTranslate("CorvaneLinguist", "Video Fill Mode")
        enabled: menu.editable
        MenuItem { text: qsTranslate("CorvaneLinguist", "Stretch")
                   onTriggered: menu.grid.setItemsFillMode(menu.items, MediaLayoutItemViewModel.Stretch) }
        MenuItem { text: qsTranslate("CorvaneLinguist", "Preserve Aspect Ratio")
                   onTriggered: menu.grid.setItemsFillMode(menu.items, MediaLayoutItemViewModel.PreserveAspectRatio) }
    }
    Menu {
        title: qsTranslate("CorvaneLinguist", "Video Profile")
        enabled: menu.editable && (menu.camera || !menu.single)
        MenuItem { text: qsTranslate("CorvaneLinguist", "Auto")
                   onTriggered: menu.grid.setItemsProfile(menu.items, MediaLayoutItemViewModel.Auto) }
        MenuItem { text: qsTranslate("CorvaneLinguist", "Primary profile")
                   onTriggered: menu.grid.setItemsProfile(menu.items, MediaLayoutItemViewModel.High) }
        MenuItem { text: qsTranslate("CorvaneLinguist", "Secondary profile")
                   onTriggered: menu.grid.setItemsProfile(menu.items, MediaLayoutItemViewModel.Low) }
    }
    MenuItem {
        objectName: "itemMenuBackground"
        text: qsTranslate("CorvaneLinguist", "Background")
        checkable: true
        checked: menu.image && menu.first.itemModel.imageBackground
        visible: menu.image
        height: visible ? implicitHeight : 0
        enabled: menu.editable
        onTriggered: menu.grid.setImageBackground(menu.first, checked)
    }
    MenuItem {
        text: qsTranslate("CorvaneLinguist", "Camera Setup")
        visible: menu.camera && menu.grid && !menu.grid.standalone
        height: visible ? implicitHeight : 0
        onTriggered: menu.grid.cameraSetupOpenTriggered([menu.first.itemModel])
    }
    MenuItem {
        text: qsTranslate("CorvaneLinguist", "Webpage Setting")
        visible: menu.web
        height: visible ? implicitHeight : 0
        onTriggered: menu.grid.webpageSettingTriggered(menu.first.itemModel.webPageId)
    }
    MenuItem {
        objectName: "itemMenuClose"
        text: qsTranslate("CorvaneLinguist", "Close")
        enabled: menu.editable
        onTriggered: menu.single ? menu.grid.removeOneItem(menu.first) : menu.grid.removeSelectedItems()
    }
}
