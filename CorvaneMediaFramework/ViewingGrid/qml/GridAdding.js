// Adding to the grid: single channels, files, web pages, drop lists and
// groups (placed by GridEditRules' plan and the layout's free-cell search),
// another grid's items and zoom targets.

function newItemPosition(hasStart, x, y) {
    return hasStart ? gridModel.getNewItemPositionWithStartPos(1, 1, x, y) : gridModel.getNewItemPosition(1, 1)
}

function addCamera(deviceId, channelId, r, start) {
    var item = GridTiles.createTile(GridTiles.ItemType.Camera, r, function (m) { m.deviceId = deviceId; m.channelId = channelId })
    if (item)
        GridTiles.openTile(item, start)
    return item
}

function linkedStart(deviceId) {
    if (!root.isLinkedMode)
        return null
    var s = gridHelper.startStateForNewCamera(GridTiles.videoItems(), root.focusedItem, deviceId)
    return s.playback ? s : null
}

function addNewVideoChannel(deviceId, channelId, isPlayback, startTime, overlappedId, linkToNewItem, posId, isPosPlayback) {
    if (!GridTiles.lockCheck())
        return null
    if (GridTiles.videoItemCount() >= gridModel.maxVideoItems) {
        root.showMessage(gridRules.limitMessage(true, false))
        return null
    }
    // A receipt's playback also streams its till's text (the till in posId).
    var start = isPlayback ? { playback: true, position: startTime, trackId: overlappedId || -1, speed: 1.0, paused: false,
                               posId: posId ? String(posId) : "", isPosPlayback: isPosPlayback === true }
                           : null
    if (root.isLinkedMode) {
        var linked = gridHelper.startStateForNewCamera(GridTiles.videoItems(), root.focusedItem, deviceId)
        if (linked.position !== 0 && linked.position !== undefined)
            start = linked.playback ? linked : null
    }
    var item = addCamera(deviceId, channelId, gridModel.getNewItemPosition(1, 1), start)
    if (!item)
        return null
    GridFitting.fitAndMediaCheck(true)
    root.itemsAdded([item.itemModel])
    if (root.isLinkedMode)
        gridHelper.linkAllVideoChannels(GridTiles.videoItems(), root.focusedItem, null, 0, false)
    return item
}

function checkNewVideoChannel(deviceId, channelId, isPlayback, startTime, overlappedId, linkToNewItem, posId, isPosPlayback) {
    if (!GridTiles.lockCheck())
        return null
    var existing = null
    for (var i = 0; i < root.gridItems.length; ++i) {
        var m = root.gridItems[i].itemModel
        if (m.itemType === GridTiles.ItemType.Camera && m.deviceId === deviceId && m.channelId === channelId) {
            existing = root.gridItems[i]
            break
        }
    }
    if (!root.autoFit) {
        root.autoFit = true
        GridFitting.fitAndMediaCheck(true)
    }
    if (!existing) {
        existing = addNewVideoChannel(deviceId, channelId, isPlayback, startTime, overlappedId, linkToNewItem, posId, isPosPlayback)
    } else {
        gridHelper.reuseCamera(GridTiles.videoItems(), root.focusedItem, existing, isPlayback, startTime || 0,
                               overlappedId === undefined ? -1 : overlappedId, linkToNewItem === true,
                               isPosPlayback === true)
    }
    if (existing)
        GridFitting.setSingleFocus(existing)
    return existing
}

function addNewVideoChannels(devices) {
    if (!GridTiles.lockCheck())
        return []
    var room = Math.max(0, gridModel.maxVideoItems - GridTiles.videoItemCount())
    var added = []
    for (var i = 0; i < devices.length && added.length < room; ++i) {
        var d = devices[i]
        var item = addCamera(d.deviceId, d.channelId, gridModel.getNewItemPosition(1, 1), linkedStart(d.deviceId))
        if (item)
            added.push(item.itemModel)
    }
    if (added.length > 0) {
        GridFitting.fitAndMediaCheck(true)
        root.itemsAdded(added)
    }
    if (added.length < devices.length)
        root.showMessage(gridRules.limitMessage(true, false))
    return added
}

function addNewWebpage(webPageId) {
    if (!GridTiles.lockCheck())
        return null
    if (GridTiles.webItemCount() >= gridModel.maxWebItems) {
        root.showMessage(gridRules.limitMessage(false, true))
        return null
    }
    var item = GridTiles.createTile(GridTiles.ItemType.Webpage, gridModel.getNewItemPosition(1, 1), function (m) { m.webPageId = webPageId })
    if (!item)
        return null
    GridFitting.fitAndMediaCheck(true)
    root.itemsAdded([item.itemModel])
    return item
}

function addLocalTile(url, isVideo, r) {
    var type = isVideo ? GridTiles.ItemType.LocalResource : GridTiles.ItemType.Image
    var item = GridTiles.createTile(type, r, function (m) { m.localResource = url })
    if (item)
        GridTiles.openTile(item)
    return item
}

function addNewLocalFiles(urls, hasBasePos, column, row) {
    if (!GridTiles.lockCheck())
        return []
    var accepted = []
    for (var i = 0; i < urls.length; ++i)
        if (gridModel.isAcceptableUrl(urls[i]))
            accepted.push(urls[i])
    if (accepted.length === 0)
        return []
    if (root.isMaskingMode) {
        // One file at a time: the one shown goes first, its masks only
        // once the user agreed.
        var first = [accepted[0]]
        if (root.gridItems.length > 0) {
            var replaced = []
            var replace = function () {
                GridRemoving.removeTiles(root.gridItems.slice(), false, true)
                replaced = placeLocalFiles(first, hasBasePos, column, row)
            }
            GridRemoving.guardMasks(replace)
            return replaced
        }
        accepted = first
    }
    return placeLocalFiles(accepted, hasBasePos, column, row)
}

function placeLocalFiles(accepted, hasBasePos, column, row) {
    var entries = accepted.map(function (u) { return { kind: GridTiles.OpenKind.LocalResource, videoFile: gridModel.isVideoFile(u) } })
    var plan = gridRules.planOpenForQml(entries, GridTiles.videoItemCount(), GridTiles.webItemCount(), gridModel.maxVideoItems,
                                        gridModel.maxWebItems, false, hasBasePos, column, row)
    var added = []
    for (var k = 0; k < plan.created.length; ++k) {
        var c = plan.created[k]
        var item = addLocalTile(accepted[c.index], entries[c.index].videoFile, newItemPosition(c.hasStart, c.x, c.y))
        if (item)
            added.push(item.itemModel)
    }
    if (added.length > 0) {
        focusMaskingTile()
        GridFitting.fitAndMediaCheck(true)
        root.itemsAdded(added)
    }
    if (plan.videoLimitHit)
        root.showMessage(gridRules.limitMessage(true, false))
    return added
}

// The masking grid's one file is the focused tile (its menu, Delete).
function focusMaskingTile() {
    if (root.isMaskingMode && root.gridItems.length > 0)
        GridFitting.setSingleFocus(root.gridItems[root.gridItems.length - 1])
}

function addNewDragItems(dragItemListModel) {
    return addOpenItems(gridModel.parseDragItemListModel(dragItemListModel), false, 0, 0)
}

function addNewGroup(groupId) {
    return addOpenItems(gridModel.getChannelsInGroup(groupId), false, 0, 0)
}

function addOpenItems(openItems, hasBasePos, startX, startY) {
    if (!GridTiles.lockCheck())
        return []
    if (root.isMaskingMode && root.gridItems.length > 0 && openItems.length > 0) {
        var replaced = []
        var replace = function () {
            GridRemoving.removeTiles(root.gridItems.slice(), false, true)
            replaced = placeOpenItems(openItems, hasBasePos, startX, startY)
        }
        GridRemoving.guardMasks(replace)
        return replaced
    }
    return placeOpenItems(openItems, hasBasePos, startX, startY)
}

function placeOpenItems(openItems, hasBasePos, startX, startY) {
    var entries = []
    for (var i = 0; i < openItems.length; ++i) {
        var o = openItems[i]
        entries.push({ kind: o.itemTypeId, videoFile: o.itemTypeId === GridTiles.OpenKind.LocalResource && gridModel.isVideoFile(toUrl(o.itemId)) })
    }
    var plan = gridRules.planOpenForQml(entries, GridTiles.videoItemCount(), GridTiles.webItemCount(), gridModel.maxVideoItems,
                                        gridModel.maxWebItems, root.gridItems.length === 0, hasBasePos === true,
                                        startX || 0, startY || 0)
    var added = []
    for (var k = 0; k < plan.created.length; ++k) {
        var c = plan.created[k]
        var entry = openItems[c.index]
        var r = newItemPosition(c.hasStart, c.x, c.y)
        var item = null
        if (entry.itemTypeId === GridTiles.OpenKind.Channel) {
            item = addCamera(entry.itemId, entry.subId, r, linkedStart(entry.itemId))
        } else if (entry.itemTypeId === GridTiles.OpenKind.Webpage) {
            var pageId = entry.itemId
            item = GridTiles.createTile(GridTiles.ItemType.Webpage, r, function (m) { m.webPageId = pageId })
        } else if (entry.itemTypeId === GridTiles.OpenKind.LocalResource) {
            item = addLocalTile(toUrl(entry.itemId), entries[c.index].videoFile, r)
        }
        if (item)
            added.push(item.itemModel)
    }
    if (added.length > 0) {
        focusMaskingTile()
        GridFitting.fitAndMediaCheck(true)
        root.itemsAdded(added)
        if (root.isLinkedMode)
            gridHelper.linkAllVideoChannels(GridTiles.videoItems(), root.focusedItem, null, 0, false)
    }
    var message = gridRules.limitMessage(plan.videoLimitHit, plan.webLimitHit)
    if (message !== "")
        root.showMessage(message)
    return added
}

function toUrl(text) {
    if (text.indexOf("://") > 0)
        return text
    return "file://" + text
}

function addNewGridItems(itemModels) {
    if (!GridTiles.lockCheck())
        return []
    var created = GridTiles.loadModels(itemModels)
    GridFitting.fitAndMediaCheck(false)
    var added = GridTiles.models(created)
    if (added.length > 0)
        root.itemsAdded(added)
    return added
}

function addZoomTarget(source, normalizedRect) {
    // The masking grid shows one video file and nothing else.
    if (!source || !source.isVideoItem || !root.isEditable || root.isMaskingMode)
        return null
    var sm = source.itemModel
    var target = GridTiles.createTile(GridTiles.ItemType.ZoomTarget, gridModel.getNewItemPosition(1, 1), function (m) {
        m.zoomTargetId = sm.itemId
        m.viewPort = normalizedRect
        m.rotation = sm.rotation
        m.deviceId = sm.deviceId
        m.channelId = sm.channelId
        m.localResource = sm.localResource
    })
    if (!target)
        return null
    GridTiles.connectZoomTarget(target, true)
    GridFitting.fitAndMediaCheck(true)
    root.itemsAdded([target.itemModel])
    return target
}
