import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import QtMultimedia 5.15
import CorvaneMediaFramework 1.0
import Corvane.Define 1.0

// The masking window: one of our own files (.kvx, .qel) in a player in
// masking mode. Rectangles drawn on the picture become masks of the chosen
// kind; the list selects one for tracking; the preview shows them painted as
// the export will; the export writes "<name>(Masked)" into a folder. The
// player holds the masks and every rule; this file only forwards input.
Window {
    id: maskingView
    objectName: "maskingView"
    title: qsTranslate("CorvaneLinguist", "Masking")
    width: 1180
    height: 760
    color: "#1e1e1e"

    property alias player: maskingPlayer
    property url fileUrl: ""
    property int nextMaskId: 1
    // Where the masks are, as the player last told (id -> rectangle).
    property var maskRects: ({})
    readonly property var exportModel: maskingPlayer.maskingExportProgressModel
    // The recorded span of the file [first ms, last ms] (empty before it is
    // known); the export range is picked inside it, in seconds from its start.
    property var exportSpan: []
    readonly property int spanSeconds: exportSpan.length === 2 ? Math.ceil((exportSpan[1] - exportSpan[0]) / 1000) : 0
    function refreshSpan() {
        var span = maskingPlayer.maskingExportSpan()
        if (span.length === exportSpan.length && (span.length === 0 || (span[0] === exportSpan[0] && span[1] === exportSpan[1])))
            return
        exportSpan = span
        exportFrom.value = 0
        exportTo.value = spanSeconds
    }
    readonly property string suffix: {
        var path = fileUrl.toString().toLowerCase()
        return path.endsWith(".kvx") ? "kvx" : (path.endsWith(".qel") ? "qel" : "")
    }

    function openFile(url) {
        closeFile()
        fileUrl = url
        if (suffix === "")
            return false
        maskingPlayer.setLocalResourceType(url)
        maskingPlayer.enableMaskingMode = true
        maskingPlayer.open()
        return true
    }
    function closeFile() {
        maskingPlayer.maskItemListModel.clear()
        maskingPlayer.close()
        maskRects = ({})
        nextMaskId = 1
        exportSpan = []
    }
    // x, y, width, height as fractions of the picture.
    function addMask(kind, x, y, w, h) {
        maskingPlayer.addMask(nextMaskId++, kind, [x, y, w, h])
    }

    CorvaneMediaPlayer {
        id: maskingPlayer
        objectName: "maskingPlayer"
        keepOriginalSize: true
        onMaskRectPositionChanged: maskingView.maskRects = maskRectMap
        onShowTrackingFailMessage: trackingFailText.visible = true
        onDurationChanged: maskingView.refreshSpan()
        onStatusChanged: if (status === CorvaneMediaPlayer.Loaded) maskingView.refreshSpan()
    }

    FileDialog {
        id: fileDialog
        title: qsTranslate("CorvaneLinguist", "Open")
        nameFilters: ["Corvane files (*.kvx *.qel)"]
        onAccepted: maskingView.openFile(fileDialog.fileUrl)
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 6

            RowLayout {
                spacing: 6
                Button {
                    objectName: "maskingOpenButton"
                    text: qsTranslate("CorvaneLinguist", "Open")
                    onClicked: fileDialog.open()
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "maskingFileName"
                    Layout.fillWidth: true
                    color: "#dddddd"
                    elide: Text.ElideMiddle
                    text: maskingPlayer.mediaName
                }
                Button {
                    objectName: "maskingPlayButton"
                    text: maskingPlayer.playbackState === CorvaneMediaPlayer.PlayingState
                          ? qsTranslate("CorvaneLinguist", "Pause") : qsTranslate("CorvaneLinguist", "Play")
                    onClicked: {
                        if (maskingPlayer.playbackState === CorvaneMediaPlayer.PlayingState) {
                            maskingPlayer.pause()
                        } else {
                            trackingFailText.visible = false
                            if (maskList.currentIndex >= 0)
                                maskingPlayer.startTracking()
                            maskingPlayer.play()
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: "black"

                VideoOutput {
                    id: videoOutput
                    objectName: "maskingVideo"
                    anchors.fill: parent
                    source: maskingPlayer
                    fillMode: VideoOutput.PreserveAspectFit
                }

                // The masks where the player says they are.
                Repeater {
                    model: Object.keys(maskingView.maskRects)
                    delegate: Rectangle {
                        readonly property rect r: maskingView.maskRects[modelData]
                        readonly property rect area: videoOutput.contentRect
                        objectName: "maskOutline" + modelData
                        x: videoOutput.x + area.x + r.x * area.width
                        y: videoOutput.y + area.y + r.y * area.height
                        width: r.width * area.width
                        height: r.height * area.height
                        color: "transparent"
                        border.color: "#ffcc00"
                        border.width: 2
                        Label {
                            textFormat: Text.PlainText
                            anchors { left: parent.left; bottom: parent.top }
                            color: "#ffcc00"
                            text: modelData
                        }
                    }
                }

                // Drawing a rectangle adds a mask of the chosen kind.
                MouseArea {
                    id: drawArea
                    objectName: "maskingDrawArea"
                    anchors.fill: parent
                    property point from
                    onPressed: { from = Qt.point(mouse.x, mouse.y); band.visible = true; band.x = mouse.x; band.y = mouse.y; band.width = 0; band.height = 0 }
                    onPositionChanged: {
                        band.x = Math.min(from.x, mouse.x); band.y = Math.min(from.y, mouse.y)
                        band.width = Math.abs(mouse.x - from.x); band.height = Math.abs(mouse.y - from.y)
                    }
                    onReleased: {
                        band.visible = false
                        var area = videoOutput.contentRect
                        if (area.width <= 0 || area.height <= 0 || band.width < 4 || band.height < 4)
                            return
                        var x0 = Math.max(0, (band.x - area.x) / area.width)
                        var y0 = Math.max(0, (band.y - area.y) / area.height)
                        var x1 = Math.min(1, (band.x + band.width - area.x) / area.width)
                        var y1 = Math.min(1, (band.y + band.height - area.y) / area.height)
                        if (x1 > x0 && y1 > y0)
                            maskingView.addMask(maskKind.currentIndex, x0, y0, x1 - x0, y1 - y0)
                    }
                    Rectangle { id: band; visible: false; color: "#30ffffff"; border.color: "white" }
                }

                // A protected file asks for its password before it plays; the
                // masked export reads it with the same one.
                Row {
                    objectName: "maskingSourcePasswordEntry"
                    anchors.centerIn: parent
                    spacing: 4
                    visible: maskingPlayer.status === CorvaneMediaPlayer.Failed_PasswordRequired
                    TextField {
                        id: sourcePassword
                        objectName: "maskingSourcePassword"
                        width: 200
                        echoMode: TextInput.Password
                        maximumLength: 64
                        placeholderText: qsTranslate("CorvaneLinguist", "Password")
                        onAccepted: sourcePasswordOk.clicked()
                    }
                    Button {
                        id: sourcePasswordOk
                        objectName: "maskingSourcePasswordOk"
                        text: qsTranslate("CorvaneLinguist", "OK")
                        onClicked: {
                            var value = sourcePassword.text
                            sourcePassword.text = ""
                            maskingPlayer.checkPassword(value)
                        }
                    }
                }

                Label {
                    textFormat: Text.PlainText
                    id: trackingFailText
                    objectName: "maskingTrackingFailText"
                    visible: false
                    anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 12 }
                    color: "#ff6060"
                    text: qsTranslate("CorvaneLinguist", "Tracking failed. Place the mask again.")
                }
            }
        }

        // Tools, the mask list and the export.
        ColumnLayout {
            Layout.preferredWidth: 300
            Layout.fillHeight: true
            spacing: 6

            Label { textFormat: Text.PlainText; color: "#dddddd"; text: qsTranslate("CorvaneLinguist", "New mask") }
            ComboBox {
                id: maskKind
                objectName: "maskingKindBox"
                Layout.fillWidth: true
                model: [qsTranslate("CorvaneLinguist", "Fixed"), qsTranslate("CorvaneLinguist", "Manual"),
                        qsTranslate("CorvaneLinguist", "Auto")]
                currentIndex: MaskType.Fixed
            }
            CheckBox {
                objectName: "maskingPreviewBox"
                text: qsTranslate("CorvaneLinguist", "Preview")
                checked: maskingPlayer.maskPreviewOn
                onToggled: maskingPlayer.maskPreviewOn = checked
                palette.windowText: "#dddddd"
            }
            RowLayout {
                RadioButton {
                    objectName: "maskingMosaicButton"
                    text: qsTranslate("CorvaneLinguist", "Mosaic")
                    checked: maskingPlayer.maskPaintType === MaskPaintType.Mosaic
                    onToggled: if (checked) maskingPlayer.setMaskPaintType(MaskPaintType.Mosaic)
                    palette.windowText: "#dddddd"
                }
                RadioButton {
                    objectName: "maskingSolidButton"
                    text: qsTranslate("CorvaneLinguist", "Solid")
                    checked: maskingPlayer.maskPaintType === MaskPaintType.Solid
                    onToggled: if (checked) maskingPlayer.setMaskPaintType(MaskPaintType.Solid)
                    palette.windowText: "#dddddd"
                }
            }
            RowLayout {
                ButtonGroup { id: includeGroup }
                RadioButton {
                    objectName: "maskingInsideButton"
                    ButtonGroup.group: includeGroup
                    text: qsTranslate("CorvaneLinguist", "Inside")
                    checked: maskingPlayer.maskInclude
                    onToggled: if (checked) maskingPlayer.setMaskInclude(true)
                    palette.windowText: "#dddddd"
                }
                RadioButton {
                    objectName: "maskingOutsideButton"
                    ButtonGroup.group: includeGroup
                    text: qsTranslate("CorvaneLinguist", "Outside")
                    checked: !maskingPlayer.maskInclude
                    onToggled: if (checked) maskingPlayer.setMaskInclude(false)
                    palette.windowText: "#dddddd"
                }
            }
            RowLayout {
                Label { textFormat: Text.PlainText; color: "#dddddd"; text: qsTranslate("CorvaneLinguist", "Colour") }
                TextField {
                    objectName: "maskingColorField"
                    Layout.fillWidth: true
                    text: maskingPlayer.maskRGBColor
                    onEditingFinished: maskingPlayer.setMaskRGBColor(text)
                }
            }

            ListView {
                id: maskList
                objectName: "maskingMaskList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                currentIndex: -1
                model: maskingPlayer.maskItemListModel
                // Each mask: its name, whether it is shown, and the seconds of
                // the file it covers (kept inside the file, start not after end).
                delegate: ItemDelegate {
                    id: maskRow
                    objectName: "maskRow" + model.maskId
                    width: maskList.width
                    height: maskRowColumn.implicitHeight + 8
                    highlighted: model.selected
                    readonly property bool timed: maskingView.exportSpan.length === 2
                    readonly property real spanStart: timed ? maskingView.exportSpan[0] : 0
                    readonly property real spanEnd: timed ? maskingView.exportSpan[1] : 0
                    contentItem: Column {
                        id: maskRowColumn
                        spacing: 2
                        RowLayout {
                            width: parent.width
                            TextField {
                                objectName: "maskName" + model.maskId
                                Layout.fillWidth: true
                                text: model.maskName
                                onEditingFinished: if (text !== model.maskName) model.maskName = text
                            }
                            CheckBox {
                                objectName: "maskVisible" + model.maskId
                                checked: model.visible
                                onToggled: {
                                    model.visible = checked
                                    maskingPlayer.refreshMaskResult()
                                }
                            }
                            Button {
                                objectName: "maskRemove" + model.maskId
                                text: "\u2715"
                                flat: true
                                contentItem: Label {
                                    textFormat: Text.PlainText
                                    text: "\u2715"
                                    color: maskRow.highlighted ? "#1e1e1e" : "#dddddd"
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                }
                                onClicked: {
                                    maskList.currentIndex = -1
                                    maskingPlayer.removeMask(model.maskId, model.maskType)
                                }
                            }
                        }
                        RowLayout {
                            width: parent.width
                            enabled: maskRow.timed
                            SpinBox {
                                id: maskStart
                                objectName: "maskStart" + model.maskId
                                Layout.fillWidth: true
                                editable: true
                                from: 0
                                to: maskEnd.value
                                value: Math.floor((model.startTime - maskRow.spanStart) / 1000)
                                onValueModified: {
                                    model.startTime = Math.max(maskRow.spanStart,
                                                               Math.min(model.endTime, maskRow.spanStart + value * 1000))
                                    maskingPlayer.refreshMaskResult()
                                }
                            }
                            SpinBox {
                                id: maskEnd
                                objectName: "maskEnd" + model.maskId
                                Layout.fillWidth: true
                                editable: true
                                from: maskStart.value
                                to: maskingView.spanSeconds
                                value: Math.ceil((model.endTime - maskRow.spanStart) / 1000)
                                onValueModified: {
                                    model.endTime = Math.max(model.startTime,
                                                             Math.min(maskRow.spanEnd, maskRow.spanStart + value * 1000))
                                    maskingPlayer.refreshMaskResult()
                                }
                            }
                        }
                    }
                    onClicked: {
                        maskList.currentIndex = index
                        maskingPlayer.maskItemListModel.setSelectedTrueByIndex(index)
                        maskingPlayer.refreshMaskResult()
                    }
                }
            }

            Label { textFormat: Text.PlainText; color: "#dddddd"; text: qsTranslate("CorvaneLinguist", "Export") }
            TextField {
                id: exportFolder
                objectName: "maskingExportFolder"
                Layout.fillWidth: true
                placeholderText: qsTranslate("CorvaneLinguist", "Folder")
            }
            RowLayout {
                TextField {
                    id: exportName
                    objectName: "maskingExportName"
                    Layout.fillWidth: true
                    text: "Export"
                }
                ComboBox {
                    id: exportFormat
                    objectName: "maskingExportFormat"
                    model: [".kvx", ".mkv"]
                }
            }
            // The part of the file to export, in seconds from its start.
            RowLayout {
                Label { textFormat: Text.PlainText; color: "#dddddd"; text: qsTranslate("CorvaneLinguist", "From") }
                SpinBox {
                    id: exportFrom
                    objectName: "maskingExportFrom"
                    Layout.fillWidth: true
                    editable: true
                    from: 0
                    to: exportTo.value
                }
                Label { textFormat: Text.PlainText; color: "#dddddd"; text: qsTranslate("CorvaneLinguist", "To") }
                SpinBox {
                    id: exportTo
                    objectName: "maskingExportTo"
                    Layout.fillWidth: true
                    editable: true
                    from: exportFrom.value
                    to: maskingView.spanSeconds
                }
            }
            // A .kvx copy may be locked with a password of its own.
            RowLayout {
                CheckBox {
                    id: exportUsePassword
                    objectName: "maskingExportUsePassword"
                    text: qsTranslate("CorvaneLinguist", "Password")
                    enabled: exportFormat.currentIndex === 0
                    palette.windowText: "#dddddd"
                }
                TextField {
                    id: exportPassword
                    objectName: "maskingExportPassword"
                    Layout.fillWidth: true
                    echoMode: TextInput.Password
                    maximumLength: 64
                    enabled: exportUsePassword.checked && exportFormat.currentIndex === 0
                }
            }
            CheckBox {
                id: exportSigned
                objectName: "maskingExportSigned"
                text: qsTranslate("CorvaneLinguist", "Digital signature")
                checked: true
                enabled: exportFormat.currentIndex === 0
                palette.windowText: "#dddddd"
            }
            RowLayout {
                Button {
                    objectName: "maskingExportButton"
                    text: qsTranslate("CorvaneLinguist", "Export")
                    readonly property bool locked: exportUsePassword.checked && exportFormat.currentIndex === 0
                    enabled: maskingView.suffix !== "" && exportFolder.text !== "" && (!locked || exportPassword.text !== "")
                    onClicked: {
                        var start, end
                        if (maskingView.exportSpan.length === 2) {
                            start = maskingView.exportSpan[0] + exportFrom.value * 1000
                            end = Math.min(maskingView.exportSpan[1], maskingView.exportSpan[0] + exportTo.value * 1000)
                        } else {
                            // Periods not known: from the position shown to the end.
                            start = maskingPlayer.position - maskingPlayer.position % 1000
                            end = start + Math.max(maskingPlayer.duration, 1000)
                        }
                        maskingPlayer.startMaskingExport(start, end, exportFolder.text,
                                                         exportName.text + exportFormat.currentText,
                                                         locked, locked ? exportPassword.text : "",
                                                         exportSigned.checked && exportFormat.currentIndex === 0)
                    }
                }
                Button {
                    objectName: "maskingExportStop"
                    text: qsTranslate("CorvaneLinguist", "Stop")
                    visible: maskingView.exportModel !== null && maskingView.exportModel.progress < 100
                             && !maskingView.exportModel.failed && !maskingView.exportModel.canceled
                    onClicked: maskingPlayer.stopMaskingExport()
                }
            }
            ProgressBar {
                objectName: "maskingExportProgress"
                Layout.fillWidth: true
                from: 0
                to: 100
                value: maskingView.exportModel ? maskingView.exportModel.progress : 0
                enabled: maskingView.exportModel !== null && !maskingView.exportModel.failed
                         && !maskingView.exportModel.canceled
            }
            Label {
                textFormat: Text.PlainText
                objectName: "maskingExportState"
                color: "#dddddd"
                text: !maskingView.exportModel ? ""
                      : maskingView.exportModel.failed ? qsTranslate("CorvaneLinguist", "Failed")
                      : maskingView.exportModel.canceled ? qsTranslate("CorvaneLinguist", "Canceled")
                      : maskingView.exportModel.progress === 100 ? qsTranslate("CorvaneLinguist", "Success") : ""
            }
        }
    }

    onClosing: closeFile()
}
