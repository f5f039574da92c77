import QtQuick 2.15
import QtQuick.Controls 2.15

// The setup pages' table: a header row over a TableView of `model`.
// `columns` holds one object per column: { title, width, sortMode }. A
// header cell whose sort mode is not 3 sorts the model on each click,
// ascending first, then alternating; the "Check" column's header carries a
// select-all box (allChecked). With `descendingFirst` (the log tables) a
// click sorts descending first, then alternates, and the other columns lose
// their marks. A column's `filter` (1 a filter button, 2 a search button)
// adds a button to its header that emits filterImageClicked. With
// fitColumns the widths are fitted to the table (minWidth bounds a column).
Item {
    id: table
    objectName: "corvaneTable"

    property var model
    property var columns: []
    property alias view: tableView
    // The rows' scroll position (pages that keep it across a rebuild).
    property alias contentY: tableView.contentY
    property int headerHeight: 28
    property var sortOrders: ({})
    readonly property int noSort: 3
    property alias allCheckedState: allBox.checked
    property Component cellDelegate: Label {
        textFormat: Text.PlainText
        text: display !== undefined ? display : ""
        color: "white"
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        leftPadding: 6
    }

    property bool descendingFirst: false

    signal allChecked(bool checked)
    signal filterImageClicked(int index, real x, real y)

    // Marks only `index` as sorted descending.
    function initializeSortState(index) {
        var orders = {}
        orders[index] = Qt.DescendingOrder
        sortOrders = orders
    }

    // With fitColumns the columns share the table's width: where it is wider
    // than their declared widths, the last column takes the rest; where it
    // is narrower, each shrinks in proportion, not below its minWidth, and
    // what the minimums need is given up by the columns still above theirs,
    // in proportion to what they have above it. Without it every column
    // keeps its declared width.
    property bool fitColumns: false
    readonly property var fittedWidths: {
        var out = []
        var total = 0
        for (var i = 0; i < columns.length; ++i)
            total += columns[i].width
        if (!fitColumns || columns.length === 0 || width <= 0 || total <= 0)
            return out
        var scale = Math.min(1, width / total)
        var used = 0
        for (var j = 0; j < columns.length; ++j) {
            var w = Math.max(columns[j].minWidth || 0, Math.floor(columns[j].width * scale))
            out.push(w)
            used += w
        }
        var last = columns.length - 1
        if (used <= width) {
            out[last] += Math.floor(width - used)
            return out
        }
        var excess = used - width
        var slack = 0
        for (var k = 0; k < columns.length; ++k)
            slack += out[k] - (columns[k].minWidth || 0)
        for (var n = 0; n < columns.length && excess > 0 && slack > 0; ++n) {
            var above = out[n] - (columns[n].minWidth || 0)
            var cut = Math.min(above, excess, Math.ceil((used - width) * above / slack))
            out[n] -= cut
            excess -= cut
        }
        return out
    }
    onFittedWidthsChanged: tableView.forceLayout()

    function columnWidth(column) {
        if (column >= columns.length)
            return 100
        return column < fittedWidths.length ? fittedWidths[column] : columns[column].width
    }

    function headerClicked(column) {
        if (columns[column].sortMode === noSort || !model)
            return
        var orders = descendingFirst ? {} : sortOrders
        var order = descendingFirst ? (sortOrders[column] === Qt.DescendingOrder ? Qt.AscendingOrder : Qt.DescendingOrder)
                                    : (orders[column] === Qt.AscendingOrder ? Qt.DescendingOrder : Qt.AscendingOrder)
        orders[column] = order
        sortOrders = orders
        if (descendingFirst)
            tableView.contentY = tableView.originY
        model.sort(column, order)
    }

    Row {
        id: header
        height: table.headerHeight
        Repeater {
            model: table.columns.length
            Rectangle {
                objectName: "tableHeader_" + index
                width: table.columnWidth(index)
                height: table.headerHeight
                color: "#30343b"
                border.color: "#41464f"
                Label {
                    textFormat: Text.PlainText
                    anchors.fill: parent
                    leftPadding: 6
                    verticalAlignment: Text.AlignVCenter
                    text: (table.columns[index].title === "Check" ? ""
                                                                   : qsTranslate("CorvaneLinguist", table.columns[index].title))
                          + (table.sortOrders[index] === Qt.DescendingOrder ? " \u25BE"
                             : table.sortOrders[index] === Qt.AscendingOrder ? " \u25B4" : "")
                    color: "white"
                    elide: Text.ElideRight
                }
                MouseArea { anchors.fill: parent; onClicked: table.headerClicked(index) }
                Text {
                    textFormat: Text.PlainText
                    objectName: "tableFilter_" + index
                    visible: (table.columns[index].filter || 0) > 0
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: table.columns[index].filter === 2 ? "\u2315" : "\u25BF"
                    color: "#c8ccd2"
                    font.pixelSize: 14
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -4
                        onClicked: {
                            var at = parent.mapToItem(table, 0, parent.height)
                            table.filterImageClicked(index, at.x, at.y)
                        }
                    }
                }
                CheckBox {
                    id: allBoxHere
                    objectName: "tableCheckAll"
                    visible: table.columns[index].title === "Check"
                    anchors.centerIn: parent
                    checked: allBox.checked
                    onClicked: { allBox.checked = checked; table.allChecked(checked) }
                }
            }
        }
    }
    // The select-all state, shared by the header's box.
    CheckBox { id: allBox; visible: false }

    TableView {
        id: tableView
        objectName: "corvaneTableView"
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        model: table.model
        columnWidthProvider: function (column) { return table.columnWidth(column) }
        delegate: table.cellDelegate
    }
}
