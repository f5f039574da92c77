// Drops on the grid: which drags it takes, the cell under the pointer,
// and what a drop list or file URLs become.

function dropCell(x, y) {
    if (root.isMaskingMode)
        return Qt.point(0, 0)
    return gridHelper.cellAt(x, y)
}

// Only a drag the grid takes highlights the cell under it; any other is
// refused as it enters.
// The drag's URLs as a plain list of texts: its own list reaches C++ as an
// empty one.
function urlTexts(urls) {
    var texts = []
    for (var i = 0; urls && i < urls.length; ++i)
        texts.push(String(urls[i]))
    return texts
}

function onDragMoved(drag) {
    if (!gridHelper.acceptsDrag(drag.source, drag.hasUrls ? urlTexts(drag.urls) : [])) {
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
        if (list.length > 0 && list[0].itemTypeId === GridTiles.OpenKind.Layout) {
            root.layoutDropped(list)
            drop.accept()
            return
        }
        if (list.length > 0 && list[0].itemTypeId === GridTiles.OpenKind.Sequence) {
            root.sequneceDropped(list)
            drop.accept()
            return
        }
        if (root.isEditable)
            added = GridAdding.addOpenItems(list, true, c.x, c.y)
    } else if (drop.hasUrls && root.isEditable) {
        added = GridAdding.addNewLocalFiles(drop.urls, true, c.x, c.y)
    }
    if (added.length > 0) {
        drop.accept()
    } else {
        GridTiles.lockCheck()
    }
}
