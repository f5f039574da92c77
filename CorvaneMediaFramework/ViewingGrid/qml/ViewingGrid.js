// Steps of the viewing grid (imported by ViewingGrid.qml as GridManager; it
// sees the grid's ids). Decisions are asked of gridRules (GridEditRules)
// and gridHelper (ViewingGridHelper); this file creates, removes and moves
// the tiles and announces the changes.

var ItemType = { Null: 0, Camera: 1, ZoomTarget: 2, LocalResource: 3, Webpage: 4, Image: 5 }
var OpenKind = { Channel: 0, Webpage: 1, LocalResource: 2, Layout: 3, Sequence: 4 }

// --- edit guard and counts -----------------------------------------------------

function lockCheck() {
    var refusal = gridRules.editRefusal(root.isShared, root.isLocked)
    if (refusal !== "") {
        root.showMessage(refusal)
        return false
    }
    return true
}

function videoItemCount() {
    var n = 0
    for (var i = 0; i < root.gridItems.length; ++i)
        if (root.gridItems[i].isVideoItem)
            ++n
    return n
}

function webItemCount() {
    var n = 0
    for (var i = 0; i < root.gridItems.length; ++i)
        if (root.gridItems[i].itemModel.itemType === ItemType.Webpage)
            ++n
    return n
}

function videoItems() {
    return root.gridItems.filter(function (item) { return item.isVideoItem && !item.closing })
}

function models(items) {
    return items.map(function (item) { return item.itemModel })
}

// --- creating tiles ----------------------------------------------------------------

function componentFor(type) {
    switch (type) {
    case ItemType.Camera:
    case ItemType.LocalResource:
        return videoItemComponent
    case ItemType.ZoomTarget:
        return zoomTargetComponent
    case ItemType.Image:
        return imageItemComponent
    case ItemType.Webpage:
        if (!root.webItemComponent) {
            root.webItemComponent = Qt.createComponent("WebItem.qml")
            if (root.webItemComponent.status === Component.Error)
                console.warn("WebItem:", root.webItemComponent.errorString())
        }
        return root.webItemComponent
    }
    return null
}

// A tile of the given type at cells r; init(model) sets its key. The tile's
// model joins the grid model.
function createTile(type, r, init) {
    var component = componentFor(type)
    if (!component)
        return null
    var item = component.createObject(viewArea, { grid: root })
    if (!item) {
        console.warn("ViewingGrid: cannot create tile of type", type, component.errorString())
        return null
    }
    var m = item.itemModel
    m.itemType = type
    init(m)
    // Through the setters: the tile's bindings follow its cells.
    m.column = r.x
    m.row = r.y
    m.columnCount = r.width
    m.rowCount = r.height
    m.locked = gridModel.locked
    m.itemFillMode = (type === ItemType.Camera || type === ItemType.LocalResource) ? gridModel.layoutFillMode : m.itemFillMode
    if (type === ItemType.Camera)
        m.itemProfile = gridModel.layoutProfile
    m.videoStatus = gridModel.videoStatus
    attach(item)
    return item
}

// A tile that copies a model of another layout or grid (same id).
function createTileFrom(source) {
    var component = componentFor(source.itemType)
    if (!component)
        return null
    var item = component.createObject(viewArea, { grid: root })
    if (!item)
        return null
    item.itemModel.updateProperty(source)
    attach(item)
    return item
}

function attach(item) {
    item.modelPropertyChanged.connect(onModelPropertyChanged)
    var list = root.gridItems.slice()
    list.push(item)
    root.gridItems = list
    gridModel.addItem(item.itemModel)
    updateAutoHighProfile()
}

function updateAutoHighProfile() {
    var high = videoItemCount() <= root.maxAutoHighProfileCount
    for (var i = 0; i < root.gridItems.length; ++i)
        if (root.gridItems[i].isVideoItem)
            root.gridItems[i].isAutoHighProfile = high
}

function openTile(item, start) {
    if (item.isVideoItem) {
        if (start && start.playback)
            item.openMedia(true, start.position, start.trackId, start.speed, start.paused)
        else
            item.openMedia(false)
    }
}

function itemById(id) {
    for (var i = 0; i < root.gridItems.length; ++i)
        if (root.gridItems[i].itemModel.itemId === id)
            return root.gridItems[i]
    return null
}

// Zoom targets whose source is on the grid get their frame and bind.
function connectZoomTarget(target, animate) {
    var source = itemById(target.itemModel.zoomTargetId)
    if (!source || !source.isVideoItem)
        return false
    source.addZoomArea(target)
    target.bindSource(source)
    return true
}

// Loads the given item models (zoom targets last, only those whose source
// is present). Returns the created tiles.
function loadModels(list) {
    var created = []
    var zoomTargets = []
    for (var i = 0; i < list.length; ++i) {
        var m = list[i]
        if (m.itemType === ItemType.ZoomTarget) {
            zoomTargets.push(m)
            continue
        }
        var item = createTileFrom(m)
        if (item) {
            openTile(item)
            created.push(item)
        }
    }
    for (var j = 0; j < zoomTargets.length; ++j) {
        if (!itemById(zoomTargets[j].zoomTargetId))
            continue
        var target = createTileFrom(zoomTargets[j])
        if (target) {
            created.push(target)
            connectZoomTarget(target, false)
        }
    }
    return created
}

// --- loading and updates from the core ----------------------------------------------

function setLayout(layout) {
    gridModel.updateProperty(layout)
    var list = []
    for (var i = 0; i < layout.layoutItems.length; ++i)
        list.push(layout.layoutItems[i])
    loadModels(list)
    fitAndMediaCheck(false)
    gridModel.saveStatus = true
    root.savedLayoutLoaded()
}

function onLayoutModelUpdated(newModel) {
    gridModel.updateProperty(newModel)
    var incoming = {}
    var list = []
    for (var i = 0; i < newModel.layoutItems.length; ++i) {
        incoming[newModel.layoutItems[i].itemId] = newModel.layoutItems[i]
        list.push(newModel.layoutItems[i])
    }
    var changed = false
    var removed = []
    for (var j = 0; j < root.gridItems.length; ++j)
        if (!incoming[root.gridItems[j].itemModel.itemId])
            removed.push(root.gridItems[j])
    if (removed.length > 0) {
        removeTiles(removed, true, false)
        changed = true
    }
    var fresh = []
    for (var k = 0; k < list.length; ++k) {
        var existing = itemById(list[k].itemId)
        if (existing)
            existing.itemModel.updateProperty(list[k])
        else
            fresh.push(list[k])
    }
    if (fresh.length > 0) {
        loadModels(fresh)
        changed = true
    }
    if (changed)
        fitAndMediaCheck(false)
    gridModel.saveStatus = true
    root.savedLayoutLoaded()
}

// --- adding ------------------------------------------------------------------------

function newItemPosition(hasStart, x, y) {
    return hasStart ? gridModel.getNewItemPositionWithStartPos(1, 1, x, y) : gridModel.getNewItemPosition(1, 1)
}

function addCamera(deviceId, channelId, r, start) {
    var item = createTile(ItemType.Camera, r, function (m) { m.deviceId = deviceId; m.channelId = channelId })
    if (item)
        openTile(item, start)
    return item
}

function linkedStart(deviceId) {
    if (!root.isLinkedMode)
        return null
    var s = gridHelper.startStateForNewCamera(videoItems(), root.focusedItem, deviceId)
    return s.playback ? s : null
}

function addNewVideoChannel(deviceId, channelId, isPlayback, startTime, overlappedId, linkToNewItem, posId, isPosPlayback) {
    if (!lockCheck())
        return null
    if (videoItemCount() >= gridModel.maxVideoItems) {
        root.showMessage(gridRules.limitMessage(true, false))
        return null
    }
    var start = isPlayback ? { playback: true, position: startTime, trackId: overlappedId || -1, speed: 1.0, paused: false }
                           : null
    if (root.isLinkedMode) {
        var linked = gridHelper.startStateForNewCamera(videoItems(), root.focusedItem, deviceId)
        if (linked.position !== 0 && linked.position !== undefined)
            start = linked.playback ? linked : null
    }
    var item = addCamera(deviceId, channelId, gridModel.getNewItemPosition(1, 1), start)
    if (!item)
        return null
    fitAndMediaCheck(true)
    root.itemsAdded([item.itemModel])
    if (root.isLinkedMode)
        gridHelper.linkAllVideoChannels(videoItems(), root.focusedItem, null, 0, false)
    return item
}

function checkNewVideoChannel(deviceId, channelId, isPlayback, startTime, overlappedId, linkToNewItem, posId, isPosPlayback) {
    if (!lockCheck())
        return null
    var existing = null
    for (var i = 0; i < root.gridItems.length; ++i) {
        var m = root.gridItems[i].itemModel
        if (m.itemType === ItemType.Camera && m.deviceId === deviceId && m.channelId === channelId) {
            existing = root.gridItems[i]
            break
        }
    }
    if (!root.autoFit) {
        root.autoFit = true
        fitAndMediaCheck(true)
    }
    if (!existing) {
        existing = addNewVideoChannel(deviceId, channelId, isPlayback, startTime, overlappedId, linkToNewItem, posId, isPosPlayback)
    } else {
        gridHelper.reuseCamera(videoItems(), root.focusedItem, existing, isPlayback, startTime || 0,
                               overlappedId === undefined ? -1 : overlappedId, linkToNewItem === true,
                               isPosPlayback === true)
    }
    if (existing)
        setSingleFocus(existing)
    return existing
}

function addNewVideoChannels(devices) {
    if (!lockCheck())
        return []
    var room = Math.max(0, gridModel.maxVideoItems - videoItemCount())
    var added = []
    for (var i = 0; i < devices.length && added.length < room; ++i) {
        var d = devices[i]
        var item = addCamera(d.deviceId, d.channelId, gridModel.getNewItemPosition(1, 1), linkedStart(d.deviceId))
        if (item)
            added.push(item.itemModel)
    }
    if (added.length > 0) {
        fitAndMediaCheck(true)
        root.itemsAdded(added)
    }
    if (added.length < devices.length)
        root.showMessage(gridRules.limitMessage(true, false))
    return added
}

function addNewWebpage(webPageId) {
    if (!lockCheck())
        return null
    if (webItemCount() >= gridModel.maxWebItems) {
        root.showMessage(gridRules.limitMessage(false, true))
        return null
    }
    var item = createTile(ItemType.Webpage, gridModel.getNewItemPosition(1, 1), function (m) { m.webPageId = webPageId })
    if (!item)
        return null
    fitAndMediaCheck(true)
    root.itemsAdded([item.itemModel])
    return item
}

function addLocalTile(url, isVideo, r) {
    var type = isVideo ? ItemType.LocalResource : ItemType.Image
    var item = createTile(type, r, function (m) { m.localResource = url })
    if (item)
        openTile(item)
    return item
}

function addNewLocalFiles(urls, hasBasePos, column, row) {
    if (!lockCheck())
        return []
    var accepted = []
    for (var i = 0; i < urls.length; ++i)
        if (gridModel.isAcceptableUrl(urls[i]))
            accepted.push(urls[i])
    if (accepted.length === 0)
        return []
    if (root.isMaskingMode) {
        removeTiles(root.gridItems.slice(), false, true)
        accepted = [accepted[0]]
    }
    var entries = accepted.map(function (u) { return { kind: OpenKind.LocalResource, videoFile: gridModel.isVideoFile(u) } })
    var plan = gridRules.planOpenForQml(entries, videoItemCount(), webItemCount(), gridModel.maxVideoItems,
                                        gridModel.maxWebItems, false, hasBasePos, column, row)
    var added = []
    for (var k = 0; k < plan.created.length; ++k) {
        var c = plan.created[k]
        var item = addLocalTile(accepted[c.index], entries[c.index].videoFile, newItemPosition(c.hasStart, c.x, c.y))
        if (item)
            added.push(item.itemModel)
    }
    if (added.length > 0) {
        fitAndMediaCheck(true)
        root.itemsAdded(added)
    }
    if (plan.videoLimitHit)
        root.showMessage(gridRules.limitMessage(true, false))
    return added
}

function addNewDragItems(dragItemListModel) {
    return addOpenItems(gridModel.parseDragItemListModel(dragItemListModel), false, 0, 0)
}

function addNewGroup(groupId) {
    return addOpenItems(gridModel.getChannelsInGroup(groupId), false, 0, 0)
}

function addOpenItems(openItems, hasBasePos, startX, startY) {
    if (!lockCheck())
        return []
    if (root.isMaskingMode)
        removeTiles(root.gridItems.slice(), false, true)
    var entries = []
    for (var i = 0; i < openItems.length; ++i) {
        var o = openItems[i]
        entries.push({ kind: o.itemTypeId, videoFile: o.itemTypeId === OpenKind.LocalResource && gridModel.isVideoFile(toUrl(o.itemId)) })
    }
    var plan = gridRules.planOpenForQml(entries, videoItemCount(), webItemCount(), gridModel.maxVideoItems,
                                        gridModel.maxWebItems, root.gridItems.length === 0, hasBasePos === true,
                                        startX || 0, startY || 0)
    var added = []
    for (var k = 0; k < plan.created.length; ++k) {
        var c = plan.created[k]
        var entry = openItems[c.index]
        var r = newItemPosition(c.hasStart, c.x, c.y)
        var item = null
        if (entry.itemTypeId === OpenKind.Channel) {
            item = addCamera(entry.itemId, entry.subId, r, linkedStart(entry.itemId))
        } else if (entry.itemTypeId === OpenKind.Webpage) {
            var pageId = entry.itemId
            item = createTile(ItemType.Webpage, r, function (m) { m.webPageId = pageId })
        } else if (entry.itemTypeId === OpenKind.LocalResource) {
            item = addLocalTile(toUrl(entry.itemId), entries[c.index].videoFile, r)
        }
        if (item)
            added.push(item.itemModel)
    }
    if (added.length > 0) {
        fitAndMediaCheck(true)
        root.itemsAdded(added)
        if (root.isLinkedMode)
            gridHelper.linkAllVideoChannels(videoItems(), root.focusedItem, null, 0, false)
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
    if (!lockCheck())
        return []
    var created = loadModels(itemModels)
    fitAndMediaCheck(false)
    var added = models(created)
    if (added.length > 0)
        root.itemsAdded(added)
    return added
}

function addZoomTarget(source, normalizedRect) {
    if (!source || !source.isVideoItem || !root.isEditable)
        return null
    var sm = source.itemModel
    var target = createTile(ItemType.ZoomTarget, gridModel.getNewItemPosition(1, 1), function (m) {
        m.zoomTargetId = sm.itemId
        m.viewPort = normalizedRect
        m.rotation = sm.rotation
        m.deviceId = sm.deviceId
        m.channelId = sm.channelId
        m.localResource = sm.localResource
    })
    if (!target)
        return null
    connectZoomTarget(target, true)
    fitAndMediaCheck(true)
    root.itemsAdded([target.itemModel])
    return target
}

// --- removing ------------------------------------------------------------------------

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
    updateSelectionFlags()
    updateAutoHighProfile()
    if (announce && ids.length > 0)
        root.itemsRemoved(ids)
    return ids
}

function removeSelectedItems() {
    if (!lockCheck())
        return
    var items = root.selectedItems.slice()
    if (root.focusedItem && items.indexOf(root.focusedItem) < 0)
        items.push(root.focusedItem)
    if (items.length === 0)
        return
    removeTiles(items, true, true)
    fitAndMediaCheck(true)
}

function removeOneItem(item) {
    if (!lockCheck() || !item)
        return
    removeTiles([item], true, true)
    fitAndMediaCheck(true)
}

function cleanUp() {
    if (!lockCheck())
        return
    removeTiles(root.gridItems.slice(), true, true)
}

function cleanUpForSequence() {
    removeTiles(root.gridItems.slice(), false, false, true)
}

function removeCamerasOf(deviceIds, cameraKeys) {
    var doomed = root.gridItems.filter(function (it) {
        var m = it.itemModel
        if (m.itemType !== ItemType.Camera)
            return false
        return deviceIds.indexOf(m.deviceId) >= 0 || cameraKeys.indexOf(m.deviceId + "_" + m.channelId) >= 0
    })
    if (doomed.length > 0) {
        removeTiles(doomed, true, true)
        fitAndMediaCheck(true)
    }
}

function refreshWebpages(webPageId) {
    for (var i = 0; i < root.gridItems.length; ++i)
        if (root.gridItems[i].itemModel.itemType === ItemType.Webpage && root.gridItems[i].itemModel.webPageId === webPageId)
            root.gridItems[i].updateWebpageInfo()
}

// --- changes of items and of the layout ------------------------------------------

function onModelPropertyChanged(item) {
    if (!gridModel.locked)
        root.itemsUpdated([item.itemModel])
}

// The item menu's rotation: a video tile's zoom targets turn with it.
function rotateItem(item, angle) {
    if (!item || !item.isVideoItem || !lockCheck())
        return
    var changed = [item.itemModel]
    item.itemModel.rotation = angle
    var id = item.itemModel.itemId
    for (var i = 0; i < root.gridItems.length; ++i) {
        var other = root.gridItems[i]
        if (other.isZoomTarget && other.itemModel.zoomTargetId === id) {
            other.itemModel.rotation = angle
            changed.push(other.itemModel)
        }
    }
    root.itemsUpdated(changed)
}

function setImageBackground(item, on) {
    var m = item.itemModel
    m.imageBackground = on
    if (!on) {
        var mine = Qt.rect(m.column, m.row, m.columnCount, m.rowCount)
        var overlaps = false
        for (var i = 0; i < root.gridItems.length; ++i) {
            var other = root.gridItems[i]
            if (other === item || other.moving || other.itemModel.invalid || other.isBackground)
                continue
            if (intersects(mine, other.cells))
                overlaps = true
        }
        if (overlaps) {
            m.invalid = true
            var r = gridModel.getNewItemPosition(1, 1)
            m.invalid = false
            m.column = r.x
            m.row = r.y
            m.columnCount = 1
            m.rowCount = 1
        }
    }
    root.itemsUpdated([m])
}

function intersects(a, b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height
}

// The item and selection menus: fill mode of cameras, local video and zoom
// targets, profile of cameras; one itemsUpdated with what changed.
function setItemsFillMode(items, mode) {
    if (!lockCheck())
        return
    var changed = []
    for (var i = 0; i < items.length; ++i) {
        var m = items[i].itemModel
        var t = m.itemType
        if ((t === ItemType.Camera || t === ItemType.LocalResource || t === ItemType.ZoomTarget) && m.itemFillMode !== mode) {
            m.itemFillMode = mode
            changed.push(m)
        }
    }
    if (changed.length > 0)
        root.itemsUpdated(changed)
}

function setItemsProfile(items, profile) {
    if (!lockCheck())
        return
    var changed = []
    for (var i = 0; i < items.length; ++i) {
        var m = items[i].itemModel
        if (m.itemType === ItemType.Camera && m.itemProfile !== profile) {
            m.itemProfile = profile
            items[i].player.checkDualStream()
            changed.push(m)
        }
    }
    if (changed.length > 0)
        root.itemsUpdated(changed)
}

function setLayoutFillMode(mode) {
    if (gridModel.layoutFillMode === mode)
        return
    gridModel.layoutFillMode = mode
    root.layoutPropertyUpdated(gridModel)
}

function setLayoutProfile(profile) {
    if (gridModel.layoutProfile === profile)
        return
    gridModel.layoutProfile = profile
    root.layoutPropertyUpdated(gridModel)
    var videos = videoItems()
    for (var i = 0; i < videos.length; ++i)
        if (videos[i].isCamera)
            videos[i].player.checkDualStream()
}

function setCellRatio(w, h) {
    if (gridModel.cellRatioW === w && gridModel.cellRatioH === h)
        return
    gridModel.cellRatioW = w
    gridModel.cellRatioH = h
    if (root.autoFit)
        fitAndMediaCheck(true)
    root.layoutPropertyUpdated(gridModel)
}

// --- saving and locking -------------------------------------------------------------

function saveLayout() {
    if (!root.isEditable) {
        lockCheck()
        return
    }
    if (gridModel.isNewLayout())
        saveDialog.openWith(qsTranslate("CorvaneLinguist", "Save Layout"), qsTranslate("CorvaneLinguist", "Layout"), "save")
    else
        gridModel.saveToCoreService()
}

function saveAsDialog() {
    saveDialog.openWith(qsTranslate("CorvaneLinguist", "Save Layout As.."), gridModel.name + "#", "saveAs")
}

// Locking saves at once; a layout the core does not know yet is named
// first, so it is never stored without a name.
function setLock(on) {
    if (root.isShared) {
        root.showMessage(gridRules.editRefusal(true, false))
        return
    }
    if (on && gridModel.isNewLayout()) {
        saveDialog.openWith(qsTranslate("CorvaneLinguist", "Save Layout"), qsTranslate("CorvaneLinguist", "Layout"), "lock")
        return
    }
    gridModel.locked = on
    gridModel.saveToCoreService()
}

function onNameAccepted(name, purpose) {
    if (purpose === "saveAs") {
        gridModel.saveAsToCoreService(name)
        return
    }
    gridModel.name = name
    if (purpose === "lock")
        gridModel.locked = true
    gridModel.saveToCoreService()
}

function openMediaFileDialog() {
    if (!lockCheck())
        return
    if (fileDialogLoader.active)
        fileDialogLoader.item.open()
    else
        fileDialogLoader.active = true
}

function mediaFileFilters() {
    if (root.isMaskingMode)
        return [qsTranslate("CorvaneLinguist", "Supported Video files") + "(*.kvx *.qel)"]
    var video = Qt.platform.os === "windows" ? "(*.mkv *.mp4 *.avi *.kvx *.qel)" : "(*.mkv *.mp4 *.avi *.kvx)"
    return [qsTranslate("CorvaneLinguist", "Video files") + video,
            qsTranslate("CorvaneLinguist", "Image files") + "(*.png *.jpg)"]
}

// Models for a new tab or window: the chosen tiles and the sources of the
// chosen zoom targets.
function itemsForNewView(items) {
    var chosen = items.slice()
    for (var i = 0; i < items.length; ++i) {
        if (items[i].isZoomTarget) {
            var source = itemById(items[i].itemModel.zoomTargetId)
            if (source && chosen.indexOf(source) < 0)
                chosen.push(source)
        }
    }
    return models(chosen)
}

function passwordForWaitingTiles(password) {
    var videos = videoItems()
    for (var i = 0; i < videos.length; ++i)
        if (videos[i].player.status === CorvaneMediaPlayer.Failed_PasswordRequired)
            videos[i].player.checkPassword(password)
}

function onItemOpenResult(item, error) {
    root.mediaOpenResult(item, error)
    if (error === CorvaneMediaPlayer.PasswordRequired)
        passwordDialog.ask()
    if (error === 0 && item.isLocalFile && root.isMediaFileOnly && root.isLinkedMode)
        gridHelper.linkOpenedFile(videoItems(), root.focusedItem, item)
}

// --- geometry ---------------------------------------------------------------------------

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
    var videos = videoItems()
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
        if (!v.opened)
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
    updateAutoHighProfile()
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

// --- selection ------------------------------------------------------------------------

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

// --- mouse ------------------------------------------------------------------------------

var press = null

function onPressed(mouse) {
    root.forceActiveFocus()
    root.guidesVisible = true
    guideTimer.restart()
    if (mouse.button === Qt.RightButton) {
        press = { kind: "pan", x: mouse.x, y: mouse.y, time: Date.now(), gridX: root.gridX, gridY: root.gridY,
                  started: false, item: itemAt(mouse.x, mouse.y) }
        return
    }
    var item = itemAt(mouse.x, mouse.y)
    if (!item) {
        press = { kind: "band", x: mouse.x, y: mouse.y }
        rubberBand.x = mouse.x; rubberBand.y = mouse.y; rubberBand.width = 0; rubberBand.height = 0
        rubberBand.visible = true
        return
    }
    var inSelection = root.selectedItems.indexOf(item) >= 0 && root.selectedItems.length > 1
    if (!inSelection)
        setSingleFocus(item)
    var zone = gridHelper.resizeZone(item.width, item.height, mouse.x - item.x, mouse.y - item.y)
    if (zone !== 0 && root.isEditable && !root.isMaskingMode && !inSelection) {
        press = { kind: "resize", x: mouse.x, y: mouse.y, item: item, zone: zone,
                  start: Qt.rect(item.x, item.y, item.width, item.height) }
        return
    }
    var moving = inSelection ? root.selectedItems.slice() : [item]
    press = { kind: "move", x: mouse.x, y: mouse.y, time: Date.now(), item: item, items: moving,
              starts: moving.map(function (it) { return Qt.rect(it.x, it.y, it.width, it.height) }), started: false }
}

function onPositionChanged(mouse) {
    root.guidesVisible = true
    guideTimer.restart()
    if (!press) {
        var hover = itemAt(mouse.x, mouse.y)
        var zone = (hover && root.isEditable && !root.isMaskingMode)
                   ? gridHelper.resizeZone(hover.width, hover.height, mouse.x - hover.x, mouse.y - hover.y) : 0
        gridMouse.cursorShape = cursorFor(zone)
        return
    }
    var dx = mouse.x - press.x
    var dy = mouse.y - press.y
    if (press.kind === "pan") {
        if (!press.started && Date.now() - press.time >= root.panSensitivity && (dx !== 0 || dy !== 0)) {
            press.started = true
            root.autoFit = false
        }
        if (press.started) {
            var anim = root.animationsEnabled
            root.animationsEnabled = false
            root.gridX = press.gridX + dx
            root.gridY = press.gridY + dy
            root.animationsEnabled = anim
        }
        return
    }
    if (press.kind === "band") {
        rubberBand.x = Math.min(press.x, mouse.x)
        rubberBand.y = Math.min(press.y, mouse.y)
        rubberBand.width = Math.abs(dx)
        rubberBand.height = Math.abs(dy)
        return
    }
    if (!root.isEditable)
        return
    if (press.kind === "resize") {
        var s = press.start
        var r = Qt.rect(s.x, s.y, s.width, s.height)
        var z = press.zone // 1 TL, 2 BR, 3 TR, 4 BL, 5 T, 6 B, 7 L, 8 R
        if (z === 1 || z === 4 || z === 7) { r.x += dx; r.width -= dx }
        if (z === 2 || z === 3 || z === 8) { r.width += dx }
        if (z === 1 || z === 3 || z === 5) { r.y += dy; r.height -= dy }
        if (z === 2 || z === 4 || z === 6) { r.height += dy }
        if (!gridHelper.acceptResize(r, root.minCellSize))
            return
        press.item.dragRect = r
        press.item.resizing = true
        press.item.targetCells = gridHelper.resizeTarget(r)
        root.highlighted = [press.item.targetCells]
        return
    }
    // Moving: the items follow the pointer; targets only after the
    // sensitivity time.
    var counting = Date.now() - press.time >= root.moveSensitivity
    var targets = []
    for (var i = 0; i < press.items.length; ++i) {
        var it = press.items[i]
        var st = press.starts[i]
        it.dragRect = Qt.rect(st.x + dx, st.y + dy, st.width, st.height)
        it.moving = true
        if (counting) {
            it.targetCells = gridHelper.moveTargetCells(it.dragRect, it.cells)
            targets.push(it.targetCells)
        }
    }
    press.started = counting
    root.highlighted = targets
}

function onReleased(mouse) {
    var p = press
    press = null
    root.highlighted = []
    if (!p)
        return
    if (p.kind === "pan") {
        if (!p.started) {
            var anim = root.animationsEnabled
            root.animationsEnabled = false
            root.gridX = p.gridX
            root.gridY = p.gridY
            root.animationsEnabled = anim
            if (p.item) {
                var inSelection = root.selectedItems.indexOf(p.item) >= 0 && root.selectedItems.length > 1
                if (!inSelection)
                    setSingleFocus(p.item)
                root.openItemMenu(inSelection ? root.selectedItems.slice() : [p.item], mouse.x, mouse.y)
            } else {
                root.openContextMenu(mouse.x, mouse.y)
            }
        }
        return
    }
    if (p.kind === "band") {
        rubberBand.visible = false
        finishBand(Qt.rect(rubberBand.x, rubberBand.y, rubberBand.width, rubberBand.height))
        return
    }
    if (p.kind === "resize") {
        var item = p.item
        if (!item.resizing)
            return
        var moves = {}
        moves[item.itemModel.itemId] = item.targetCells
        item.resizing = false
        applyMoves(moves)
        return
    }
    // move
    if (!p.started) {
        for (var i = 0; i < p.items.length; ++i)
            p.items[i].moving = false
        if (p.items.length > 1)
            setSingleFocus(p.item)
        return
    }
    var targets = {}
    for (var j = 0; j < p.items.length; ++j) {
        targets[p.items[j].itemModel.itemId] = gridHelper.moveTargetCells(p.items[j].dragRect, p.items[j].cells)
        p.items[j].moving = false
    }
    applyMoves(targets)
}

// Writes moved items' cells, pushes overlapped items away and announces.
function applyMoves(moves) {
    var updatedIds = gridHelper.resolveOverlaps(gridModel, models(root.gridItems), moves, [])
    if (updatedIds.length === 0)
        return
    var updated = []
    for (var i = 0; i < updatedIds.length; ++i) {
        var item = itemById(updatedIds[i])
        if (item)
            updated.push(item.itemModel)
    }
    root.itemsUpdated(updated)
    overlapRefitTimer.restart()
}

function finishBand(band) {
    var inBand = root.gridItems.filter(function (it) {
        return !it.closing && intersects(band, Qt.rect(it.x, it.y, it.width, it.height))
    })
    if (band.width === 0 && band.height === 0 || inBand.length === 0) {
        root.selectedItems = root.focusedItem ? [root.focusedItem] : []
        updateSelectionFlags()
        return
    }
    if (inBand.indexOf(root.focusedItem) < 0)
        root.focusedItem = inBand[0]
    root.selectedItems = inBand
    updateSelectionFlags()
}

function onDoubleClicked(mouse) {
    var item = itemAt(mouse.x, mouse.y)
    if (item && !item.isBackground)
        toggleSingleView(item)
}

function onWheel(wheel) {
    if (root.isMaskingMode || wheel.angleDelta.y === 0)
        return
    if ((wheel.modifiers & Qt.ShiftModifier) && (wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0)) {
        root.autoFit = false
        root.gridX += wheel.pixelDelta.x
        root.gridY += wheel.pixelDelta.y
        return
    }
    var hasPixelDelta = wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0
    var z = gridHelper.wheelZoom(wheel.x, wheel.y, wheel.angleDelta.y, hasPixelDelta, root.minCellSize, root.maxCellSize)
    if (!z.accepted)
        return
    root.autoFit = false
    var anim = root.animationsEnabled
    if (!z.animate)
        root.animationsEnabled = false
    root.gridScale = z.gridScale
    root.gridX = z.gridX
    root.gridY = z.gridY
    root.animationsEnabled = anim
}

function cursorFor(zone) {
    switch (zone) {
    case 1: case 2: return Qt.SizeFDiagCursor
    case 3: case 4: return Qt.SizeBDiagCursor
    case 5: case 6: return Qt.SizeVerCursor
    case 7: case 8: return Qt.SizeHorCursor
    }
    return Qt.ArrowCursor
}

// --- drops ---------------------------------------------------------------------------------

function dropCell(x, y) {
    if (root.isMaskingMode)
        return Qt.point(0, 0)
    return gridHelper.cellAt(x, y)
}

// Only a drag the grid takes highlights the cell under it; any other is
// refused as it enters.
function onDragMoved(drag) {
    if (!gridHelper.acceptsDrag(drag.source, drag.hasUrls ? drag.urls : [])) {
        drag.accepted = false
        root.highlighted = []
        return
    }
    var c = dropCell(drag.x, drag.y)
    root.highlighted = [Qt.rect(c.x, c.y, 1, 1)]
}

function onDropped(drop) {
    root.highlighted = []
    var c = dropCell(drop.x, drop.y)
    var added = []
    var source = drop.source
    if (source && typeof source.itemList === "function") {
        var list = gridModel.parseDragItemListModel(source)
        if (list.length > 0 && list[0].itemTypeId === OpenKind.Layout) {
            root.layoutDropped(list)
            drop.accept()
            return
        }
        if (list.length > 0 && list[0].itemTypeId === OpenKind.Sequence) {
            root.sequneceDropped(list)
            drop.accept()
            return
        }
        if (root.isEditable)
            added = addOpenItems(list, true, c.x, c.y)
    } else if (drop.hasUrls && root.isEditable) {
        added = addNewLocalFiles(drop.urls, true, c.x, c.y)
    }
    if (added.length > 0) {
        drop.accept()
    } else {
        lockCheck()
    }
}

function setSleep(on) {
    var videos = videoItems()
    for (var i = 0; i < videos.length; ++i)
        videos[i].player.sleep(on)
}
