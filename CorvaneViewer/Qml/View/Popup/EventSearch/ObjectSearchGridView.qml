import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneStyle 1.0
import Corvane.ResourceTreeProxyModel 1.0
import Corvane.DeviceFilterTreeSourceModel 1.0
import Corvane.ImageItem 1.0

// The AI search results as a table: a bookmark button, date and time,
// channel name (with the channel filter), best-shot mark and object
// properties. A press on a row fetches its best shot into a picture
// tooltip that a pin anchors as a pop-up; the model does the sorting and
// filtering. Device texts show as plain text.
Rectangle {
    id: view
    objectName: "objectSearchGridView"
    color: "#1b1d21"

    property var gridListViewModel: (typeof objectSearchViewModel !== "undefined" && objectSearchViewModel)
                                    ? objectSearchViewModel.gridListViewModel : null
    property var bestShotViewModel: null
    property bool supportPlayback: false
    property bool supportBookmark: false
    property bool isPopupAnchored: false
    property alias listVerticalScrollBarPos: table.contentY

    readonly property int bookmarkWidth: supportBookmark ? 40 : 0
    readonly property int textWidth: supportBookmark ? 220 : 239
    readonly property string noBookmark: "00000000000000000000000000000000"

    signal rowDoubleClicked(var deviceId, var channelId, var deviceTime)
    signal addBookmark(var deviceId, var channelId, var deviceTime, var eventLogId, var attributeType)
    signal deleteBookmark(var bookmarkId, var deviceId)
    signal exportButtonClicked()

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }
    function pictureWidth() {
        var model = view.gridListViewModel
        return model && model.imageHeight > 0 ? 150 * model.imageWidth / model.imageHeight : 150
    }

    function setPopupPosition(isAnchored, x, y) {
        view.isPopupAnchored = isAnchored
        anchoredPopup.x = x
        anchoredPopup.y = y + table.y - table.contentY
        anchoredPopup.open()
    }
    function temporaryCloseAnchoredPopup() { anchoredPopup.close() }
    function openAnchoredPopup() { if (view.isPopupAnchored) anchoredPopup.open() }
    function closeAnchoredPopup() { view.isPopupAnchored = false; anchoredPopup.close() }
    function filterAll() {
        var selected = deviceTree.selectedDeviceValue || []
        var channels = []
        for (var i = 0; i < selected.length; ++i)
            if (selected[i])
                channels.push(selected[i].uuid)
        if (view.gridListViewModel)
            view.gridListViewModel.filter(channels)
    }

    DeviceFilterTreeSourceModel { id: deviceModel }
    ResourceTreeProxyModel {
        id: deviceProxy
        sourceModel: deviceModel
        Component.onCompleted: doSort(Qt.AscendingOrder)
    }
    Connections {
        target: view.gridListViewModel
        ignoreUnknownSignals: true
        function onSearchFinished(cameraList) { deviceModel.setDevices(cameraList); deviceTree.reset() }
        function onChannelFilterChanged(cameraList) { deviceModel.setDevices(cameraList); deviceTree.reset() }
    }

    CorvaneTable {
        id: table
        objectName: "objectSearchGridTable"
        anchors { fill: parent; bottomMargin: 77 }
        model: view.gridListViewModel
        descendingFirst: true
        columns: [{ title: "", width: view.bookmarkWidth, sortMode: 0 },
                  { title: "Date & Time", width: view.textWidth, sortMode: 1 },
                  { title: "Channel Name", width: view.textWidth, sortMode: 0, filter: 1 },
                  { title: "BestShot", width: 2 * view.bookmarkWidth, sortMode: 3 },
                  { title: "Object Properties", width: 2 * view.textWidth, sortMode: 3 }]
        Component.onCompleted: initializeSortState(1)
        onFilterImageClicked: if (index === 2) filterPopup.openAt(x, y)
        cellDelegate: Rectangle {
            id: cell
            implicitHeight: 30
            color: model.hoveredRole ? "#2b2f36" : "#1b1d21"
            readonly property bool marked: (model.bookmarkIdRole || "") !== "" && model.bookmarkIdRole !== view.noBookmark
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#2b2f36" }
            Text {
                objectName: "gridCell_" + row + "_" + column
                visible: column !== 0
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 4
                text: model.displayRole !== undefined ? model.displayRole : ""
                textFormat: Text.PlainText
                color: "#e3e5e8"
                font.pixelSize: 12
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            MouseArea {
                id: cellArea
                anchors.fill: parent
                hoverEnabled: true
                onContainsMouseChanged: if (view.gridListViewModel) view.gridListViewModel.setHoveredRow(row, containsMouse)
                onDoubleClicked: if (column !== 0) view.rowDoubleClicked(model.deviceIdRole, model.channelIdRole, model.deviceTimeRole)
                onPressed: {
                    if (column === 0 || !view.gridListViewModel)
                        return
                    view.gridListViewModel.getBestShotImage(model.deviceIdRole, model.imageUrlRole)
                    if (!view.isPopupAnchored)
                        pictureTooltip.openAt(cell)
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: column === 0 ? "gridBookmarkButton_" + row : ""
                visible: column === 0 && view.supportBookmark
                width: 21
                height: 20
                anchors.centerIn: parent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: cell.marked ? "\u2605" : "\u2606"
                color: !bookmarkArea.enabled ? "#5a5f66" : cell.marked ? "#00D1FF"
                                                         : bookmarkArea.containsMouse ? "white" : "#c8ccd2"
                font.pixelSize: 16
                MouseArea {
                    id: bookmarkArea
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: parent.visible && (typeof localSettingViewModel === "undefined" || !localSettingViewModel
                                                || localSettingViewModel.enableBookmark)
                    onClicked: {
                        if (cell.marked)
                            view.deleteBookmark(model.bookmarkIdRole, model.deviceIdRole)
                        else
                            view.addBookmark(model.deviceIdRole, model.channelIdRole, model.deviceTimeRole,
                                             model.eventLogIdRole, model.attributeTypeRole)
                    }
                    ToolTip.visible: containsMouse
                    ToolTip.delay: 1000
                    ToolTip.text: view.tr(cell.marked ? "Delete bookmark" : "Add Bookmark")
                }
            }
        }
    }

    // The pressed row's best shot, beside the cell, until the table scrolls.
    Popup {
        id: pictureTooltip
        objectName: "gridPictureTooltip"
        width: view.pictureWidth() + 12
        height: 150 + 20 + 10
        padding: 0
        background: Rectangle { color: "#16181b"; border.color: "#4a505a" }
        function openAt(cell) {
            var at = cell.mapToItem(view, cell.width, cell.height / 2)
            x = at.x
            y = at.y
            open()
        }
        Connections {
            target: table.view
            function onContentYChanged() { if (pictureTooltip.visible) pictureTooltip.close() }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "gridPicturePin"
            anchors { top: parent.top; right: parent.right; topMargin: 4; rightMargin: 8 }
            width: 20
            height: 20
            text: "\u25c7"
            color: pinArea.containsMouse ? "white" : "#a9b0ba"
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            MouseArea {
                id: pinArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    view.setPopupPosition(true, pictureTooltip.x + 1, pictureTooltip.y - table.y + table.contentY)
                    pictureTooltip.close()
                }
            }
        }
        ImageItem {
            objectName: "gridPictureImage"
            anchors { fill: parent; topMargin: 28; leftMargin: 6; rightMargin: 6; bottomMargin: 7 }
            image: view.gridListViewModel ? view.gridListViewModel.image : undefined
        }
    }

    // The anchored picture: stays until its pin is pressed; dragged inside the view.
    Popup {
        id: anchoredPopup
        objectName: "gridAnchoredPopup"
        width: view.pictureWidth() + 12
        height: 150 + 20 + 10
        padding: 0
        closePolicy: Popup.NoAutoClose
        background: Rectangle { color: "#2b2f36"; border.color: "#4a505a" }
        MouseArea {
            anchors.fill: parent
            drag.target: null
            property point pressedAt
            onPressed: pressedAt = Qt.point(mouse.x, mouse.y)
            onPositionChanged: {
                anchoredPopup.x = Math.max(5, Math.min(view.width - anchoredPopup.width - 5, anchoredPopup.x + mouse.x - pressedAt.x))
                anchoredPopup.y = Math.max(5, Math.min(view.height - anchoredPopup.height - 10, anchoredPopup.y + mouse.y - pressedAt.y))
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "gridAnchoredPin"
            anchors { top: parent.top; right: parent.right; topMargin: 4; rightMargin: 8 }
            width: 20
            height: 20
            text: "\u25c6"
            color: "#00D1FF"
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            MouseArea { anchors.fill: parent; onClicked: view.closeAnchoredPopup() }
        }
        ImageItem {
            anchors { fill: parent; topMargin: 28; leftMargin: 6; rightMargin: 6; bottomMargin: 7 }
            image: view.gridListViewModel ? view.gridListViewModel.image : undefined
        }
    }

    // The channel filter: the cameras of the last result.
    Popup {
        id: filterPopup
        objectName: "gridChannelFilter"
        modal: true
        width: 300
        height: 500
        background: Rectangle { color: "#2b2f36"; border.color: "#4a505a" }
        function openAt(px, py) {
            x = Math.min(px, view.width - width)
            y = py
            open()
        }
        onOpened: deviceTree.expandAll()
        CorvaneDeviceSelectionTree {
            id: deviceTree
            anchors.fill: parent
            model: deviceProxy
            onSelectedDeviceValueChanged: view.filterAll()
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "gridResultCount"
        anchors { top: table.bottom; topMargin: 10; left: parent.left; leftMargin: 4 }
        text: (view.gridListViewModel ? Number(view.gridListViewModel.totalCount).toLocaleString(Qt.locale("en_US"), "f", 0) : "0")
              + " " + view.tr("results")
        color: "#c8ccd2"
        font.pixelSize: 13
    }
    Button {
        objectName: "gridExportButton"
        visible: false
        anchors { top: table.bottom; topMargin: 6; right: parent.right }
        text: view.tr("Export")
        onClicked: view.exportButtonClicked()
    }
}
