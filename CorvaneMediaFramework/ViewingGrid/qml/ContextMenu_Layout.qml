import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneMediaFramework 1.0

// The menu of empty grid space.
Menu {
    id: menu
    objectName: "layoutMenu"

    property var grid: null
    readonly property var layout: grid ? grid.layout : null
    readonly property bool editable: grid ? grid.isEditable : false
    readonly property bool hideSave: grid ? (grid.isMediaFileOnly || grid.isMaskingMode) : true

    MenuItem {
        objectName: "menuAutoFit"
        text: qsTranslate("CorvaneLinguist", "Auto Fit")
        visible: !(menu.grid && menu.grid.isMaskingMode)
        height: visible ? implicitHeight : 0
        onTriggered: menu.grid.setAutoFit()
    }
    MenuItem {
        objectName: "menuFullScreen"
        text: qsTranslate("CorvaneLinguist", "Full Screen")
        checkable: true
        // Follows the window: the window answers showFullscreen by setting
        // the grid's fullScreen.
        checked: menu.grid !== null && menu.grid.fullScreen
        visible: !(menu.grid && menu.grid.standalone)
        height: visible ? implicitHeight : 0
        onTriggered: {
            var on = !menu.grid.fullScreen
            checked = Qt.binding(function () { return menu.grid !== null && menu.grid.fullScreen })
            menu.grid.showFullscreen(on)
        }
    }
    MenuItem {
        objectName: "menuSaveLayout"
        text: qsTranslate("CorvaneLinguist", "Save Layout")
        visible: !menu.hideSave
        height: visible ? implicitHeight : 0
        enabled: menu.layout !== null && !menu.layout.saveStatus && menu.editable
        onTriggered: menu.grid.saveLayout()
    }
    MenuItem {
        objectName: "menuSaveLayoutAs"
        text: qsTranslate("CorvaneLinguist", "Save Layout As..")
        visible: !menu.hideSave
        height: visible ? implicitHeight : 0
        onTriggered: menu.grid.saveAsDialog()
    }
    MenuItem {
        objectName: "menuOpenMediaFiles"
        text: qsTranslate("CorvaneLinguist", "Open Media Files")
        enabled: menu.editable
        onTriggered: menu.grid.openMediaFileDialog()
    }
    MenuItem {
        objectName: "menuLock"
        text: qsTranslate("CorvaneLinguist", "Lock")
        checkable: true
        checked: menu.layout !== null && menu.layout.locked
        enabled: menu.grid !== null && !menu.grid.isShared
        onTriggered: menu.grid.setLock(checked)
    }
    Menu {
        title: qsTranslate("CorvaneLinguist", "Video Fill Mode")
        enabled: menu.editable
        MenuItem { objectName: "menuFillStretch"; text: qsTranslate("CorvaneLinguist", "Stretch")
                   onTriggered: menu.grid.setLayoutFillMode(MediaLayoutItemViewModel.Stretch) }
        MenuItem { objectName: "menuFillPreserve"; text: qsTranslate("CorvaneLinguist", "Preserve Aspect Ratio")
                   onTriggered: menu.grid.setLayoutFillMode(MediaLayoutItemViewModel.PreserveAspectRatio) }
    }
    Menu {
        title: qsTranslate("CorvaneLinguist", "Video Profile")
        enabled: menu.editable
        MenuItem { objectName: "menuProfileAuto"; text: qsTranslate("CorvaneLinguist", "Auto")
                   onTriggered: menu.grid.setLayoutProfile(MediaLayoutItemViewModel.Auto) }
        MenuItem { objectName: "menuProfileHigh"; text: qsTranslate("CorvaneLinguist", "Primary profile")
                   onTriggered: menu.grid.setLayoutProfile(MediaLayoutItemViewModel.High) }
        MenuItem { objectName: "menuProfileLow"; text: qsTranslate("CorvaneLinguist", "Secondary profile")
                   onTriggered: menu.grid.setLayoutProfile(MediaLayoutItemViewModel.Low) }
    }
    Menu {
        title: qsTranslate("CorvaneLinguist", "Cell Aspect Ratio")
        enabled: menu.editable
        MenuItem { objectName: "menuRatio169"; text: "16:9"; onTriggered: menu.grid.setCellRatio(160, 90) }
        MenuItem { objectName: "menuRatio43"; text: "4:3"; onTriggered: menu.grid.setCellRatio(160, 120) }
    }
    MenuItem {
        objectName: "menuVideoStatus"
        text: qsTranslate("CorvaneLinguist", "Video Status")
        checkable: true
        checked: menu.layout !== null && menu.layout.videoStatus
        onTriggered: menu.layout.videoStatus = checked
    }
}
