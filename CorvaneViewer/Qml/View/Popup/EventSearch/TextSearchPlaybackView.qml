import QtQuick 2.15
import Corvane.MediaController 1.0
import "qrc:/MediaController" as MediaController

// The text search's playback area: a playback grid of its own above the
// media controller with the simple timeline. Rows open their channel here,
// linked to the till, from the receipt's time.
Item {
    id: playback
    objectName: "textSearchPlaybackView"

    readonly property var grid: gridLoader.item
    readonly property int itemCount: grid ? grid.itemCount : 0
    readonly property alias mediaController: controller
    // The window's services (read here: inside the controller the names are its own properties).
    readonly property var loginService: typeof loginViewModel !== "undefined" ? loginViewModel : null
    readonly property var userGroupService: typeof userGroupModel !== "undefined" ? userGroupModel : null
    readonly property var windows: typeof windowService !== "undefined" ? windowService : null
    readonly property var settings: typeof localSettingViewModel !== "undefined" ? localSettingViewModel : null

    // A tile already showing the channel is opened anew at the receipt: a
    // stream switch of that tile would trade its video for the till's text
    // stream, and the picture would stop.
    function play(deviceId, channel, startTime) {
        if (!grid)
            return
        var tiles = grid.videoItems()
        for (var i = 0; i < tiles.length; ++i) {
            var shown = tiles[i].itemModel
            if (shown && shown.deviceId === deviceId && shown.channelId === String(channel))
                grid.removeOneItem(tiles[i])
        }
        grid.checkNewVideoChannel(deviceId, channel, true, startTime, -1, true, channel, true)
    }
    function cleanUp() { if (grid) grid.cleanUp() }
    // Opens the channel at 5 s before the receipt and bookmarks the receipt
    // from 5 s before to 30 s after it on the recorder.
    function addBookmark(deviceId, channel, receiptTime) {
        play(deviceId, channel, receiptTime - 5000)
        bookmarks.newBookmark(deviceId, channel, -1, receiptTime - 5000, receiptTime + 30000, deviceId, "TEXT", "")
        bookmarks.addBookmark()
    }

    BookmarkModel { id: bookmarks; objectName: "textSearchBookmarks" }

    Loader {
        id: gridLoader
        objectName: "textSearchPlaybackGrid"
        anchors { top: parent.top; left: parent.left; right: parent.right; bottom: controller.top }
        clip: true
        source: "qrc:/CorvaneViewingGrid/ViewingGrid.qml"
        onLoaded: {
            item.standalone = true
            item.isSmartSearchMode = false
            if (typeof localSettingViewModel !== "undefined" && localSettingViewModel
                    && localSettingViewModel.maxAutoHighProfileCount !== undefined)
                item.maxAutoHighProfileCount = localSettingViewModel.maxAutoHighProfileCount
        }
    }
    MediaController.MediaControllerView {
        id: controller
        objectName: "textSearchMediaController"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        selectedViewingGrid: playback.grid
        focusedViewingGridItem: playback.grid ? playback.grid.focusedItem : null
        simpleTimeline: true
        // Its event search button would open the window it is in.
        enableSearch: false
        enableBookmark: !playback.settings || playback.settings.enableBookmark !== false
        enableThumbnail: !playback.settings || playback.settings.enableThumbnail !== false
        loginViewModel: playback.loginService
        userGroupModel: playback.userGroupService
        localSettings: playback.settings
        passwordChecker: typeof passwordStrengthChecker !== "undefined" ? passwordStrengthChecker : null
        onExportProgressView_Open: if (playback.windows) playback.windows.exportProgressView_Open()
    }
}
