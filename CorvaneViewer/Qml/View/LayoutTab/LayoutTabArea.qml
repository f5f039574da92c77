import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import Corvane.Define 1.0

// The window's tabs of layouts and sequences over the grids that show them:
// the tab bar, one LayoutTabPage per tab (only the current one shown and
// holding streams) and the rules of opening and closing. The tabs
// themselves are the layout navigation's list; this file keeps the pages
// and the current tab in step with it.
Item {
    id: area
    objectName: "layoutTabArea"

    property var navigation: typeof layoutNavigationViewModel !== "undefined" ? layoutNavigationViewModel : null
    readonly property var tabModel: navigation ? navigation.layoutTabModel : null
    property bool active: true
    // The window's actions, handed to every tab's grid.
    property var actions: null
    property bool fullScreen: false
    property bool displayOsd: true
    property int currentIndex: 0
    property int pagesVersion: 0
    readonly property var currentPage: (pagesVersion, pageAt(currentIndex))
    readonly property var currentGrid: currentPage ? currentPage.grid : null

    // The shown tab's grid edits, for the layout tree's copy of the layout.
    signal itemsAdded(string layoutId, var items)
    signal itemsRemoved(string layoutId, var itemIds)
    signal itemsUpdated(string layoutId, var items)
    signal layoutPropertyUpdated(string layoutId, var layoutModel)
    // Layouts whose tabs closed with unsaved edits.
    signal tabsClosedWithoutSave(var layoutIds)
    signal fullScreenRequested(bool onOff)

    function pageAt(index) { return index >= 0 && index < pages.count ? pages.itemAt(index) : null }
    function indexOf(uuid) {
        for (var i = 0; i < pages.count; ++i) {
            var page = pages.itemAt(i)
            if (page && page.uuid === uuid)
                return i
        }
        return -1
    }
    function selectTab(index) {
        if (index >= 0 && index < pages.count)
            currentIndex = index
    }
    function newTab() { if (navigation) navigation.makeNewTab() }

    // A layout from the layout tree, a drop or another window: its tab is
    // selected, or a new tab shows it.
    function openLayout(uuid, name, layoutViewModel) {
        if (!navigation)
            return
        var at = indexOf(uuid)
        if (at < 0) {
            navigation.addTab(ItemType.Layout, name, uuid)
            at = indexOf(uuid)
        }
        var page = pageAt(at)
        if (page && !page.bound)
            page.bindLayout(layoutViewModel)
        selectTab(at)
    }
    function openSequence(uuid, name) {
        if (!navigation)
            return
        var at = indexOf(uuid)
        if (at < 0) {
            navigation.addTab(ItemType.Sequence, name, uuid)
            at = indexOf(uuid)
            var page = pageAt(at)
            if (page)
                page.restartSequence()
        }
        selectTab(at)
    }
    // Stored layouts dropped on a grid open in tabs of their own.
    function openStoredLayouts(list) {
        for (var i = 0; i < list.length; ++i) {
            navigation.loadFromCoreService(list[i].itemId)
            openLayout(list[i].itemId, list[i].name, navigation.layoutViewModel)
        }
    }
    function openStoredSequences(list) {
        for (var i = 0; i < list.length; ++i)
            openSequence(list[i].itemId, list[i].name)
    }

    function unsavedLayoutAt(index) {
        var page = pageAt(index)
        return page && !page.isSequence && !page.saveStatus ? page.uuid : ""
    }
    function closeTabAt(index) {
        var page = pageAt(index)
        if (!page || !navigation)
            return
        var unsaved = unsavedLayoutAt(index)
        navigation.closeTab(page.uuid)
        if (unsaved !== "")
            tabsClosedWithoutSave([unsaved])
    }
    function closeCurrentTab() { closeTabAt(currentIndex) }
    // The tab menu's saves and the sequence's pause, for tab `index`.
    function saveTab(index) {
        var page = pageAt(index)
        if (page && page.grid)
            page.grid.saveLayout()
    }
    function saveTabAs(index) {
        var page = pageAt(index)
        if (page && page.grid)
            page.grid.saveAsDialog()
    }
    function setTabPaused(index, on) {
        var page = pageAt(index)
        if (page)
            page.setPaused(on)
    }
    function closeAllBut(index) {
        var page = pageAt(index)
        if (!page || !navigation)
            return
        var unsaved = []
        for (var i = 0; i < pages.count; ++i) {
            var id = i === index ? "" : unsavedLayoutAt(i)
            if (id !== "" && id !== page.uuid)
                unsaved.push(id)
        }
        navigation.closeAllButThis(page.uuid)
        selectTab(indexOf(page.uuid))
        if (unsaved.length > 0)
            tabsClosedWithoutSave(unsaved)
    }

    // A renamed or edited sequence starts again from its first layout.
    function restartSequence(uuid, name) {
        for (var i = 0; i < pages.count; ++i) {
            var page = pages.itemAt(i)
            if (!page || page.uuid !== uuid || !page.isSequence)
                continue
            var tab = tabModel ? tabModel.at(i) : null
            if (tab && name !== undefined && name !== "")
                tab.text = name
            page.restartSequence()
        }
    }

    Connections {
        target: area.navigation
        ignoreUnknownSignals: true
        // A new tab: the navigation has just made its empty layout.
        function onLayoutViewModelChanged() {
            var layout = area.navigation.layoutViewModel
            var at = area.indexOf(layout.layoutId)
            var page = area.pageAt(at)
            if (page && !page.bound)
                page.bindLayout(layout)
            area.selectTab(at)
        }
        function onLayoutOpen(layoutId, layoutName, layoutViewModel) {
            area.openLayout(layoutId, layoutName, layoutViewModel)
        }
        function onSequenceOpen(sequenceId, sequenceName) { area.openSequence(sequenceId, sequenceName) }
        function onLayoutNameChanged(layoutId, layoutName) {
            for (var i = 0; area.tabModel && i < area.tabModel.count; ++i) {
                var tab = area.tabModel.at(i)
                if (tab && tab.uuid === layoutId)
                    tab.text = layoutName
            }
        }
        function onSequenceSaved(sequenceId, sequenceName) { area.restartSequence(sequenceId, sequenceName) }
        function onMediaOpen(type, itemId, channelNumber) {
            var grid = area.currentGrid
            if (!grid)
                return
            if (type === ItemType.Camera)
                grid.addNewVideoChannel(itemId, channelNumber, false, 0, "", false, "", false)
            else if (type === ItemType.WebPage)
                grid.addNewWebpage(itemId)
            else if (type === ItemType.LocalFile)
                grid.addNewLocalFile(itemId)
        }
        function onListMediaOpen(dragItemListModel) { if (area.currentGrid) area.currentGrid.addNewDragItems(dragItemListModel) }
        function onGridItemsMediaOpen(items) { if (area.currentGrid) area.currentGrid.addNewGridItems(items) }
    }
    // The USB PTZ keyboard's tab buttons (screen mode, MoveLayoutTab1 to
    // MoveLayoutTab8: 13 to 20) select tab 1 to 8 of the window that has the
    // focus, when that many tabs are open.
    readonly property bool windowActive: Window.active
    Connections {
        target: typeof gControllerManager !== "undefined" ? gControllerManager : null
        ignoreUnknownSignals: true
        function onButtonChanged(controllerMode, controllerButtonAction) {
            if (controllerMode !== 0 || !area.windowActive)
                return
            if (controllerButtonAction >= 13 && controllerButtonAction <= 20)
                area.selectTab(controllerButtonAction - 13)
        }
    }

    Connections {
        target: typeof sequenceAddViewModel !== "undefined" ? sequenceAddViewModel : null
        ignoreUnknownSignals: true
        function onSequenceInfoChanged(sequenceName, sequenceId) { area.restartSequence(sequenceId, sequenceName) }
    }

    // The frame rates of the shown grid, for the window's statistics.
    Timer {
        objectName: "fpsReportTimer"
        interval: 10000
        repeat: true
        running: area.active
        onTriggered: {
            if (!area.currentGrid || typeof mainViewModel === "undefined" || !mainViewModel)
                return
            var live = 0
            var playback = 0
            var videos = area.currentGrid.videoItems()
            for (var i = 0; i < videos.length; ++i) {
                if (videos[i].player.seekable)
                    playback += videos[i].player.videoFps
                else
                    live += videos[i].player.videoFps
            }
            mainViewModel.updateTotalFps(live, playback)
        }
    }

    Shortcut {
        objectName: "closeTabShortcut"
        sequence: "Ctrl+W"
        enabled: area.active && area.visible
        onActivated: area.closeCurrentTab()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        LayoutTabBar {
            Layout.fillWidth: true
            Layout.preferredHeight: area.fullScreen ? 0 : implicitHeight
            visible: !area.fullScreen
            area: area
            tabModel: area.tabModel
            currentIndex: area.currentIndex
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Repeater {
                id: pages
                model: area.tabModel
                delegate: LayoutTabPage {
                    anchors.fill: parent
                    uuid: model.uuid
                    itemType: model.itemType
                    navigation: area.navigation
                    actions: area.actions
                    shown: area.active && index === area.currentIndex
                    fullScreen: area.fullScreen
                    displayOsd: area.displayOsd
                    onItemsAdded: area.itemsAdded(layoutId, items)
                    onItemsRemoved: area.itemsRemoved(layoutId, itemIds)
                    onItemsUpdated: area.itemsUpdated(layoutId, items)
                    onLayoutPropertyUpdated: area.layoutPropertyUpdated(layoutId, layoutModel)
                    onLayoutDropped: area.openStoredLayouts(layoutItems)
                    onSequenceDropped: area.openStoredSequences(sequenceItems)
                    onFullScreenRequested: area.fullScreenRequested(onOff)
                    onSavedAs: area.tabsClosedWithoutSave([previousLayoutId])
                }
                // Every new tab is shown; a removed one leaves its neighbour.
                onItemAdded: { area.pagesVersion++; area.currentIndex = index }
                onItemRemoved: {
                    area.pagesVersion++
                    if (area.currentIndex >= count)
                        area.currentIndex = Math.max(0, count - 1)
                    else if (index < area.currentIndex)
                        area.currentIndex--
                }
            }
        }
    }
}
