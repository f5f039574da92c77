import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import CorvanePlayer 1.0
import "Resource"

// The area below the header: the left panel (shortcut box and the tree of
// the media folder's files) and the viewing grid, over the media controller
// (the focused tile's timeline, play, pause, step and speed) at the bottom.
Item {
    id: monitoringView

    property bool fullScreen: false
    property alias gridLoader: gridLoader
    readonly property var grid: gridLoader.item
    readonly property var mediaController: mediaControllerLoader.item
    property bool mediaControllerVisible: true
    property real panelWidth: 264
    property bool panelOpen: true
    property bool draggingSplit: false
    // What full screen hid, shown again when it ends.
    property bool panelOpenBeforeFullScreen: true
    property bool mediaControllerVisibleBeforeFullScreen: true
    signal fullScreenRequested(bool onOff)

    // What the first screen does not need (the media controller, the
    // pop-ups, the menus and the exit question) is built once the first
    // picture is on the screen: on two cores its building would delay the
    // picture. Anything asked for earlier is built when asked.
    property bool startupDone: false
    property int swapsToStartupDone: 0
    function finishStartup() {
        startupDone = true
        swapsToStartupDone = 0
    }
    // The first tile's first frame was handed to its picture: two frames
    // later it is on the screen (the first may have been drawn already).
    function firstPictureHandedOver() {
        if (!startupDone)
            swapsToStartupDone = 2
    }
    Connections {
        target: monitoringView.Window.window
        enabled: monitoringView.swapsToStartupDone > 0
        function onFrameSwapped() {
            monitoringView.swapsToStartupDone -= 1
            if (monitoringView.swapsToStartupDone <= 0)
                monitoringView.finishStartup()
        }
    }
    // A file that shows no picture (unreadable, or not a video) holds
    // nothing back for long.
    Timer {
        interval: 3000
        running: !monitoringView.startupDone
        onTriggered: monitoringView.finishStartup()
    }

    function changeFullScreenMode(onOff) {
        if (onOff) {
            panelOpenBeforeFullScreen = panelOpen
            mediaControllerVisibleBeforeFullScreen = mediaControllerVisible
            panelOpen = false
            mediaControllerVisible = false
            if (grid)
                grid.forceActiveFocus()
        } else {
            panelOpen = panelOpenBeforeFullScreen
            mediaControllerVisible = mediaControllerVisibleBeforeFullScreen
        }
    }

    function cleanUp() {
        if (grid)
            grid.cleanUp()
    }

    // The folder's first file, focused: the media controller under the grid
    // shows the file that plays (its time, speed and timeline).
    function openFirstMediaFile() {
        var first = resourceViewModel.treeModel.getFirstMediaFileUrl()
        if (first.length > 0 && grid) {
            grid.addNewLocalFile(first)
            var tiles = grid.videoItems()
            if (!grid.focusedItem && tiles.length > 0)
                grid.focusTile(tiles[tiles.length - 1])
        }
        return first
    }

    // The start's first file is opened once the grid has its size: a tile
    // opened in a grid of no size decodes for a stamp-sized picture until
    // the grid is fitted again. It appears in its place at once, without
    // the zoom from the empty view that later additions animate.
    property bool firstFileAsked: false
    function openFirstFileOnceSized() {
        if (firstFileAsked || !grid || grid.width <= 0 || grid.height <= 0)
            return
        firstFileAsked = true
        var animated = grid.animationsEnabled
        grid.animationsEnabled = false
        var first = openFirstMediaFile()
        grid.animationsEnabled = animated
        var tiles = first.length > 0 ? grid.videoItems() : []
        if (tiles.length > 0)
            tiles[0].player.firstVideoFrame.connect(monitoringView.firstPictureHandedOver)
        else
            finishStartup()
        if (first.length === 0)
            openMediaFolderDialog()
    }

    // The folder the user picked: listed, and its first file opened.
    function acceptMediaFolder(folderUrl) {
        resourceViewModel.changeMediaFolder(folderUrl)
        openFirstMediaFile()
    }

    // The folder dialog and its module are loaded the first time it opens:
    // a start on a folder never needs them.
    function openMediaFolderDialog() {
        mediaFolderDialogLoader.active = true
        mediaFolderDialogLoader.item.open()
    }

    // A snapshot of the index-th video tile: the picture the tile shows,
    // saved by its player beside the file it plays.
    function takeSnapshot(index) {
        var tiles = grid ? grid.videoItems() : []
        if (index < 0 || index >= tiles.length)
            return false
        var tile = tiles[index]
        return tile.grabToImage(function (result) { tile.player.saveSnapshot(result.image) })
    }

    // The panel, its split bar and the grid, above the media controller.
    Item {
        id: upperArea
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: mediaControllerLoader.top }

        Rectangle {
            id: leftPanel
            objectName: "leftPanel"
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: monitoringView.panelOpen && !monitoringView.fullScreen ? monitoringView.panelWidth : 0
            visible: width > 0
            clip: true
            color: "#1b1b1b"
            Behavior on width {
                enabled: !monitoringView.draggingSplit
                NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
            }

            ShortcutBoxView {
                id: shortcutBox
                objectName: "shortcutBox"
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 44
                grid: monitoringView.grid
                fullScreen: monitoringView.fullScreen
                startupDone: monitoringView.startupDone
                onFullScreenToggled: monitoringView.fullScreenRequested(!monitoringView.fullScreen)
            }

            ResourceView {
                id: resourceView
                objectName: "resourceView"
                anchors { left: parent.left; right: parent.right; top: shortcutBox.bottom; bottom: parent.bottom }
                startupDone: monitoringView.startupDone
                onOpenDragItems: if (monitoringView.grid) monitoringView.grid.addNewDragItems(dragItemListModel)
                onOpenLocalFile: if (monitoringView.grid) monitoringView.grid.addNewLocalFile(fileUrl)
                // A check that could not be made says why.
                onVerifyFinished: {
                    if (!monitoringView.grid)
                        return
                    if (verifyResult > 0)
                        monitoringView.grid.showVerifyFinished()
                    else
                        monitoringView.grid.showMessage(mainViewModel.verifyNotice(verifyResult))
                    monitoringView.grid.updateVerifyStatus(fileUuid, verifyResult)
                }
            }
        }

        // The split bar: drag to widen the panel (264 to 600 px), the button in
        // its middle folds the panel away and back.
        Rectangle {
            id: splitBar
            objectName: "splitBar"
            anchors { left: leftPanel.right; top: parent.top; bottom: parent.bottom }
            width: monitoringView.fullScreen ? 0 : 1
            color: "#3a3a3a"
            MouseArea {
                anchors { fill: parent; leftMargin: -5; rightMargin: -5 }
                enabled: monitoringView.panelOpen
                cursorShape: Qt.SplitHCursor
                property real startX: 0
                onPressed: { startX = mouse.x; monitoringView.draggingSplit = true }
                onReleased: monitoringView.draggingSplit = false
                onPositionChanged: {
                    if (!pressed)
                        return
                    monitoringView.panelWidth = Math.max(264, Math.min(600, monitoringView.panelWidth + mouse.x - startX))
                }
            }
            Rectangle {
                objectName: "panelFoldButton"
                anchors.verticalCenter: parent.verticalCenter
                x: 1
                width: 18
                height: 30
                z: 5
                color: "#2a2a2a"
                visible: !monitoringView.fullScreen && (!monitoringView.grid || monitoringView.grid.guidesVisible)
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    color: "#d0d0d0"
                    text: monitoringView.panelOpen ? "\u25c2" : "\u25b8"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: monitoringView.panelOpen = !monitoringView.panelOpen
                }
            }
        }

        // The grid's place. The grid paints all of it: a background here would
        // be shaded under the grid on every frame (software GL draws every
        // layer of every pixel).
        Item {
            anchors { left: splitBar.right; right: parent.right; top: parent.top; bottom: parent.bottom }

            Loader {
                id: gridLoader
                objectName: "viewingGridLoader"
                anchors.fill: parent
                source: "qrc:/CorvaneViewingGrid/ViewingGrid.qml"
                onLoaded: {
                    item.isMediaFileOnly = true
                    item.isLinkedMode = false
                    monitoringView.openFirstFileOnceSized()
                }
            }
            Binding {
                target: gridLoader.item
                when: gridLoader.item !== null
                property: "fullScreen"
                value: monitoringView.fullScreen
            }
            Connections {
                target: gridLoader.item
                ignoreUnknownSignals: true
                function onWidthChanged() { monitoringView.openFirstFileOnceSized() }
                function onHeightChanged() { monitoringView.openFirstFileOnceSized() }
                function onShowFullscreen(onOff) { monitoringView.fullScreenRequested(onOff) }
                function onMediaOpenResult(item, error) {
                    if (error !== 0)
                        monitoringView.finishStartup()
                    if (item && item.itemModel)
                        mainViewModel.checkVerifyResult(item.itemModel.localResource.toString())
                }
            }
            Connections {
                target: mainViewModel
                function onVerifyResultChecked(filePath, verifyResult) {
                    if (monitoringView.grid)
                        monitoringView.grid.updateVerifyStatus(filePath, verifyResult)
                }
            }
        }
    }

    // The media controller, full width at the bottom: the grid and its
    // focused tile, local files only, not linked. It has its own height and
    // folds away by its own button.
    Loader {
        id: mediaControllerLoader
        objectName: "mediaControllerLoader"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        // Until it is built, its place (the height it shows at) is kept, so
        // that the first picture is fitted once, at its lasting size.
        height: monitoringView.mediaControllerVisible ? (item ? item.height : 100) : 0
        visible: monitoringView.mediaControllerVisible
        // Built after the first picture, in steps between frames.
        active: monitoringView.startupDone
        asynchronous: true
        source: "qrc:/MediaController/MediaControllerView.qml"
        onLoaded: {
            item.simpleTimeline = false
            item.isMediaFileOnly = true
            item.setIsLinkedMode(false)
        }
        Binding {
            target: mediaControllerLoader.item
            property: "selectedViewingGrid"
            value: monitoringView.grid
            when: mediaControllerLoader.status === Loader.Ready
        }
        Binding {
            target: mediaControllerLoader.item
            property: "focusedViewingGridItem"
            value: monitoringView.grid ? monitoringView.grid.focusedItem : null
            when: mediaControllerLoader.status === Loader.Ready
        }
    }

    Loader {
        id: mediaFolderDialogLoader
        active: false
        source: "qrc:/MediaFolderDialog.qml"
        onLoaded: item.folderAccepted.connect(monitoringView.acceptMediaFolder)
    }
}
