import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import CorvaneStyle 1.0
import CorvaneMediaFramework 1.0
import Corvane.ViewerMenus 1.0
import "LayoutTab"

// The monitoring view below the header: the resource panel on the left (the
// resource tree above the layout tree), the tabs of open layouts and
// sequences, each with its own viewing grid, and on the right the received
// alarms above the bookmarks. The panels are loaded from the
// program's resources when that part is built, so a build without it shows
// an empty area instead of failing.
Item {
    id: monitoringView
    objectName: "monitoringView"

    // The window's actions (WindowActions): what the screens' menus and
    // buttons do beyond this view.
    property var actions: null
    property bool fullScreen: false
    property bool leftPanelFolded: false
    // Open beside the wall; its button in the shortcut box folds it and
    // shows it again, as does the priority-alarm button while folded.
    property bool rightPanelFolded: false
    property bool mediaControllerVisible: true
    signal fullScreenToggled(bool onOff)

    // The grid of the tab shown.
    readonly property var currentGrid: tabArea.currentGrid
    readonly property alias mediaController: mediaControllerLoader.item
    function storeTimelineState() {
        var window = monitoringView.Window.window
        var controller = mediaControllerLoader.item
        if (!window || !controller || window.timelineHeight === undefined)
            return
        window.isThumbnailMode = controller.isThumbnailMode
        window.isMultiTimelineMode = controller.isMultiTimelineMode
        window.timelineHeight = controller.lastHeight
    }
    // "Open in new tab" from a tree: a new tab with those items.
    function openItemsInNewTab(dragItemListModel) {
        tabArea.newTab()
        if (currentGrid)
            currentGrid.addNewDragItems(dragItemListModel)
    }

    function forwardToMediaController(name, bookmarkId) {
        var controller = mediaControllerLoader.item
        if (controller && typeof controller[name] === "function")
            controller[name](bookmarkId)
    }

    function changeFullScreenMode(onOff) {
        fullScreen = onOff
        fullScreenToggled(onOff)
    }

    // --- what the shortcut box's buttons call (ShortcutBoxModel) ---------------
    function showAlarmPanel() { rightPanelFolded = false }
    function openVolume() {
        if (volumePopup.opened)
            volumePopup.close()
        else
            volumePopup.open()
    }
    function toggleFullScreen() { changeFullScreenMode(!fullScreen) }
    function clearLayout() { if (currentGrid) currentGrid.cleanUp() }
    function toggleChannelNames() {
        if (typeof mainViewModel !== "undefined" && mainViewModel)
            mainViewModel.displayOsd = !mainViewModel.displayOsd
    }
    function openShortcutEditor() { shortcutEditor.open() }

    // Device registration and the set-up are for administrators only.
    readonly property bool administrator: typeof userGroupModel !== "undefined" && userGroupModel !== null
                                          && userGroupModel.isAdmin

    // Automatic registration through the shared add-device models: the
    // indicator while one runs, the failure message, and the list of found
    // devices the operator confirms before any credentials are sent.
    property bool registering: false
    property var autoRegisterConfirm: null
    property var deviceCredentialDialog: null
    readonly property var localSettings: typeof localSettingViewModel !== "undefined" ? localSettingViewModel : null

    // "Auto register": with a saved credential the discovery and registration
    // start at once, else the credential is asked for first.
    function autoRegister() {
        if (!administrator || typeof autoDiscoveryViewModel === "undefined" || autoDiscoveryViewModel === null)
            return
        if (localSettings && localSettings.autoRegister)
            autoDiscoveryViewModel.startDiscoveryAndRegister("Nvr", localSettings.autoRegisterId,
                                                             localSettings.autoRegisterPassword)
        else if (deviceCredentialDialog)
            deviceCredentialDialog.openEmpty()
    }
    Connections {
        target: typeof autoDiscoveryViewModel !== "undefined" ? autoDiscoveryViewModel : null
        ignoreUnknownSignals: true
        function onMonitoringPageRegistering(connecting) { monitoringView.registering = connecting }
        function onConnectFailDeviceFound() { registerFailDialog.open() }
    }
    Connections {
        target: typeof manualDiscoveryViewModel !== "undefined" ? manualDiscoveryViewModel : null
        ignoreUnknownSignals: true
        function onMonitoringPageRegistering(connecting) { monitoringView.registering = connecting }
    }

    Component.onCompleted: {
        if (typeof autoDiscoveryViewModel === "undefined" || autoDiscoveryViewModel === null)
            return
        var confirm = Qt.createComponent("qrc:/Registration/AutoRegisterConfirmDialog.qml")
        if (confirm.status === Component.Ready)
            autoRegisterConfirm = confirm.createObject(monitoringView, { viewModel: autoDiscoveryViewModel })
        var credential = Qt.createComponent("qrc:/Registration/InitializeDeviceCredentialView.qml")
        if (credential.status === Component.Ready)
            deviceCredentialDialog = credential.createObject(monitoringView, {
                viewModel: autoDiscoveryViewModel, settings: monitoringView.localSettings })
    }

    RowLayout {
        anchors.fill: parent
        spacing: 1

        SplitView {
            id: treePanel
            objectName: "treePanel"
            orientation: Qt.Vertical
            Layout.fillHeight: true
            Layout.preferredWidth: monitoringView.leftPanelFolded || monitoringView.fullScreen ? 0 : 280
            visible: Layout.preferredWidth > 0 && resourcePanel.status === Loader.Ready

            Loader {
                id: resourcePanel
                objectName: "resourcePanelLoader"
                SplitView.fillHeight: true
                SplitView.minimumHeight: 120
                // The panel shows the window's resource view model's trees.
                active: typeof resourceViewModel !== "undefined" && resourceViewModel !== null
                source: "qrc:/Qml/View/ResourcePanel/ResourceView.qml"

                // A double click on a camera, web page or local file of the
                // tree adds it to the layout the grid shows.
                Connections {
                    target: resourcePanel.item
                    ignoreUnknownSignals: true
                    function onAddNewVideoChannel(deviceId, channelId) {
                        if (monitoringView.currentGrid)
                            monitoringView.currentGrid.addNewVideoChannel(deviceId, channelId, false, 0, "", false, "", false)
                    }
                    function onAddNewWebpage(webpageId) {
                        if (monitoringView.currentGrid)
                            monitoringView.currentGrid.addNewWebpage(webpageId)
                    }
                    function onAddNewLocalFile(localFileUrl) {
                        if (monitoringView.currentGrid)
                            monitoringView.currentGrid.addNewLocalFile(localFileUrl)
                    }
                    function onAddNewItems(dragItemListModel) { monitoringView.openItemsInNewTab(dragItemListModel) }
                    function onAddNewGroup(groupId) { if (monitoringView.currentGrid) monitoringView.currentGrid.addNewGroup(groupId) }
                    function onOpenRenameDialog(itemType, uuid, name) { renameDialog.openFor(itemType, uuid, name, resourcePanel.item) }
                    function onAutoRegisterRequested() { monitoringView.autoRegister() }
                    function onInitializeDeviceCredentialRequested() {
                        if (monitoringView.deviceCredentialDialog)
                            monitoringView.deviceCredentialDialog.openEmpty()
                    }
                    function onExportVideoRequested(from, to, channelList) {
                        if (mediaControllerLoader.item)
                            mediaControllerLoader.item.showExportVideoPopup(from, to, channelList)
                    }
                    // An image of the local files becomes the background
                    // of the layout shown.
                    function onUseAsBackground(localFileUrl) {
                        var grid = monitoringView.currentGrid
                        if (!grid)
                            return
                        var added = grid.addNewLocalFile(localFileUrl)
                        if (added && added.length > 0)
                            grid.setImageBackground(added[0], true)
                    }
                }
                Binding {
                    target: resourcePanel.item
                    property: "actions"
                    value: monitoringView.actions
                    when: resourcePanel.status === Loader.Ready
                }
                // The hover picture stays above the media controller.
                Binding {
                    target: resourcePanel.item
                    property: "thumbnailBottomLimit"
                    value: monitoringView.height > 0 ? mediaControllerLoader.mapToItem(null, 0, 0).y : -1
                    when: resourcePanel.status === Loader.Ready && mediaControllerLoader.visible
                          && mediaControllerLoader.height > 0
                }

                // Top right of the resource panel while a registration from
                // this page runs.
                BusyIndicator {
                    objectName: "monitoringRegisteringIndicator"
                    anchors { top: parent.top; right: parent.right; margins: 4 }
                    z: 10
                    implicitWidth: 26
                    implicitHeight: 26
                    running: monitoringView.registering
                    visible: running
                }
            }

            // The layout tree: layouts open in tabs, items in the shown tab.
            Loader {
                id: layoutPanel
                objectName: "layoutPanelLoader"
                SplitView.preferredHeight: 260
                SplitView.minimumHeight: 80
                active: resourcePanel.active
                source: "qrc:/Qml/View/ResourcePanel/LayoutView.qml"

                Binding {
                    target: layoutPanel.item
                    property: "actions"
                    value: monitoringView.actions
                    when: layoutPanel.status === Loader.Ready
                }
                Connections {
                    target: layoutPanel.item
                    ignoreUnknownSignals: true
                    function onAddNewVideoChannel(deviceId, channelId) {
                        if (monitoringView.currentGrid)
                            monitoringView.currentGrid.addNewVideoChannel(deviceId, channelId, false, 0, "", false, "", false)
                    }
                    function onAddNewWebpage(webpageId) {
                        if (monitoringView.currentGrid)
                            monitoringView.currentGrid.addNewWebpage(webpageId)
                    }
                    function onAddNewLocalFile(localFileUrl) {
                        if (monitoringView.currentGrid)
                            monitoringView.currentGrid.addNewLocalFile(localFileUrl)
                    }
                    function onAddNewItems(dragItemListModel) {
                        if (monitoringView.currentGrid)
                            monitoringView.currentGrid.addNewDragItems(dragItemListModel)
                    }
                    function onSelectLayout(type, name, uuid, layoutViewModel) { tabArea.openLayout(uuid, name, layoutViewModel) }
                    function onExportVideoRequested(from, to, channelList) {
                        if (mediaControllerLoader.item)
                            mediaControllerLoader.item.showExportVideoPopup(from, to, channelList)
                    }
                    function onSelectSequence(type, name, uuid) { tabArea.openSequence(uuid, name) }
                    function onOpenRenameDialog(itemType, uuid, name) { renameDialog.openFor(itemType, uuid, name, layoutPanel.item) }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // The shortcut box: the buttons of the shortcut box list's entries in
            // use (ShortcutBoxModel says which and what each does), the button
            // that edits that list, and the one that folds and shows the alarm
            // and bookmark panel.
            Rectangle {
                id: shortcutBox
                objectName: "shortcutBox"
                Layout.fillWidth: true
                Layout.preferredHeight: monitoringView.fullScreen ? 0 : 34
                visible: !monitoringView.fullScreen
                color: "#232323"
                readonly property var list: typeof shortcutBoxListModel !== "undefined" ? shortcutBoxListModel : null
                // The stored choice is read again each time the box is shown.
                onVisibleChanged: if (visible && list) list.loadShortcutSetting()

                ShortcutBoxModel {
                    id: shortcutButtons
                    shortcuts: shortcutBox.list
                    actions: monitoringView.actions
                    view: monitoringView
                    searchEnabled: monitoringView.localSettings ? monitoringView.localSettings.enableSearch !== false : true
                    fullScreen: monitoringView.fullScreen
                    channelNames: tabArea.displayOsd
                    volumeOpen: volumePopup.opened
                    alarmsWaiting: monitoringView.rightPanelFolded && typeof eventListViewModel !== "undefined"
                                   && eventListViewModel !== null && eventListViewModel.eventListModel.alertAlarmCount > 0
                    canClearLayout: monitoringView.currentGrid !== null && monitoringView.currentGrid.itemCount > 0
                                    && monitoringView.currentGrid.isEditable
                    canAutoRegister: typeof autoDiscoveryViewModel !== "undefined" && autoDiscoveryViewModel !== null
                    isAdmin: monitoringView.administrator
                }

                Row {
                    anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                    spacing: 4
                    ModelButtonRow {
                        id: shortcutRow
                        objectName: "shortcutButtons"
                        model: shortcutButtons
                    }
                    ToolButton {
                        objectName: "shortcutEditButton"
                        visible: shortcutBox.list !== null
                        text: "\u270E"
                        ToolTip.visible: hovered
                        ToolTip.text: qsTranslate("CorvaneLinguist", "Edit shortcuts")
                        onClicked: monitoringView.openShortcutEditor()
                    }
                    // Shows or folds the alarm and bookmark panel.
                    ToolButton {
                        objectName: "eventPanelButton"
                        visible: (typeof eventListViewModel !== "undefined" && eventListViewModel !== null)
                                 || (typeof bookmarkListViewModel !== "undefined" && bookmarkListViewModel !== null)
                        checkable: true
                        checked: !monitoringView.rightPanelFolded
                        text: qsTranslate("CorvaneLinguist", "Events and bookmarks")
                        onClicked: monitoringView.rightPanelFolded = !checked
                    }
                }

                // The volume of every tile's sound: mute and a 0 to 100 slider.
                Popup {
                    id: volumePopup
                    objectName: "shortcutVolumePopup"
                    x: parent.width - width - 6
                    y: parent.height
                    width: 200
                    height: 40
                    padding: 4
                    Row {
                        spacing: 4
                        anchors.verticalCenter: parent.verticalCenter
                        ToolButton {
                            objectName: "shortcutVolumeMute"
                            width: 24
                            height: 24
                            text: gAudioManager && gAudioManager.enable ? "\u266a" : "\u2205"
                            onClicked: {
                                var on = !gAudioManager.enable
                                gAudioManager.enable = on
                                if (on && gAudioManager.volume === 0)
                                    gAudioManager.volume = 50
                            }
                        }
                        Slider {
                            objectName: "shortcutVolumeSlider"
                            width: 130
                            from: 0
                            to: 100
                            value: gAudioManager ? gAudioManager.volume : 0
                            onMoved: {
                                gAudioManager.volume = Math.round(value)
                                gAudioManager.enable = gAudioManager.volume > 0
                            }
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: "#000000"

                // The tabs of open layouts and sequences; every tab has its
                // own grid, and only the shown one holds streams.
                LayoutTabArea {
                    id: tabArea
                    anchors.fill: parent
                    active: monitoringView.visible
                    actions: monitoringView.actions
                    fullScreen: monitoringView.fullScreen
                    displayOsd: typeof mainViewModel !== "undefined" && mainViewModel ? mainViewModel.displayOsd : true
                    onFullScreenRequested: monitoringView.changeFullScreenMode(onOff)
                    // The shown layout's unsaved edits reach the layout
                    // tree's copy of it; a tab closed unsaved restores it.
                    onItemsAdded: if (layoutPanel.item) layoutPanel.item.addLayoutItems(layoutId, items)
                    onItemsRemoved: if (layoutPanel.item) layoutPanel.item.removeLayoutItems(layoutId, itemIds)
                    onItemsUpdated: if (layoutPanel.item) layoutPanel.item.updateLayoutItems(layoutId, items)
                    onLayoutPropertyUpdated: if (layoutPanel.item) layoutPanel.item.updateLayoutProperty(layoutId, layoutModel)
                    onTabsClosedWithoutSave: if (layoutPanel.item) layoutPanel.item.tabClosedWithoutSave(layoutIds)
                }
            }

            // The media controller under the wall: the shown tab's grid and
            // its focused tile; it grows upwards from its own height.
            Loader {
                id: mediaControllerLoader
                objectName: "mediaControllerLoader"
                Layout.fillWidth: true
                Layout.preferredHeight: item && monitoringView.mediaControllerVisible ? item.height : 0
                visible: monitoringView.mediaControllerVisible
                source: "qrc:/MediaController/MediaControllerView.qml"
                onLoaded: {
                    var window = monitoringView.Window.window
                    if (window && window.timelineHeight !== undefined) {
                        item.setTimelineHeight(window.timelineHeight)
                        item.setIsThumbnailMode(window.isThumbnailMode)
                        item.setIsMultiTimelineMode(window.isMultiTimelineMode)
                    }
                }
                Binding {
                    target: mediaControllerLoader.item
                    property: "selectedViewingGrid"
                    value: monitoringView.currentGrid
                    when: mediaControllerLoader.status === Loader.Ready
                }
                Binding {
                    target: mediaControllerLoader.item
                    property: "focusedViewingGridItem"
                    value: monitoringView.currentGrid ? monitoringView.currentGrid.focusedItem : null
                    when: mediaControllerLoader.status === Loader.Ready
                }
                Binding {
                    target: mediaControllerLoader.item
                    property: "loginViewModel"
                    value: typeof loginViewModel !== "undefined" ? loginViewModel : null
                    when: mediaControllerLoader.status === Loader.Ready
                }
                Binding {
                    target: mediaControllerLoader.item
                    property: "userGroupModel"
                    value: typeof userGroupModel !== "undefined" ? userGroupModel : null
                    when: mediaControllerLoader.status === Loader.Ready
                }
                Binding {
                    target: mediaControllerLoader.item
                    property: "actions"
                    value: monitoringView.actions
                    when: mediaControllerLoader.status === Loader.Ready
                }
                Binding {
                    target: mediaControllerLoader.item
                    property: "localSettings"
                    value: monitoringView.localSettings
                    when: mediaControllerLoader.status === Loader.Ready
                }
                Binding {
                    target: mediaControllerLoader.item
                    property: "passwordChecker"
                    value: typeof passwordStrengthChecker !== "undefined" ? passwordStrengthChecker : null
                    when: mediaControllerLoader.status === Loader.Ready
                }
                // The window keeps the modes and the height for its next start.
                Connections {
                    target: mediaControllerLoader.item
                    ignoreUnknownSignals: true
                    function onIsThumbnailModeChanged() { monitoringView.storeTimelineState() }
                    function onIsMultiTimelineModeChanged() { monitoringView.storeTimelineState() }
                    function onLastHeightChanged() { monitoringView.storeTimelineState() }
                    function onExportProgressView_Open() {
                        if (typeof windowService !== "undefined" && windowService !== null)
                            windowService.exportProgressView_Open()
                    }
                }
            }
        }

        // The right-hand panel: received alarms above the bookmarks, each
        // loaded once its view model is published.
        SplitView {
            id: rightPanel
            objectName: "rightPanel"
            orientation: Qt.Vertical
            Layout.fillHeight: true
            Layout.preferredWidth: monitoringView.rightPanelFolded || monitoringView.fullScreen ? 0 : 300
            visible: Layout.preferredWidth > 0 && (eventPanel.status === Loader.Ready || bookmarkPanel.status === Loader.Ready)

            Loader {
                id: eventPanel
                objectName: "eventPanelLoader"
                SplitView.fillHeight: true
                SplitView.minimumHeight: 120
                active: typeof eventListViewModel !== "undefined" && eventListViewModel !== null
                source: "qrc:/View/EventPanel/EventListView.qml"
                Binding {
                    target: eventPanel.item
                    property: "selectedViewingGrid"
                    value: monitoringView.currentGrid
                    when: eventPanel.status === Loader.Ready
                }
            }
            Loader {
                id: bookmarkPanel
                objectName: "bookmarkPanelLoader"
                SplitView.preferredHeight: 360
                SplitView.minimumHeight: 120
                active: typeof bookmarkListViewModel !== "undefined" && bookmarkListViewModel !== null
                source: "qrc:/View/EventPanel/BookmarkListView.qml"
                Binding {
                    target: bookmarkPanel.item
                    property: "selectedViewingGrid"
                    value: monitoringView.currentGrid
                    when: bookmarkPanel.status === Loader.Ready
                }
                // The media controller handles what the panel asks of a
                // bookmark, where it offers it.
                Connections {
                    target: bookmarkPanel.item
                    ignoreUnknownSignals: true
                    function onOpenBookmarkPopup(bookmarkId) { monitoringView.forwardToMediaController("openBookmarkPopup", bookmarkId) }
                    function onBookmarkSelected(bookmarkId) { monitoringView.forwardToMediaController("setSelectedBookmarkId", bookmarkId) }
                    function onOpenBookmarkExportVideoPopup(bookmarkId) { monitoringView.forwardToMediaController("openBookmarkExportVideoPopup", bookmarkId) }
                    function onRefreshAllBookmarks() { monitoringView.forwardToMediaController("refreshAllBookmarks", "") }
                }
                Connections {
                    target: mediaControllerLoader.item
                    ignoreUnknownSignals: true
                    function onTimelineVisibleTimeChanged(startTime, endTime) {
                        if (bookmarkPanel.item)
                            bookmarkPanel.item.setVisibleTime(startTime, endTime)
                    }
                }
            }
        }
    }

    // The new name of a group, camera or web page of the resource tree, or
    // of a layout or sequence of the layout tree; the tree shows it once the
    // core has stored it.
    Dialog {
        id: renameDialog
        objectName: "renameDialog"
        anchors.centerIn: parent
        modal: true
        title: qsTranslate("CorvaneLinguist", "Rename")
        standardButtons: Dialog.NoButton
        property int itemType: -1
        property string uuid: ""
        property var targetView: null

        GridEditRules { id: nameRules }

        function openFor(type, id, name, view) {
            targetView = view
            itemType = type
            uuid = id
            renameField.text = name
            renameError.text = ""
            open()
            renameField.selectAll()
            renameField.forceActiveFocus()
        }
        function apply() {
            var problem = nameRules.nameProblem(renameField.text)
            if (problem !== "") {
                renameError.text = problem
                return
            }
            var name = renameField.text.trim()
            if (targetView)
                targetView.applyChangeName(itemType, uuid, name)
            close()
        }

        Column {
            spacing: 8
            TextField {
                id: renameField
                objectName: "renameField"
                width: 260
                selectByMouse: true
                onAccepted: renameDialog.apply()
            }
            Label {
                textFormat: Text.PlainText
                id: renameError
                objectName: "renameError"
                color: "#ff6b6b"
                visible: text.length > 0
            }
            Row {
                spacing: 8
                Button {
                    objectName: "renameOk"
                    text: qsTranslate("CorvaneLinguist", "OK")
                    onClicked: renameDialog.apply()
                }
                Button {
                    objectName: "renameCancel"
                    text: qsTranslate("CorvaneLinguist", "Cancel")
                    onClicked: renameDialog.close()
                }
            }
        }
    }

    ShortcutBoxEditPopup {
        id: shortcutEditor
        anchors.centerIn: parent
        list: typeof shortcutBoxListModel !== "undefined" ? shortcutBoxListModel : null
    }

    Dialog {
        id: registerFailDialog
        objectName: "registerFailDialog"
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.NoButton
        Column {
            spacing: 12
            Label {
                textFormat: Text.PlainText
                objectName: "registerFailMessage"
                text: qsTranslate("CorvaneLinguist", "There are devices that could not be registered.")
            }
            Button {
                objectName: "registerFailCloseButton"
                text: qsTranslate("CorvaneLinguist", "Close")
                onClicked: registerFailDialog.close()
            }
        }
    }
}
