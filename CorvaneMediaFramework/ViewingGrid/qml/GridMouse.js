// The mouse on the grid: panning and menus with the right button, the
// rubber band, moving and resizing tiles (overlaps resolved by
// GridOverlapResolver through gridHelper), double click and wheel zoom.

var press = null

function onPressed(mouse) {
    root.forceActiveFocus()
    root.guidesVisible = true
    guideTimer.restart()
    if (mouse.button === Qt.RightButton) {
        press = { kind: "pan", x: mouse.x, y: mouse.y, time: Date.now(), gridX: root.gridX, gridY: root.gridY,
                  started: false, item: GridFitting.itemAt(mouse.x, mouse.y) }
        return
    }
    var item = GridFitting.itemAt(mouse.x, mouse.y)
    if (!item) {
        press = { kind: "band", x: mouse.x, y: mouse.y }
        rubberBand.x = mouse.x; rubberBand.y = mouse.y; rubberBand.width = 0; rubberBand.height = 0
        rubberBand.visible = true
        return
    }
    var inSelection = root.selectedItems.indexOf(item) >= 0 && root.selectedItems.length > 1
    if (!inSelection)
        GridFitting.setSingleFocus(item)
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
        var hover = GridFitting.itemAt(mouse.x, mouse.y)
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
                    GridFitting.setSingleFocus(p.item)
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
            GridFitting.setSingleFocus(p.item)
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
    var updatedIds = gridHelper.resolveOverlaps(gridModel, GridTiles.models(root.gridItems), moves, [])
    if (updatedIds.length === 0)
        return
    var updated = []
    for (var i = 0; i < updatedIds.length; ++i) {
        var item = GridTiles.itemById(updatedIds[i])
        if (item)
            updated.push(item.itemModel)
    }
    root.itemsUpdated(updated)
    overlapRefitTimer.restart()
}

function finishBand(band) {
    var inBand = root.gridItems.filter(function (it) {
        return !it.closing && GridManager.intersects(band, Qt.rect(it.x, it.y, it.width, it.height))
    })
    if (band.width === 0 && band.height === 0 || inBand.length === 0) {
        root.selectedItems = root.focusedItem ? [root.focusedItem] : []
        GridFitting.updateSelectionFlags()
        return
    }
    if (inBand.indexOf(root.focusedItem) < 0)
        root.focusedItem = inBand[0]
    root.selectedItems = inBand
    GridFitting.updateSelectionFlags()
}

function onDoubleClicked(mouse) {
    var item = GridFitting.itemAt(mouse.x, mouse.y)
    if (item && !item.isBackground)
        GridFitting.toggleSingleView(item)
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
