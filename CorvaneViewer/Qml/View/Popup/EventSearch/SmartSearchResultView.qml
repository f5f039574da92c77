import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneStyle 1.0
import Corvane.EventFilterTreeSourceModel 1.0
import Corvane.ResourceTreeProxyModel 1.0

// The smart search hits of the focused tile's channel and track: time and
// kind, filtered by kind; a double click plays the hit from 5 s before.
Rectangle {
    id: view
    objectName: "smartSearchResultView"
    color: "#202328"

    property var tableModel: null
    property string mediaName: ""

    signal playRequested(real startTime)

    function typeText(name) {
        return name === "MotionDetection" ? qsTranslate("CorvaneLinguist", "Motion detection")
             : name === "Passing" ? qsTranslate("CorvaneLinguist", "Crossing")
             : name === "Unknown" ? qsTranslate("CorvaneLinguist", "Etc.") : qsTranslate("CorvaneLinguist", name)
    }
    function applyFilter() {
        var ids = []
        var selected = typeTree.allEvent ? [] : (typeTree.selectedEventValue || [])
        for (var i = 0; i < selected.length; ++i) ids.push(selected[i].uuid)
        if (view.tableModel) view.tableModel.filter(ids)
    }

    Connections {
        target: view.tableModel
        ignoreUnknownSignals: true
        function onResultUpdated(typeSet) {
            table.view.contentY = table.view.originY
            table.initializeSortState(0)
            typeModel.setEventData(typeSet)
            typeTree.reset()
        }
    }
    EventFilterTreeSourceModel { id: typeModel }
    ResourceTreeProxyModel { id: typeProxy; sourceModel: typeModel }

    Text {
        id: title
        objectName: "smartSearchMediaName"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
        height: 24
        text: view.mediaName
        textFormat: Text.PlainText
        color: "white"
        elide: Text.ElideRight
    }
    CorvaneTable {
        id: table
        objectName: "smartSearchTable"
        anchors { top: title.bottom; left: parent.left; right: parent.right; bottom: footer.top; margins: 8 }
        model: view.tableModel
        descendingFirst: true
        // The two columns share the result pane's width.
        fitColumns: true
        columns: [{ title: "Date & Time", width: 200, sortMode: 1, minWidth: 170 },
                  { title: "Event Type", width: 200, sortMode: 0, filter: 1, minWidth: 100 }]
        cellDelegate: Rectangle {
            implicitHeight: 30
            color: model.hoveredRole ? "#34507a" : (row % 2 ? "#24272d" : "#202328")
            Text {
                objectName: "smartSearchCell_" + row + "_" + column
                anchors.fill: parent
                text: column === 0 ? (model.displayRole !== undefined ? model.displayRole : "")
                                   : view.typeText(model.EventImageRole || "")
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 12
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignHCenter
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                onContainsMouseChanged: if (view.tableModel) view.tableModel.setHoveredRow(row, containsMouse)
                onDoubleClicked: if (model.deviceTimeRole) view.playRequested(model.deviceTimeRole - 5000)
            }
        }
        Connections {
            target: table
            function onFilterImageClicked(index, x, y) { if (index === 1) { typePopup.open(); typeTree.expandAll() } }
        }
    }
    Text {
        textFormat: Text.PlainText
        id: footer
        objectName: "smartSearchResultCount"
        anchors { left: parent.left; bottom: parent.bottom; margins: 8 }
        text: (view.tableModel ? Number(view.tableModel.totalCount).toLocaleString(Qt.locale("en_US"), "f", 0) : "0")
              + " " + qsTranslate("CorvaneLinguist", "results")
        color: "#c8ccd2"
        font.pixelSize: 13
    }
    Popup {
        id: typePopup
        objectName: "smartSearchTypeFilter"
        modal: true
        width: 300
        height: 500
        x: Math.max(0, (view.width - width) / 2)
        y: title.height + 40
        background: Rectangle { color: "#2b2f36"; border.color: "#41464f" }
        CorvaneEventFilterTree {
            id: typeTree
            anchors.fill: parent
            model: typeProxy
            onSelectedEventChanged: view.applyFilter()
        }
    }
}
