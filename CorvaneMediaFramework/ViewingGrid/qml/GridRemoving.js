// Removing from the grid: tiles with their zoom targets, the selection,
// everything, and the cameras of devices the core removed.

// Removes tiles (video tiles take their zoom targets along). Returns ids.
function removeTiles(items, fade, announce, keepSaveStatus) {
    var doomed = []
    for (var i = 0; i < items.length; ++i) {
        if (doomed.indexOf(items[i]) < 0)
            doomed.push(items[i])
        if (items[i].isVideoItem) {
            var id = items[i].itemModel.itemId
            for (var j = 0; j < root.gridItems.length; ++j) {
                var other = root.gridItems[j]
                if (other.isZoomTarget && other.itemModel.zoomTargetId === id && doomed.indexOf(other) < 0)
                    doomed.push(other)
            }
        }
    }
    var ids = []
    for (var k = 0; k < doomed.length; ++k) {
        var item = doomed[k]
        ids.push(item.itemModel.itemId)
        if (item.isZoomTarget && item.sourceItem)
            item.sourceItem.removeZoomArea(item)
        gridModel.removeItem(item.itemModel.itemId, keepSaveStatus !== true)
    }
    root.gridItems = root.gridItems.filter(function (it) { return doomed.indexOf(it) < 0 })
    var selection = root.selectedItems.filter(function (it) { return doomed.indexOf(it) < 0 })
    if (doomed.indexOf(root.focusedItem) >= 0)
        root.focusedItem = null
    for (var n = 0; n < doomed.length; ++n)
        doomed[n].close(fade && root.animationsEnabled)
    if (!root.focusedItem && root.gridItems.length > 0)
        root.focusedItem = selection.length > 0 ? selection[0] : root.gridItems[0]
    root.selectedItems = root.focusedItem ? (selection.length > 0 ? selection : [root.focusedItem]) : []
    GridFitting.updateSelectionFlags()
    GridTiles.updateAutoHighProfile()
    if (announce && ids.length > 0)
        root.itemsRemoved(ids)
    return ids
}

// The privacy masks drawn on the masking grid's video (none elsewhere).
function maskCount() {
    if (!root.isMaskingMode)
        return 0
    var n = 0
    var videos = GridTiles.videoItems()
    for (var i = 0; i < videos.length; ++i) {
        var list = videos[i].player ? videos[i].player.maskItemListModel : null
        if (list)
            n += list.rowCount()
    }
    return n
}

// Runs action, which takes the masking grid's video away, once the user
// agreed to lose its masks; at once when there is nothing to lose. True
// when it ran.
function guardMasks(action) {
    if (!gridRules.asksBeforeDroppingMasks(root.isMaskingMode, maskDropDialog.dontAskAgain, maskCount())) {
        action()
        return true
    }
    maskDropDialog.ask(action)
    return false
}

function removeSelectedItems() {
    if (!GridTiles.lockCheck())
        return
    var items = root.selectedItems.slice()
    if (root.focusedItem && items.indexOf(root.focusedItem) < 0)
        items.push(root.focusedItem)
    if (items.length === 0)
        return
    guardMasks(function () {
        removeTiles(items, true, true)
        GridFitting.fitAndMediaCheck(true)
    })
}

function removeOneItem(item) {
    if (!GridTiles.lockCheck() || !item)
        return
    guardMasks(function () {
        removeTiles([item], true, true)
        GridFitting.fitAndMediaCheck(true)
    })
}

function cleanUp() {
    if (!GridTiles.lockCheck())
        return
    guardMasks(function () { removeTiles(root.gridItems.slice(), true, true) })
}

function cleanUpForSequence() {
    removeTiles(root.gridItems.slice(), false, false, true)
}

function removeCamerasOf(deviceIds, cameraKeys) {
    var doomed = root.gridItems.filter(function (it) {
        var m = it.itemModel
        if (m.itemType !== GridTiles.ItemType.Camera)
            return false
        return deviceIds.indexOf(m.deviceId) >= 0 || cameraKeys.indexOf(m.deviceId + "_" + m.channelId) >= 0
    })
    if (doomed.length > 0) {
        removeTiles(doomed, true, true)
        GridFitting.fitAndMediaCheck(true)
    }
}

function refreshWebpages(webPageId) {
    for (var i = 0; i < root.gridItems.length; ++i)
        if (root.gridItems[i].itemModel.itemType === GridTiles.ItemType.Webpage && root.gridItems[i].itemModel.webPageId === webPageId)
            root.gridItems[i].updateWebpageInfo()
}
