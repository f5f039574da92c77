import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The bookmarks beside the video wall ("bookmarkListViewModel"), newest
// first, filterable by text, camera and time; a double click opens the
// bookmark's camera in playback at its start.
Rectangle {
    id: view
    objectName: "bookmarkListView"
    color: "#1e2024"

    enum CameraFilterMode { AllCameras, OnLayout, SelectedCamera }
    enum TimeFilterMode { AnyTime, LastDay, Last7Days, Last30Days, SelectedOnTimeline }

    property var selectedViewingGrid: null
    property int cameraFilterMode: BookmarkListView.AllCameras
    property int timeFilterMode: BookmarkListView.AnyTime
    // The media controller's visible window (UTC ms).
    property real visibleStartTime: 0
    property real visibleEndTime: 0
    readonly property var viewModel: typeof bookmarkListViewModel !== "undefined" ? bookmarkListViewModel : null
    readonly property var listModel: viewModel ? viewModel.bookmarkListModel : null
    readonly property var proxy: viewModel ? viewModel.bookmarkListSortFilterProxyModel : null
    readonly property var rights: typeof userGroupModel !== "undefined" ? userGroupModel : null
    readonly property bool canPlayback: rights ? rights.playback : true
    readonly property bool canExport: rights ? rights.exportVideo : true
    readonly property alias list: bookmarkList

    signal openBookmarkPopup(string bookmarkId)
    signal bookmarkSelected(string bookmarkId)
    signal openBookmarkExportVideoPopup(string bookmarkId)
    signal refreshAllBookmarks()

    function setVisibleTime(startTime, endTime) {
        visibleStartTime = startTime
        visibleEndTime = endTime
        if (timeFilterMode === BookmarkListView.SelectedOnTimeline)
            applyTimeFilter()
    }
    // Makes that bookmark's row current; the list scrolls to it.
    function setSelectedBookmarkId(bookmarkId) {
        if (!viewModel)
            return
        var row = viewModel.proxyRowOf(bookmarkId)
        if (row >= 0)
            bookmarkList.currentIndex = row
    }

    function layoutKeys() {
        var keys = []
        var grid = selectedViewingGrid
        if (!grid || !grid.gridItems)
            return keys
        for (var i = 0; i < grid.gridItems.length; ++i) {
            var tile = grid.gridItems[i]
            if (tile && tile.isCamera && tile.itemModel)
                keys.push(tile.itemModel.deviceId + "_" + tile.itemModel.channelId)
        }
        return keys
    }
    function focusedKeys() {
        var tile = selectedViewingGrid ? selectedViewingGrid.focusedItem : null
        return tile && tile.isCamera && tile.itemModel ? [tile.itemModel.deviceId + "_" + tile.itemModel.channelId] : []
    }
    function applyCameraFilter() {
        if (!proxy)
            return
        if (cameraFilterMode === BookmarkListView.AllCameras) {
            proxy.cameraFilterEnabled = false
            proxy.updateFilter()
            return
        }
        proxy.cameraFilterEnabled = true
        proxy.setChannelList(cameraFilterMode === BookmarkListView.OnLayout ? layoutKeys() : focusedKeys())
    }
    // Today 00:00 local minus `days`, in UTC ms.
    function daysBack(days) {
        var now = new Date()
        return new Date(now.getFullYear(), now.getMonth(), now.getDate() - days).getTime()
    }
    function applyTimeFilter() {
        if (!proxy)
            return
        switch (timeFilterMode) {
        case BookmarkListView.AnyTime:
            proxy.datetimeFilterEnabled = false
            proxy.updateFilter()
            return
        case BookmarkListView.LastDay: proxy.datetimeFilterEnabled = true; proxy.setUtcFilter(daysBack(1), 0); return
        case BookmarkListView.Last7Days: proxy.datetimeFilterEnabled = true; proxy.setUtcFilter(daysBack(7), 0); return
        case BookmarkListView.Last30Days: proxy.datetimeFilterEnabled = true; proxy.setUtcFilter(daysBack(30), 0); return
        case BookmarkListView.SelectedOnTimeline:
            proxy.datetimeFilterEnabled = true
            proxy.setUtcFilter(visibleStartTime, visibleEndTime)
            return
        }
    }
    onCameraFilterModeChanged: applyCameraFilter()
    onTimeFilterModeChanged: applyTimeFilter()
    onSelectedViewingGridChanged: applyCameraFilter()
    Connections {
        target: view.selectedViewingGrid
        ignoreUnknownSignals: true
        function onGridItemsChanged() { if (view.cameraFilterMode === BookmarkListView.OnLayout) view.applyCameraFilter() }
        function onFocusedItemChanged() { if (view.cameraFilterMode === BookmarkListView.SelectedCamera) view.applyCameraFilter() }
    }
    Connections {
        target: view.listModel
        ignoreUnknownSignals: true
        function onSelectedBookmarkChanged(bookmarkId) { view.setSelectedBookmarkId(bookmarkId) }
    }

    function openInWall(sourceId, startTime) {
        if (!canPlayback || !selectedViewingGrid)
            return
        var split = sourceId.lastIndexOf("_")
        if (split > 0)
            selectedViewingGrid.checkNewVideoChannel(sourceId.substring(0, split), sourceId.substring(split + 1), true,
                                                     startTime, -1, false, "", false)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 4
            spacing: 4
            TextField {
                objectName: "bookmarkSearchField"
                Layout.fillWidth: true
                selectByMouse: true
                placeholderText: qsTranslate("CorvaneLinguist", "Search")
                onTextChanged: if (view.proxy) view.proxy.setFilterText(text)
            }
            ToolButton {
                objectName: "bookmarkCameraFilterButton"
                text: qsTranslate("CorvaneLinguist", "Camera")
                highlighted: view.cameraFilterMode !== BookmarkListView.AllCameras
                onClicked: { timePopup.close(); cameraPopup.open() }
            }
            ToolButton {
                objectName: "bookmarkTimeFilterButton"
                text: qsTranslate("CorvaneLinguist", "Time")
                highlighted: view.timeFilterMode !== BookmarkListView.AnyTime
                onClicked: { cameraPopup.close(); timePopup.open() }
            }
        }

        ListView {
            id: bookmarkList
            objectName: "bookmarkList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 2
            model: view.proxy
            currentIndex: -1
            highlightMoveDuration: 500
            highlightFollowsCurrentItem: true
            ScrollBar.vertical: ScrollBar {}

            delegate: BookmarkItem {
                objectName: "bookmarkRow_" + index
                width: bookmarkList.width
                bookmarkId: model.bookmarkId
                bookmarkName: model.bookmarkName
                cameraName: model.cameraName
                displayTime: model.displayTime
                description: model.description
                image: model.image
                imageWidth: model.imageWidth
                imageHeight: model.imageHeight
                current: ListView.isCurrentItem
                readonly property string sourceId: model.sourceId
                readonly property real utcStartTime: model.utcStartTime
                // A row that shows asks for its picture (until one arrives).
                Component.onCompleted: if (view.viewModel) view.viewModel.requestBookmarkThumbnail(model.bookmarkId)
                onPressed: {
                    bookmarkList.currentIndex = index
                    view.bookmarkSelected(bookmarkId)
                }
                onDoubleClicked: view.openInWall(sourceId, utcStartTime)
                onMenuRequested: {
                    var at = mapToItem(view, x, y)
                    itemMenu.openFor(bookmarkId, sourceId, utcStartTime, at.x, at.y)
                }
            }

            MouseArea {
                anchors.fill: parent
                z: -1
                acceptedButtons: Qt.RightButton
                onClicked: {
                    var at = mapToItem(view, mouse.x, mouse.y)
                    itemMenu.openFor("", "", 0, at.x, at.y)
                }
            }
        }
    }

    Menu {
        id: itemMenu
        objectName: "bookmarkContextMenu"
        property string bookmarkId: ""
        property string sourceId: ""
        property real startTime: 0
        readonly property bool onRow: bookmarkId !== ""
        // At the click (x, y of the panel), kept inside the panel, which lies
        // at the window's edge.
        function openFor(id, source, start, atX, atY) {
            bookmarkId = id; sourceId = source; startTime = start
            popup(view, Math.max(0, Math.min(atX, view.width - width)), Math.max(0, Math.min(atY, view.height - height)))
        }
        MenuItem {
            objectName: "bookmarkMenu_open"
            text: qsTranslate("CorvaneLinguist", "Open")
            visible: itemMenu.onRow
            height: visible ? implicitHeight : 0
            onTriggered: view.openInWall(itemMenu.sourceId, itemMenu.startTime)
        }
        MenuItem {
            objectName: "bookmarkMenu_deleteText"
            text: qsTranslate("CorvaneLinguist", "Delete")
            visible: itemMenu.onRow
            height: visible ? implicitHeight : 0
            onTriggered: {
                var split = itemMenu.sourceId.lastIndexOf("_")
                if (view.viewModel && split > 0)
                    view.viewModel.removeBookmarkItem(itemMenu.bookmarkId, itemMenu.sourceId.substring(0, split))
            }
        }
        MenuItem {
            objectName: "bookmarkMenu_edit"
            text: qsTranslate("CorvaneLinguist", "Edit")
            visible: itemMenu.onRow
            enabled: view.canPlayback
            height: visible ? implicitHeight : 0
            onTriggered: view.openBookmarkPopup(itemMenu.bookmarkId)
        }
        MenuItem {
            objectName: "bookmarkMenu_exportVideo"
            text: qsTranslate("CorvaneLinguist", "Export video")
            visible: itemMenu.onRow
            enabled: view.canExport
            height: visible ? implicitHeight : 0
            onTriggered: view.openBookmarkExportVideoPopup(itemMenu.bookmarkId)
        }
        MenuItem {
            objectName: "bookmarkMenu_refresh"
            text: qsTranslate("CorvaneLinguist", "Refresh")
            enabled: view.canPlayback
            onTriggered: view.refreshAllBookmarks()
        }
    }

    Popup {
        id: cameraPopup
        objectName: "bookmarkCameraFilterPopup"
        x: parent.width - width - 4
        y: 40
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Column {
            spacing: 2
            Repeater {
                model: [
                    { mode: BookmarkListView.AllCameras, name: "AllCameras", text: qsTranslate("CorvaneLinguist", "All cameras") },
                    { mode: BookmarkListView.OnLayout, name: "OnLayout", text: qsTranslate("CorvaneLinguist", "Cameras on layout") },
                    { mode: BookmarkListView.SelectedCamera, name: "SelectedCamera", text: qsTranslate("CorvaneLinguist", "Selected camera") }
                ]
                delegate: RadioButton {
                    objectName: "bookmarkCameraFilter_" + modelData.name
                    text: modelData.text
                    checked: view.cameraFilterMode === modelData.mode
                    onClicked: { view.cameraFilterMode = modelData.mode; cameraPopup.close() }
                }
            }
        }
    }

    Popup {
        id: timePopup
        objectName: "bookmarkTimeFilterPopup"
        x: parent.width - width - 4
        y: 40
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Column {
            spacing: 2
            Repeater {
                model: [
                    { mode: BookmarkListView.AnyTime, name: "AnyTime", text: qsTranslate("CorvaneLinguist", "Any time") },
                    { mode: BookmarkListView.LastDay, name: "LastDay", text: qsTranslate("CorvaneLinguist", "Last day") },
                    { mode: BookmarkListView.Last7Days, name: "Last7Days", text: qsTranslate("CorvaneLinguist", "Last 7 days") },
                    { mode: BookmarkListView.Last30Days, name: "Last30Days", text: qsTranslate("CorvaneLinguist", "Last 30 days") },
                    { mode: BookmarkListView.SelectedOnTimeline, name: "SelectedOnTimeline", text: qsTranslate("CorvaneLinguist", "Selected on timeline") }
                ]
                delegate: RadioButton {
                    objectName: "bookmarkTimeFilter_" + modelData.name
                    text: modelData.text
                    checked: view.timeFilterMode === modelData.mode
                    onClicked: { view.timeFilterMode = modelData.mode; timePopup.close() }
                }
            }
        }
    }
}
