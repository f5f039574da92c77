import QtQuick 2.15
import Corvane.Define 1.0

// What one tab shows: a layout in its own viewing grid, or a sequence in two
// grids, one shown while the other is prepared. Only a shown page opens
// streams: the tiles of a hidden page go to sleep (their grid's own sleep
// time) and wake where they were when it is shown, a tile in playback at
// its position; its tiles and unsaved edits stay.
Item {
    id: page
    objectName: "layoutTabPage_" + uuid

    property string uuid: ""
    property int itemType: ItemType.Layout
    property bool shown: false
    property var navigation: null
    // The window's actions, for the grids' menus.
    property var actions: null
    property bool fullScreen: false
    property bool displayOsd: true
    // The layout grid was given its layout (a new tab gets it only after
    // the tab exists).
    property bool bound: false

    readonly property bool isSequence: itemType === ItemType.Sequence
    readonly property var grid: isSequence ? (front === 0 ? gridA.item : gridB.item) : gridA.item
    readonly property var layout: !isSequence && gridA.item ? gridA.item.layout : null
    readonly property bool saveStatus: layout ? layout.saveStatus : true

    // Sequence playback: the entries (layoutId, delayMs in seconds, order),
    // the one shown, and the grid that shows it.
    property var entries: []
    property int position: 0
    property int front: 0
    property bool paused: false
    readonly property int dwellSeconds: entries.length > 0 ? Math.max(1, entries[position].delayMs) : 0
    // Tests shorten the time a sequence step is prepared ahead.
    property int prepareAheadSeconds: 5

    signal itemsAdded(string layoutId, var items)
    signal itemsRemoved(string layoutId, var itemIds)
    signal itemsUpdated(string layoutId, var items)
    signal layoutPropertyUpdated(string layoutId, var layoutModel)
    signal layoutDropped(var layoutItems)
    signal sequenceDropped(var sequenceItems)
    signal fullScreenRequested(bool onOff)
    // The tab's layout was saved under a new name: the tab shows the copy,
    // and the layout it showed keeps what the core holds.
    signal savedAs(string previousLayoutId)

    visible: shown

    function bindLayout(layoutViewModel) {
        if (!gridA.item || !layoutViewModel)
            return
        gridA.item.cleanUpForSequence()
        gridA.item.setLayout(layoutViewModel)
        bound = true
    }

    // --- sequence ------------------------------------------------------------
    function gridAt(which) { return which === 0 ? gridA.item : gridB.item }
    function loadEntry(target, index) {
        if (!target || !navigation || index < 0 || index >= entries.length)
            return
        navigation.loadFromCoreService(entries[index].layoutId)
        target.cleanUpForSequence()
        target.setLayout(navigation.layoutViewModel)
    }
    function nextPosition() { return entries.length > 0 ? (position + 1) % entries.length : 0 }
    function stopTimers() {
        prepareTimer.stop()
        switchTimer.stop()
    }
    function startTimers() {
        stopTimers()
        if (!isSequence || paused || !shown || entries.length === 0)
            return
        prepareTimer.interval = Math.max(0, dwellSeconds - prepareAheadSeconds) * 1000
        switchTimer.interval = dwellSeconds * 1000
        prepareTimer.start()
        switchTimer.start()
    }
    // From the first entry; a paused sequence shows it and stays paused.
    function restartSequence() {
        if (!isSequence || !navigation)
            return
        stopTimers()
        entries = navigation.getLayoutListOfSequence(uuid)
        position = 0
        front = 0
        if (gridB.item)
            gridB.item.cleanUpForSequence()
        if (entries.length > 0)
            loadEntry(gridA.item, 0)
        else if (gridA.item)
            gridA.item.cleanUpForSequence()
        bound = true
        startTimers()
    }
    function setPaused(on) {
        paused = on
        if (paused)
            stopTimers()
        else
            startTimers()
    }
    Timer {
        id: prepareTimer
        objectName: "sequencePrepareTimer"
        repeat: false
        onTriggered: page.loadEntry(page.gridAt(1 - page.front), page.nextPosition())
    }
    Timer {
        id: switchTimer
        objectName: "sequenceSwitchTimer"
        repeat: false
        onTriggered: {
            var old = page.gridAt(page.front)
            page.position = page.nextPosition()
            page.front = 1 - page.front
            // The grid that was shown gives its streams back; it is loaded
            // again before its next turn.
            if (old)
                old.cleanUpForSequence()
            page.startTimers()
        }
    }

    onShownChanged: {
        updateMedia()
        if (shown)
            startTimers()
        else
            stopTimers()
    }
    function updateMedia() {
        var grids = [gridA.item, gridB.item]
        for (var i = 0; i < grids.length; ++i) {
            if (!grids[i])
                continue
            if (shown)
                grids[i].restoreMedia()
            else
                grids[i].suspendMedia()
        }
    }

    Loader {
        id: gridA
        objectName: "tabGridLoaderA"
        anchors.fill: parent
        visible: !page.isSequence || page.front === 0
        source: "qrc:/CorvaneViewingGrid/ViewingGrid.qml"
        onLoaded: page.prepareGrid(item)
    }
    Loader {
        id: gridB
        objectName: "tabGridLoaderB"
        anchors.fill: parent
        active: page.isSequence
        visible: page.isSequence && page.front === 1
        source: "qrc:/CorvaneViewingGrid/ViewingGrid.qml"
        onLoaded: page.prepareGrid(item)
    }

    function prepareGrid(item) {
        item.isSequence = Qt.binding(function () { return page.isSequence })
        item.fullScreen = Qt.binding(function () { return page.fullScreen })
        item.displayOsd = Qt.binding(function () { return page.displayOsd })
        item.actions = Qt.binding(function () { return page.actions })
        if (!page.shown)
            item.suspendMedia()
    }

    Connections {
        target: gridA.item
        ignoreUnknownSignals: true
        enabled: !page.isSequence
        function onItemsAdded(items) { page.itemsAdded(page.layout.layoutId, items) }
        function onItemsRemoved(itemIds) { page.itemsRemoved(page.layout.layoutId, itemIds) }
        function onItemsUpdated(items) { page.itemsUpdated(page.layout.layoutId, items) }
        function onLayoutPropertyUpdated(layoutModel) { page.layoutPropertyUpdated(page.layout.layoutId, layoutModel) }
    }
    Connections {
        target: page.layout
        function onSavedAs(previousLayoutId, layoutId, name) {
            if (page.navigation)
                page.navigation.retargetTab(previousLayoutId, layoutId, name)
            page.savedAs(previousLayoutId)
        }
    }
    Connections {
        target: page.grid
        ignoreUnknownSignals: true
        function onLayoutDropped(layoutItems) { page.layoutDropped(layoutItems) }
        function onSequneceDropped(sequenceItems) { page.sequenceDropped(sequenceItems) }
        function onShowFullscreen(onOff) { page.fullScreenRequested(onOff) }
    }
}
