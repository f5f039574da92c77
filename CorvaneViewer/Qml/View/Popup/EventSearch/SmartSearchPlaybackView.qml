import QtQuick 2.15
import "qrc:/MediaController" as MediaController

// The smart search's playback area: a playback grid in smart-search mode
// (lines and areas are drawn on its camera tiles) above the media
// controller. The period to search is the range marked on the controller's
// timeline, and the hits of the focused tile's channel are marked there.
Item {
    id: playback
    objectName: "smartSearchPlaybackView"

    readonly property var grid: gridLoader.item
    readonly property var focusedTile: grid ? grid.focusedItem : null
    readonly property alias mediaController: controller
    // The window's services (read here: inside the controller the names are its own properties).
    readonly property var loginService: typeof loginViewModel !== "undefined" ? loginViewModel : null
    readonly property var userGroupService: typeof userGroupModel !== "undefined" ? userGroupModel : null
    readonly property var windows: typeof windowService !== "undefined" ? windowService : null

    function cleanUp() { if (grid) grid.cleanUp() }

    Loader {
        id: gridLoader
        objectName: "smartSearchGrid"
        anchors { top: parent.top; left: parent.left; right: parent.right; bottom: controller.top }
        // Tiles refit after the panes slide; until then none spills over them.
        clip: true
        source: "qrc:/CorvaneViewingGrid/ViewingGrid.qml"
        onLoaded: {
            item.standalone = true
            item.isSmartSearchMode = true
            item.sleepModeDuration = 0
        }
    }
    MediaController.MediaControllerView {
        id: controller
        objectName: "smartSearchMediaController"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        selectedViewingGrid: playback.grid
        focusedViewingGridItem: playback.focusedTile
        isSmartSearchMode: true
        // Its event search button would open the window it is in.
        enableSearch: false
        loginViewModel: playback.loginService
        userGroupModel: playback.userGroupService
        localSettings: typeof localSettingViewModel !== "undefined" ? localSettingViewModel : null
        passwordChecker: typeof passwordStrengthChecker !== "undefined" ? passwordStrengthChecker : null
        onExportProgressView_Open: if (playback.windows) playback.windows.exportProgressView_Open()
    }
}
