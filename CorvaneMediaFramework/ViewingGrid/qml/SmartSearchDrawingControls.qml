import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneMediaFramework 1.0

// The smart-search drawing controls of a camera tile: a tool bar to draw
// virtual lines, areas of interest and excluded areas, the switches of the
// shape last drawn (a line's direction, an area's events and object
// classes), and the search button. The shapes live in SmartSearchDrawing.
Item {
    id: controls
    objectName: "smartSearchDrawingControls"

    property alias drawing: drawingModel
    readonly property var selected: drawingModel.selectedShape >= 0 ? drawingModel.shapes[drawingModel.selectedShape] : null

    signal smartSearchRequest()

    function getVirtualLineList() { return drawingModel.getVirtualLineList() }
    function getVirtualAreaList() { return drawingModel.getVirtualAreaList() }
    function toPx(x) { return (x + 1) / 2 * width }
    function toPy(y) { return (1 - y) / 2 * height }

    SmartSearchDrawing {
        id: drawingModel
        onShapesChanged: canvas.requestPaint()
        onMaximumReached: { message.visible = true; messageTimer.restart() }
    }

    Canvas {
        id: canvas
        objectName: "smartSearchCanvas"
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 2
            var shapes = drawingModel.shapes
            for (var i = 0; i < shapes.length; ++i) {
                var s = shapes[i], p = s.points
                ctx.strokeStyle = s.kind === SmartSearchDrawing.Line ? "#ffd23f"
                                : s.kind === SmartSearchDrawing.Area ? "#3ddc84" : "#ff5a5a"
                ctx.fillStyle = s.kind === SmartSearchDrawing.Area ? "#403ddc84"
                              : s.kind === SmartSearchDrawing.ExcludedArea ? "#40ff5a5a" : "transparent"
                ctx.beginPath()
                ctx.moveTo(controls.toPx(p[0]), controls.toPy(p[1]))
                for (var j = 2; j < p.length; j += 2)
                    ctx.lineTo(controls.toPx(p[j]), controls.toPy(p[j + 1]))
                if (s.kind !== SmartSearchDrawing.Line) { ctx.closePath(); ctx.fill() }
                ctx.lineWidth = i === drawingModel.selectedShape ? 3 : 2
                ctx.stroke()
                if (s.kind === SmartSearchDrawing.Line) {
                    // The direction as a label at the middle of the line.
                    var mx = (controls.toPx(p[0]) + controls.toPx(p[2])) / 2
                    var my = (controls.toPy(p[1]) + controls.toPy(p[3])) / 2
                    ctx.fillStyle = "#ffd23f"
                    ctx.font = "bold 12px sans-serif"
                    ctx.fillText(s.direction === 1 ? "\u2190 L" : s.direction === 2 ? "R \u2192" : "\u2194", mx + 4, my - 4)
                }
            }
            var pending = drawingModel.pendingPoints
            ctx.fillStyle = "white"
            for (var k = 0; k < pending.length; k += 2) {
                ctx.beginPath()
                ctx.arc(controls.toPx(pending[k]), controls.toPy(pending[k + 1]), 3, 0, 2 * Math.PI)
                ctx.fill()
            }
        }
    }

    MouseArea {
        objectName: "smartSearchDrawArea"
        anchors.fill: parent
        enabled: drawingModel.drawMode !== SmartSearchDrawing.None
        onClicked: drawingModel.addPoint(mouse.x, mouse.y, width, height)
    }

    Column {
        anchors { left: parent.left; top: parent.top; margins: 4 }
        spacing: 2
        Row {
            spacing: 2
            Repeater {
                model: [{ mode: SmartSearchDrawing.Line, label: "\u2571", name: "smartSearchLineButton" },
                        { mode: SmartSearchDrawing.Area, label: "\u25A2", name: "smartSearchAreaButton" },
                        { mode: SmartSearchDrawing.ExcludedArea, label: "\u29C4", name: "smartSearchExcludedButton" }]
                Button {
                    objectName: modelData.name
                    width: 26; height: 22
                    text: modelData.label
                    checkable: true
                    checked: controls.drawing.drawMode === modelData.mode
                    onClicked: controls.drawing.drawMode = checked ? modelData.mode : SmartSearchDrawing.None
                }
            }
            Button { objectName: "smartSearchClearButton"; width: 26; height: 22; text: "\u2715"; onClicked: drawingModel.clearAll() }
            Button {
                objectName: "smartSearchRequestButton"
                width: 26; height: 22
                text: "\u2315"
                onClicked: { drawingModel.drawMode = SmartSearchDrawing.None; controls.smartSearchRequest() }
            }
        }
        // The line last drawn: its crossing direction.
        Button {
            objectName: "smartSearchDirectionButton"
            visible: controls.selected !== null && controls.selected.kind === SmartSearchDrawing.Line
            height: 22
            text: !controls.selected ? "" : controls.selected.direction === 1 ? "\u2190" : controls.selected.direction === 2 ? "\u2192" : "\u2194"
            onClicked: drawingModel.setLineDirection(drawingModel.selectedShape, (controls.selected.direction + 1) % 3)
        }
        // The area of interest last drawn: its events and object classes.
        Row {
            visible: controls.selected !== null && controls.selected.kind === SmartSearchDrawing.Area
            spacing: 2
            Repeater {
                model: ["Motion", "Enter", "Exit"]
                Button {
                    objectName: "smartSearchEvent_" + modelData
                    height: 22
                    text: modelData
                    checkable: true
                    checked: controls.selected !== null && controls.selected.eventTypes.indexOf(index) >= 0
                    onClicked: controls.drawing.toggleEventType(controls.drawing.selectedShape, index)
                }
            }
        }
        Row {
            visible: controls.selected !== null && controls.selected.kind === SmartSearchDrawing.Area
            spacing: 2
            Repeater {
                model: ["Person", "Vehicle", "Unknown"]
                Button {
                    objectName: "smartSearchAi_" + modelData
                    height: 22
                    text: modelData
                    checkable: true
                    checked: controls.selected !== null && controls.selected.aiTypes.indexOf(index) >= 0
                    onClicked: controls.drawing.toggleAiType(controls.drawing.selectedShape, index)
                }
            }
        }
    }

    Rectangle {
        id: message
        objectName: "smartSearchMaximumMessage"
        visible: false
        anchors.centerIn: parent
        width: messageText.implicitWidth + 20
        height: 30
        radius: 4
        color: "#d0202328"
        Text {
            textFormat: Text.PlainText
            id: messageText
            anchors.centerIn: parent
            color: "white"
            text: qsTranslate("CorvaneLinguist", "maximum")
        }
        Timer { id: messageTimer; interval: 2000; onTriggered: message.visible = false }
    }
}
