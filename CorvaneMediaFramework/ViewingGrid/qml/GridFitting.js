// The view of the grid: fitting (GridGeometry through gridHelper), what
// each video tile's player is told of its size (GridMediaCheck), the
// single-item view, selection, focus by direction and sleep.

function cellsOf(items) {
    return items.map(function (it) { return it.cells })
}

function fitAndMediaCheck(animate) {
    var wasAnimated = root.animationsEnabled
    if (!animate)
        root.animationsEnabled = false
    // The scale the view goes to: while it animates, gridScale still reads
    // the scale it comes from.
    var scale = root.gridScale
    if (root.autoFit) {
        endSingleView()
        var extent = gridHelper.itemsExtent(cellsOf(root.gridItems))
        var fit = gridHelper.fit(Qt.rect(0, 0, viewArea.width, viewArea.height), root.autoFitPadding, extent)
        root.gridScale = fit.gridScale
        root.gridX = fit.gridX
        root.gridY = fit.gridY
        scale = fit.gridScale
    }
    root.animationsEnabled = wasAnimated
    mediaCheck(scale)
}

// Tells every video tile its size at `scale` (only the tile shown alone
// while the single-item view lasts), so that its player picks its stream
// by the size the tile really has; opens tiles without media.
function mediaCheck(scale) {
    var ratio = Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
    var videos = GridTiles.videoItems()
    var tiles = videos.map(function (v) {
        return { cells: v.cells, camera: v.isCamera, zoomAreas: v.zoomAreas.length }
    })
    // Another kind of tile shown alone: no video tile is told anything.
    var single = !root.zoomFullScreen ? -1
               : (videos.indexOf(root.zoomFullScreenItem) >= 0 ? videos.indexOf(root.zoomFullScreenItem) : videos.length)
    var plan = gridHelper.mediaCheckPlan(tiles, scale, root.maxAutoHighProfileCount, single)
    for (var i = 0; i < videos.length; ++i) {
        var v = videos[i]
        var order = plan[i]
        if (order.skip)
            continue
        v.player.updateOutputParam(ratio, order.width, order.height)
        if (!v.opened && !root.mediaSuspended)
            v.openMedia(false)
        if (order.checkDualStream) {
            v.isAutoHighProfile = order.autoHighProfile
            v.player.checkDualStream()
        }
    }
}

function endSingleView() {
    if (!root.zoomFullScreen)
        return
    root.zoomFullScreen = false
    root.zoomFullScreenItem = null
    for (var i = 0; i < root.gridItems.length; ++i)
        root.gridItems[i].hiddenBySingleView = false
    GridTiles.updateAutoHighProfile()
}

// Double click: the tile alone, fitted to the view (its player told its
// new size, so a camera switches to its high stream), or back to all.
function toggleSingleView(item) {
    if (root.zoomFullScreen) {
        root.autoFit = true
        fitAndMediaCheck(true)
        return
    }
    root.autoFit = true
    var fit = gridHelper.fit(Qt.rect(0, 0, viewArea.width, viewArea.height), root.autoFitPadding, item.cells)
    root.gridScale = fit.gridScale
    root.gridX = fit.gridX
    root.gridY = fit.gridY
    root.zoomFullScreen = true
    root.zoomFullScreenItem = item
    for (var i = 0; i < root.gridItems.length; ++i) {
        var other = root.gridItems[i]
        other.hiddenBySingleView = other !== item && !other.isBackground
    }
    if (item.isVideoItem)
        mediaCheck(fit.gridScale)
}

function highlightCells(list) {
    return list
}

function updateSelectionFlags() {
    var tint = root.selectedItems.length > 1
    for (var i = 0; i < root.gridItems.length; ++i) {
        var it = root.gridItems[i]
        it.selected = tint && root.selectedItems.indexOf(it) >= 0
        it.focused = it === root.focusedItem
    }
}

function setSingleFocus(item) {
    root.focusedItem = item
    root.selectedItems = item ? [item] : []
    updateSelectionFlags()
}

// Front first; background images only when nothing else is there.
function itemAt(x, y) {
    var background = null
    for (var i = root.gridItems.length - 1; i >= 0; --i) {
        var it = root.gridItems[i]
        if (it.closing || !it.visible)
            continue
        if (x >= it.x && x < it.x + it.width && y >= it.y && y < it.y + it.height) {
            if (it.isBackground) {
                if (!background)
                    background = it
                continue
            }
            return it
        }
    }
    return background
}

function focusByDirection(pan, tilt) {
    var items = root.gridItems
    var current = items.indexOf(root.focusedItem)
    if (current < 0 && items.length > 0)
        current = 0
    if (current < 0)
        return
    var next = gridHelper.nextFocus(cellsOf(items), current, pan, tilt)
    setSingleFocus(items[next])
}

function setSleep(on) {
    var videos = GridTiles.videoItems()
    for (var i = 0; i < videos.length; ++i)
        videos[i].player.sleep(on)
}
