// Steps of the viewing grid that load, change and save the layout
// (imported by ViewingGrid.qml as GridManager; it sees the grid's ids).
// Decisions are asked of gridRules (GridEditRules) and gridHelper
// (ViewingGridHelper); the other steps live beside this file by concern:
// GridTiles, GridAdding, GridRemoving, GridFitting, GridMouse, GridDrops.

function setLayout(layout) {
    gridModel.updateProperty(layout)
    var list = []
    for (var i = 0; i < layout.layoutItems.length; ++i)
        list.push(layout.layoutItems[i])
    GridTiles.loadModels(list)
    GridFitting.fitAndMediaCheck(false)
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
        GridRemoving.removeTiles(removed, true, false)
        changed = true
    }
    var fresh = []
    for (var k = 0; k < list.length; ++k) {
        var existing = GridTiles.itemById(list[k].itemId)
        if (existing)
            existing.itemModel.updateProperty(list[k])
        else
            fresh.push(list[k])
    }
    if (fresh.length > 0) {
        GridTiles.loadModels(fresh)
        changed = true
    }
    if (changed)
        GridFitting.fitAndMediaCheck(false)
    gridModel.saveStatus = true
    root.savedLayoutLoaded()
}

function onModelPropertyChanged(item) {
    if (!gridModel.locked)
        root.itemsUpdated([item.itemModel])
}

// The item menu's rotation: a video tile's zoom targets turn with it.
function rotateItem(item, angle) {
    if (!item || !item.isVideoItem || !GridTiles.lockCheck())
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

// The tile menu's fisheye entries: the tile's model says whether and how its
// picture is dewarped (its player follows it); the change is the user's, so
// the layout hears of it (a locked layout's is not saved).
function setFisheyeDewarp(item, on) {
    if (!item || !item.isVideoItem)
        return
    item.itemModel.fisheyeDewarpEnable = on
    if (!on)
        item.ptzControlActive = false
    item.modelPropertyChanged(item)
}

function setFisheyeViewMode(item, mode) {
    if (!item || !item.isVideoItem)
        return
    item.itemModel.fisheyeViewMode = mode
    if (mode === MediaLayoutItemViewModel.V_Original)
        item.ptzControlActive = false // nothing to steer in the lens as it is
    item.modelPropertyChanged(item)
}

// The on-screen moves of a dewarped view, opened or closed.
function setFisheyePtzControl(item, on) {
    if (item && item.isVideoItem)
        item.ptzControlActive = on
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
    if (!GridTiles.lockCheck())
        return
    var changed = []
    for (var i = 0; i < items.length; ++i) {
        var m = items[i].itemModel
        var t = m.itemType
        if ((t === GridTiles.ItemType.Camera || t === GridTiles.ItemType.LocalResource || t === GridTiles.ItemType.ZoomTarget) && m.itemFillMode !== mode) {
            m.itemFillMode = mode
            changed.push(m)
        }
    }
    if (changed.length > 0)
        root.itemsUpdated(changed)
}

function setItemsProfile(items, profile) {
    if (!GridTiles.lockCheck())
        return
    var changed = []
    for (var i = 0; i < items.length; ++i) {
        var m = items[i].itemModel
        if (m.itemType === GridTiles.ItemType.Camera && m.itemProfile !== profile) {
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
    var videos = GridTiles.videoItems()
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
        GridFitting.fitAndMediaCheck(true)
    root.layoutPropertyUpdated(gridModel)
}

function saveLayout() {
    if (!root.isEditable) {
        GridTiles.lockCheck()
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
    if (!GridTiles.lockCheck())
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
function passwordForWaitingTiles(password) {
    var videos = GridTiles.videoItems()
    for (var i = 0; i < videos.length; ++i)
        if (videos[i].player.status === CorvaneMediaPlayer.Failed_PasswordRequired)
            videos[i].player.checkPassword(password)
}

function onItemOpenResult(item, error) {
    root.mediaOpenResult(item, error)
    if (error === CorvaneMediaPlayer.PasswordRequired)
        passwordDialog.ask()
    if (error === 0 && item.isLocalFile && root.isMediaFileOnly && root.isLinkedMode)
        gridHelper.linkOpenedFile(GridTiles.videoItems(), root.focusedItem, item)
}
