import QtQuick 2.15
import QtQuick.Controls 2.15

// The text search results as receipt tiles in a flow, one per row of the
// table model; Up, Down and the wheel scroll by one step.
Flickable {
    id: grid
    objectName: "textSearchGridView"

    property var tableModel
    property int zoom: 50

    signal tileDoubleClicked(string deviceName, string dateTime, string channels)

    clip: true
    focus: true
    contentWidth: width
    // Tiles take the size of their receipts, so the flow's own height is
    // what there is to scroll.
    contentHeight: flow.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { id: bar; stepSize: 0.05 }
    Keys.onUpPressed: bar.decrease()
    Keys.onDownPressed: bar.increase()

    Flow {
        id: flow
        width: grid.width
        padding: 10
        spacing: 10
        Repeater {
            objectName: "textSearchTiles"
            model: grid.tableModel
            TextItem {
                objectName: "textItem_" + index
                zoom: grid.zoom
                receipt: model.textDataIdRole || ""
                posName: model.posNameIdRole || ""
                deviceName: model.deviceNameIdRole || ""
                channels: model.channelIdRole || ""
                channelCount: model.channelIdsRole || ""
                dateTime: model.dateTimeIdRole || ""
                shownTime: {
                    var items = grid.tableModel ? grid.tableModel.textItemViewModel : null
                    return items ? items.convertTimestampToDatetime(grid.tableModel.getServiceTime(dateTime)) : dateTime
                }
                onDoubleClicked: grid.tileDoubleClicked(deviceName, dateTime, channels)
            }
        }
    }
}
