// Tiles of the grid: the edit guard, counts, creating tiles from a type or
// from another layout's models, and zoom targets bound to their sources.

var ItemType = { Null: 0, Camera: 1, ZoomTarget: 2, LocalResource: 3, Webpage: 4, Image: 5 }

var OpenKind = { Channel: 0, Webpage: 1, LocalResource: 2, Layout: 3, Sequence: 4 }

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
    item.modelPropertyChanged.connect(GridManager.onModelPropertyChanged)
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
    if (item.isVideoItem && !root.mediaSuspended) {
        if (start && start.playback)
            item.openMedia(true, start.position, start.trackId, start.speed, start.paused, start.posId, start.isPosPlayback)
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
