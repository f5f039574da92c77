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

    // A drag draws the whole shape (a line, or the rectangle an area
    // spans); a click adds a point, so an area can still be any polygon of
    // four corners clicked one by one.
    MouseArea {
        id: drawArea
        objectName: "smartSearchDrawArea"
        anchors.fill: parent
        enabled: drawingModel.drawMode !== SmartSearchDrawing.None
        preventStealing: true
        readonly property int dragThreshold: 6
        property point start: Qt.point(0, 0)
        property point current: Qt.point(0, 0)
        property bool dragging: false
        onPressed: {
            start = Qt.point(mouse.x, mouse.y)
            current = start
            dragging = false
        }
        onPositionChanged: {
            current = Qt.point(mouse.x, mouse.y)
            if (!dragging && drawingModel.pendingPoints.length === 0
                    && Math.max(Math.abs(mouse.x - start.x), Math.abs(mouse.y - start.y)) >= dragThreshold)
                dragging = true
        }
        onReleased: {
            if (dragging)
                drawingModel.addDraggedShape(start.x, start.y, mouse.x, mouse.y, width, height)
            else
                drawingModel.addPoint(mouse.x, mouse.y, width, height)
            dragging = false
        }
        onCanceled: dragging = false
    }

    // The shape being dragged, until the button is released.
    Rectangle {
        objectName: "smartSearchDragPreview"
        visible: drawArea.dragging && drawingModel.drawMode !== SmartSearchDrawing.Line
        x: Math.min(drawArea.start.x, drawArea.current.x)
        y: Math.min(drawArea.start.y, drawArea.current.y)
        width: Math.abs(drawArea.current.x - drawArea.start.x)
        height: Math.abs(drawArea.current.y - drawArea.start.y)
        color: "transparent"
        border.width: 2
        border.color: drawingModel.drawMode === SmartSearchDrawing.Area ? "#3ddc84" : "#ff5a5a"
    }
    Canvas {
        id: dragLine
        objectName: "smartSearchDragLine"
        anchors.fill: parent
        visible: drawArea.dragging && drawingModel.drawMode === SmartSearchDrawing.Line
        onVisibleChanged: requestPaint()
        Connections {
            target: drawArea
            function onCurrentChanged() { if (drawArea.dragging) dragLine.requestPaint() }
        }
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            if (!visible)
                return
            ctx.strokeStyle = "#ffd23f"
            ctx.lineWidth = 2
            ctx.beginPath()
            ctx.moveTo(drawArea.start.x, drawArea.start.y)
            ctx.lineTo(drawArea.current.x, drawArea.current.y)
            ctx.stroke()
        }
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
        // What the tool does now: how to draw, or that drawing is off (a
        // click on the active tool turns it off).
        Text {
            objectName: "smartSearchHint"
            width: Math.max(0, controls.width - 8)
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: "white"
            style: Text.Outline
            styleColor: "#202328"
            font.pixelSize: 12
            text: drawingModel.drawMode === SmartSearchDrawing.Line
                  ? qsTranslate("CorvaneLinguist", "Drag to draw a line, or click its two ends.")
                  : drawingModel.drawMode === SmartSearchDrawing.Area
                    ? qsTranslate("CorvaneLinguist", "Drag to draw an area, or click its four corners.")
                    : drawingModel.drawMode === SmartSearchDrawing.ExcludedArea
                      ? qsTranslate("CorvaneLinguist", "Drag to draw an excluded area, or click its four corners.")
                      : qsTranslate("CorvaneLinguist", "Drawing is off: choose a tool to draw.")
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
