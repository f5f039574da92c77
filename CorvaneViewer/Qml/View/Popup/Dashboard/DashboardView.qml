import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import CorvaneStyle 1.0

// The dashboard over dashboardViewModel: recorder and camera summary cards,
// the recorders per error kind, the cameras by state with group and
// recorder filters, and the error chart of the last seven days. Asks for
// fresh data each time it is shown.
Rectangle {
    id: dashboard
    objectName: "dashboardView"
    width: 1280
    height: 800
    color: "#1a1c20"

    readonly property var viewModel: typeof dashboardViewModel !== "undefined" ? dashboardViewModel : null
    property string cameraFilter: "STATUS"
    property var chartData: viewModel ? viewModel.getChartData() : ({})

    function refresh() { if (viewModel) viewModel.refreshData() }
    Component.onCompleted: if (visible) refresh()
    onVisibleChanged: if (visible) refresh()

    function proxies() {
        return viewModel ? [viewModel.disconnectedCameraListSortFilterProxyModel,
                            viewModel.connectedCameraListSortFilterProxyModel] : []
    }
    function setCameraFilter(state) {
        cameraFilter = state
        var list = proxies()
        for (var i = 0; i < list.length; ++i) {
            list[i].useGroupFilter = state === "GROUP"
            list[i].useDeviceFilter = state === "NVR"
            list[i].invalidate()
        }
    }
    function selectGroup(uuid) {
        var list = proxies()
        for (var i = 0; i < list.length; ++i) { list[i].groupId = uuid; list[i].invalidate() }
    }
    function selectDevice(uuid) {
        var list = proxies()
        for (var i = 0; i < list.length; ++i) { list[i].deviceId = uuid; list[i].invalidate() }
    }

    Connections {
        target: dashboard.viewModel
        ignoreUnknownSignals: true
        function onChartDataUpdated(vMap, vMap2, vMap3, vMap4) {
            // The chart's depths are shown to administrators only.
            if (typeof userGroupModel !== "undefined" && userGroupModel && userGroupModel.isAdmin)
                dashboard.chartData = vMap
        }
    }

    component SummaryCard: Rectangle {
        property string title
        default property alias content: body.data
        color: "#26292f"
        radius: 4
        implicitWidth: 300
        implicitHeight: 120
        Text { textFormat: Text.PlainText; x: 12; y: 8; text: parent.title; color: "#ffffff"; font.pixelSize: 14; font.bold: true }
        Column { id: body; x: 12; y: 34; spacing: 4 }
    }
    component Figure: Text { textFormat: Text.PlainText; color: "#e0e0e0"; font.pixelSize: 13 }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        ColumnLayout {
            Layout.preferredWidth: 320
            Layout.fillHeight: true
            spacing: 10

            Text { textFormat: Text.PlainText; text: qsTranslate("CorvaneLinguist", "Dashboard"); color: "#ffffff"; font.pixelSize: 18; font.bold: true }

            SummaryCard {
                objectName: "recorderNormalCard"
                visible: dashboard.viewModel && dashboard.viewModel.recorderErrorCount === 0
                title: qsTranslate("CorvaneLinguist", "Recorder")
                Figure { objectName: "recorderNormalCount"; text: dashboard.viewModel ? dashboard.viewModel.recorderCount : 0; font.pixelSize: 24 }
                Figure { text: qsTranslate("CorvaneLinguist", "Normal"); color: "#8dc63f" }
            }
            SummaryCard {
                objectName: "recorderErrorCard"
                visible: dashboard.viewModel && dashboard.viewModel.recorderErrorCount > 0
                title: qsTranslate("CorvaneLinguist", "Recorder")
                implicitHeight: 210
                Figure { objectName: "recorderTotalText"; text: qsTranslate("CorvaneLinguist", "Total") + " " + (dashboard.viewModel ? dashboard.viewModel.recorderCount : 0) }
                Figure { objectName: "recorderErrorTotalText"; color: "#d13022"; text: qsTranslate("CorvaneLinguist", "Error") + " " + (dashboard.viewModel ? dashboard.viewModel.recorderErrorCount : 0) }
                Figure { objectName: "powerErrorCountText"; color: "#ffa722"; text: qsTranslate("CorvaneLinguist", "Power error") + " " + (dashboard.viewModel ? dashboard.viewModel.powerErrorCount : 0) }
                Figure { objectName: "diskErrorCountText"; color: "#7c88eb"; text: qsTranslate("CorvaneLinguist", "Disk error") + " " + (dashboard.viewModel ? dashboard.viewModel.diskErrorCount : 0) }
                Figure { objectName: "overloadErrorCountText"; color: "#d13022"; text: qsTranslate("CorvaneLinguist", "Overload") + " " + (dashboard.viewModel ? dashboard.viewModel.overloadErrorCount : 0) }
                Figure { objectName: "connectionErrorCountText"; color: "#4356ff"; text: qsTranslate("CorvaneLinguist", "Connection error") + " " + (dashboard.viewModel ? dashboard.viewModel.connectionErrorCount : 0) }
                Figure { objectName: "fanErrorCountText"; color: "#cc601a"; text: qsTranslate("CorvaneLinguist", "Fan error") + " " + (dashboard.viewModel ? dashboard.viewModel.fanErrorCount : 0) }
            }
            SummaryCard {
                objectName: "cameraNormalCard"
                visible: dashboard.viewModel && dashboard.viewModel.disconnectedCameraCount === 0
                title: qsTranslate("CorvaneLinguist", "Camera")
                Figure { objectName: "cameraNormalCount"; text: dashboard.viewModel ? dashboard.viewModel.connectedCameraCount : 0; font.pixelSize: 24 }
                Figure { text: qsTranslate("CorvaneLinguist", "Normal"); color: "#8dc63f" }
            }
            SummaryCard {
                objectName: "cameraErrorCard"
                visible: dashboard.viewModel && dashboard.viewModel.disconnectedCameraCount > 0
                title: qsTranslate("CorvaneLinguist", "Camera")
                Figure { objectName: "cameraTotalText"; text: qsTranslate("CorvaneLinguist", "Total") + " " + (dashboard.viewModel ? dashboard.viewModel.disconnectedCameraCount + dashboard.viewModel.connectedCameraCount : 0) }
                Figure { objectName: "cameraErrorTotalText"; color: "#d13022"; text: qsTranslate("CorvaneLinguist", "Error") + " " + (dashboard.viewModel ? dashboard.viewModel.disconnectedCameraCount : 0) }
            }
            Item { Layout.fillHeight: true }
        }

        // Recorders per error kind.
        Rectangle {
            Layout.preferredWidth: 300
            Layout.fillHeight: true
            color: "#26292f"
            radius: 4
            Flickable {
                anchors.fill: parent
                anchors.margins: 10
                contentHeight: errorColumn.implicitHeight
                clip: true
                Column {
                    id: errorColumn
                    objectName: "recorderErrorDetail"
                    spacing: 10
                    DashboardErrorList { objectName: "powerErrorList"; title: qsTranslate("CorvaneLinguist", "Power error"); accent: "#ffa722"
                        errorModel: dashboard.viewModel ? dashboard.viewModel.powerErrorListModel : null
                        count: dashboard.viewModel ? dashboard.viewModel.powerErrorCount : 0 }
                    DashboardErrorList { objectName: "diskErrorList"; title: qsTranslate("CorvaneLinguist", "Disk error"); accent: "#7c88eb"
                        errorModel: dashboard.viewModel ? dashboard.viewModel.diskErrorListModel : null
                        count: dashboard.viewModel ? dashboard.viewModel.diskErrorCount : 0 }
                    DashboardErrorList { objectName: "overloadErrorList"; title: qsTranslate("CorvaneLinguist", "Overload"); accent: "#d13022"
                        errorModel: dashboard.viewModel ? dashboard.viewModel.overloadErrorListModel : null
                        count: dashboard.viewModel ? dashboard.viewModel.overloadErrorCount : 0 }
                    DashboardErrorList { objectName: "connectionErrorList"; title: qsTranslate("CorvaneLinguist", "Connection error"); accent: "#4356ff"
                        errorModel: dashboard.viewModel ? dashboard.viewModel.connectionErrorListModel : null
                        count: dashboard.viewModel ? dashboard.viewModel.connectionErrorCount : 0 }
                    DashboardErrorList { objectName: "fanErrorList"; title: qsTranslate("CorvaneLinguist", "Fan error"); accent: "#cc601a"
                        errorModel: dashboard.viewModel ? dashboard.viewModel.fanErrorListModel : null
                        count: dashboard.viewModel ? dashboard.viewModel.fanErrorCount : 0 }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 10

            // Cameras by state, by group or by recorder.
            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: "#26292f"
                radius: 4
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    Row {
                        spacing: 4
                        Repeater {
                            model: ["STATUS", "GROUP", "NVR"]
                            delegate: Button {
                                objectName: "cameraFilter" + modelData
                                text: modelData
                                checkable: true
                                checked: dashboard.cameraFilter === modelData
                                onClicked: dashboard.setCameraFilter(modelData)
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        // The groups and the recorders at their whole depth; a
                        // click on a node filters both camera lists by it.
                        CorvaneDeviceSelectionTree {
                            id: groupTree
                            objectName: "groupTreeList"
                            visible: dashboard.cameraFilter === "GROUP"
                            state: "Layout_singleSelection"
                            showAllDevice: false
                            Layout.preferredWidth: 180
                            Layout.fillHeight: true
                            model: dashboard.viewModel ? dashboard.viewModel.groupTreeProxyModel : null
                            onItemClicked: if (item) dashboard.selectGroup(item.uuid)
                        }
                        CorvaneDeviceSelectionTree {
                            id: deviceTree
                            objectName: "deviceTreeList"
                            visible: dashboard.cameraFilter === "NVR"
                            state: "Layout_singleSelection"
                            showAllDevice: false
                            Layout.preferredWidth: 180
                            Layout.fillHeight: true
                            model: dashboard.viewModel ? dashboard.viewModel.deviceTreeProxyModel : null
                            onItemClicked: if (item) dashboard.selectDevice(item.uuid)
                        }
                        Connections {
                            target: dashboard.viewModel ? dashboard.viewModel.groupTreeModel : null
                            ignoreUnknownSignals: true
                            function onExpandRoot() { groupTree.expandAll() }
                        }
                        Connections {
                            target: dashboard.viewModel ? dashboard.viewModel.deviceTreeModel : null
                            ignoreUnknownSignals: true
                            function onExpandRoot() { deviceTree.expandAll() }
                        }
                        Repeater {
                            model: [
                                ["disconnectedCameraList", qsTranslate("CorvaneLinguist", "Disconnected"), "#d13022",
                                 dashboard.viewModel ? dashboard.viewModel.disconnectedCameraListSortFilterProxyModel : null],
                                ["connectedCameraList", qsTranslate("CorvaneLinguist", "Connected"), "#8dc63f",
                                 dashboard.viewModel ? dashboard.viewModel.connectedCameraListSortFilterProxyModel : null]
                            ]
                            delegate: ColumnLayout {
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                Text { textFormat: Text.PlainText; text: modelData[1]; color: modelData[2]; font.pixelSize: 13; font.bold: true }
                                ListView {
                                    objectName: modelData[0]
                                    Layout.fillWidth: true
                                    Layout.fillHeight: true
                                    clip: true
                                    model: modelData[3]
                                    delegate: Text {
                                        textFormat: Text.PlainText
                                        objectName: "cameraRow_" + index
                                        text: (model.objectType === 0 ? "\u25A3 " : "\u25C9 ") + model.objectName
                                        color: "#e0e0e0"
                                        font.pixelSize: 12
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // Errors per day.
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 260
                color: "#26292f"
                radius: 4
                Canvas {
                    id: chart
                    objectName: "errorChart"
                    anchors.fill: parent
                    anchors.margins: 12
                    property var data: dashboard.chartData
                    // The largest count of any series (0 for an empty chart).
                    readonly property int peak: {
                        var top = 0
                        var sets = data && data.datasets ? data.datasets : []
                        for (var s = 0; s < sets.length; ++s)
                            for (var d = 0; d < sets[s].data.length; ++d)
                                top = Math.max(top, sets[s].data[d])
                        return top
                    }
                    onDataChanged: requestPaint()
                    onWidthChanged: requestPaint()
                    onHeightChanged: requestPaint()
                    onPaint: {
                        var ctx = getContext("2d")
                        ctx.reset()
                        var labels = data && data.labels ? data.labels : []
                        var sets = data && data.datasets ? data.datasets : []
                        var left = 30, bottom = height - 56, top = 10, right = width - 10
                        ctx.strokeStyle = "#3a3e46"
                        ctx.lineWidth = 1
                        for (var g = 0; g <= 4; ++g) {
                            var gy = bottom - (bottom - top) * g / 4
                            ctx.beginPath(); ctx.moveTo(left, gy); ctx.lineTo(right, gy); ctx.stroke()
                        }
                        ctx.fillStyle = "#8a8f99"
                        ctx.font = "11px sans-serif"
                        var step = labels.length > 1 ? (right - left) / (labels.length - 1) : 0
                        for (var l = 0; l < labels.length; ++l)
                            ctx.fillText(labels[l], left + l * step - 8, bottom + 16)
                        var scale = Math.max(1, peak)
                        for (var s = 0; s < sets.length; ++s) {
                            ctx.strokeStyle = sets[s].borderColor
                            ctx.lineWidth = 2
                            ctx.beginPath()
                            for (var i = 0; i < sets[s].data.length; ++i) {
                                var x = left + i * step
                                var y = bottom - (bottom - top) * sets[s].data[i] / scale
                                if (i === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y)
                            }
                            ctx.stroke()
                            // The legend: three series a line.
                            var lx = left + (s % 3) * 220
                            var ly = bottom + 24 + Math.floor(s / 3) * 14
                            ctx.fillStyle = sets[s].borderColor
                            ctx.fillRect(lx, ly, 10, 10)
                            ctx.fillStyle = "#c4c4c4"
                            ctx.fillText(sets[s].label, lx + 14, ly + 9)
                        }
                    }
                }
            }
        }
    }
}
