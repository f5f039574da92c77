import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.MediaController 1.0

// The multi-channel timeline: one 10 px row per camera channel of the
// selected wall, each the record graph of its channel on the calendar's day,
// with a hatch over the times where two overlapped recordings of the channel
// meet. The owner passes the model and its own values; the model never
// reads this view.
Item {
    id: root
    objectName: "multiGraphAreaView"

    // The MultiGraphAreaModel of the media controller.
    property var graphModel: null
    property var selectedDate: new Date()
    property real visibleStartTime: 0
    property real visibleEndTime: 0
    // Layout item id -> overlapped id each camera tile plays.
    property var overlappedIdMap: ({})

    readonly property int rowHeight: 10
    readonly property int rowSpacing: 1

    // A click on a row: the owner focuses that row's tile.
    signal rowClicked(string deviceId, string channelId, int row)

    // Every row, for a new window, width or record-type filter.
    function redrawAll() {
        if (graphModel && width >= 1)
            graphModel.refreshGraphDataList(visibleStartTime, visibleEndTime, width, "", [], overlappedIdMap)
    }

    // A click the timeline took at y (in this view): the row there, as if
    // it had been clicked itself; false when no row is there.
    function clickRowAt(y) {
        var row = rows.itemAt(10, y + rows.contentY)
        if (!row || row.rowIndex === undefined)
            return false
        rowClicked(row.rowDeviceId, row.rowChannelId, row.rowIndex)
        return true
    }

    Component.onCompleted: {
        if (graphModel)
            graphModel.selectedDateChanged(selectedDate)
        redrawAll()
    }
    onWidthChanged: redrawAll()
    onVisibleStartTimeChanged: redrawAll()
    onVisibleEndTimeChanged: redrawAll()
    onSelectedDateChanged: if (graphModel) graphModel.selectedDateChanged(selectedDate)

    Connections {
        target: root.graphModel
        function onTimelineUpdated(deviceId, channelIdList) {
            if (root.width >= 1)
                root.graphModel.refreshGraphDataList(root.visibleStartTime, root.visibleEndTime, root.width,
                                                     deviceId, channelIdList, root.overlappedIdMap)
        }
        function onFocusedItemIndexChanged(index) {
            rows.positionViewAtIndex(index, ListView.Contain)
        }
    }

    ListView {
        id: rows
        objectName: "multiGraphList"
        anchors.fill: parent
        clip: true
        spacing: root.rowSpacing
        model: root.graphModel
        boundsBehavior: Flickable.StopAtBounds
        opacity: root.graphModel && root.graphModel.isLoading ? 0.8 : 1.0
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Item {
            id: row
            objectName: "multiGraphRow_" + index
            width: rows.width
            height: root.rowHeight

            // Snapshot of the row's roles, for the blocks and the click.
            readonly property int rowIndex: index
            readonly property string rowDeviceId: deviceId
            readonly property string rowChannelId: channelId

            ThumbnailImage {
                anchors.fill: parent
                image: graphImage
                stretch: false
            }

            // The row's camera, over the left end of its graph.
            Rectangle {
                objectName: "multiGraphRowNameBox_" + row.rowIndex
                z: 1
                x: 0
                width: Math.min(rowName.implicitWidth + 6, row.width / 3)
                height: row.height
                color: "#b0161616"
                Text {
                    id: rowName
                    objectName: "multiGraphRowName_" + row.rowIndex
                    x: 3
                    width: parent.width - 6
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "#e6e6e6"
                    font.pixelSize: 9
                    text: channelName
                }
            }

            Repeater {
                model: overlappedBlockCount
                delegate: Image {
                    objectName: "multiGraphOverlap_" + row.rowIndex + "_" + index
                    x: root.graphModel ? root.graphModel.getOverlappedBlockPos(row.rowIndex, index) : 0
                    width: root.graphModel ? root.graphModel.getOverlappedBlockWidth(row.rowIndex, index) : 0
                    height: row.height
                    source: "qrc:/MediaController/images/overlapped_hatch.png"
                    fillMode: Image.Tile
                }
            }

            MouseArea {
                anchors.fill: parent
                onClicked: root.rowClicked(row.rowDeviceId, row.rowChannelId, row.rowIndex)
            }
        }
    }

    BusyIndicator {
        objectName: "multiGraphBusy"
        anchors.centerIn: parent
        width: 32
        height: 32
        running: visible
        visible: root.graphModel !== null && root.graphModel.isLoading && root.height >= 40
    }
}
