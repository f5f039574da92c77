// The USB PTZ keyboard's signals in the viewing grid (gControllerManager):
// in PTZ mode the joystick moves the focused camera and the buttons call
// presets; in screen mode the joystick moves the tile focus and the window
// buttons switch windows. Only the grid of the window that has the focus
// reacts, while it is visible and a tile has the focus.

// Mirrors of the keyboard's enumerations (ControllerModel::ControllerMode,
// ControllerKpd4100::ControllerButtonAction).
var PtzMode = 1
var ScreenMode = 0
var SetPtzMode = 1
var SetScreenMode = 2
var DoPreset1 = 3
var DoPreset8 = 10
var SwitchSingleChannelMode = 11
var SwitchMultiChannelMode = 12
var MoveLeftWindow = 21
var MoveRightWindow = 22
// The player's lens location of a wall camera (FisheyeLensLocation L_Wall).
var LensWall = 1

function reacts() {
    return root.visible && root.focusedItem !== null && root.windowActive
}

function focusedPlayer() {
    var item = root.focusedItem
    return item && item.isVideoItem && item.player ? item.player : null
}

// A fisheye camera's tile takes the keyboard for its dewarped views, whether
// its dewarping is on now or not.
function isFisheye(item) {
    return item.isVideoItem && item.player && item.player.supportFisheyeDewarp
}

function onPtz(mode, pan, tilt, zoom) {
    if (!reacts())
        return
    if (mode === PtzMode) {
        var player = focusedPlayer()
        if (!player)
            return
        if (isFisheye(root.focusedItem)) {
            // A ceiling or ground camera's tilt grows downwards in its
            // upright views (towards the floor below a ceiling camera, the
            // horizon around a ground camera), a wall camera's upwards: the
            // joystick pushed up turns every view up.
            var down = player.fisheyeLocation !== LensWall
            // The joystick let go reports all zeros: the view stops.
            if (pan === 0 && tilt === 0 && zoom === 0)
                player.dewarpPtzStop(root.controllerFisheyeView)
            else
                player.dewarpPtzContinuous(root.controllerFisheyeView, pan, down ? -tilt : tilt, zoom)
        }
        else
            player.devicePtzContinuous(pan, tilt, zoom)
    } else if (pan !== 0 || tilt !== 0) {
        GridFitting.focusByDirection(pan, tilt)
    }
}

function onButton(mode, action) {
    if (!reacts())
        return
    var item = root.focusedItem
    if (mode === PtzMode) {
        if (action >= DoPreset1 && action <= DoPreset8) {
            var preset = action - DoPreset1 + 1
            if (isFisheye(item)) {
                // The tile's player follows its model's view mode, and the
                // change is the user's, so the layout hears of it. The
                // dewarper counts its views from 1.
                if (preset <= 4) {
                    item.itemModel.fisheyeViewMode = preset - 1 // V_Original, V_Single, V_Quad, V_Panorama
                    item.modelPropertyChanged(item)
                    root.controllerFisheyeView = 1
                } else {
                    root.controllerFisheyeView = preset - 4 // quad view 1 to 4
                }
            } else if (item.isVideoItem && item.player) {
                item.player.devicePtzPresetMove(preset)
            }
        } else if (action === SetScreenMode) {
            gControllerManager.kpd4100ControllerMode = ScreenMode
        } else if (action === SwitchSingleChannelMode) {
            if (!root.zoomFullScreen)
                GridFitting.toggleSingleView(item)
        } else if (action === SwitchMultiChannelMode) {
            if (root.zoomFullScreen)
                GridFitting.toggleSingleView(item)
        }
        return
    }
    if (action === SetPtzMode) {
        gControllerManager.kpd4100ControllerMode = PtzMode
    } else if (action === MoveLeftWindow || action === MoveRightWindow) {
        // The fourth press switches the window.
        if (root.controllerWindowPresses < 3) {
            root.controllerWindowPresses += 1
        } else {
            root.controllerWindowPresses = 0
            if (typeof windowHandler !== "undefined" && windowHandler && typeof windowGuid !== "undefined")
                windowHandler.switchWindow(windowGuid, action === MoveLeftWindow)
        }
    }
}
