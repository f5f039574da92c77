import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import CorvaneMediaFramework 1.0
import Corvane.Define 1.0

// The masking window: a viewing grid in masking mode, showing one of our
// own files (.kvx, .qel) that is opened, dropped or chosen in the grid's
// file dialog. Rectangles drawn on its picture become masks of the chosen
// kind; the list selects one for tracking; the preview shows them painted
// as the export will; the export writes "<name>(Masked)" into a folder.
// Masks drawn are not dropped (another file, the tile closed, the window
// closed) before the user agreed. The tile's player holds the masks and
// every rule; this file only forwards input.
Window {
    id: maskingView
    objectName: "maskingView"
    title: qsTranslate("CorvaneLinguist", "Masking")
    width: 1180
    height: 760
    color: "#1e1e1e"

    readonly property var grid: gridLoader.item
    // The tile of the file being masked (the masking grid holds one).
    readonly property var tile: grid && grid.gridItems.length > 0 && grid.gridItems[0].isVideoItem
                                && !grid.gridItems[0].closing ? grid.gridItems[0] : null
    readonly property var player: tile ? tile.player : null
    property int nextMaskId: 1
    property int newMaskKind: MaskType.Fixed
    // The file's recorded span [first ms, last ms] (empty before it is known).
    property var span: []
    readonly property string suffix: {
        var path = tile ? tile.itemModel.localResource.toString().toLowerCase() : ""
        return path.endsWith(".kvx") ? "kvx" : (path.endsWith(".qel") ? "qel" : "")
    }
    // Set once the user agreed that the window may close with its masks.
    property bool closingConfirmed: false

    function refreshSpan() {
        var next = player ? player.maskingExportSpan() : []
        if (next.length === span.length && (next.length === 0 || (next[0] === span[0] && next[1] === span[1])))
            return
        span = next
    }
    // Opens a file in the grid (asking first when masks would be lost);
    // false when the grid does not take such a file.
    function openFile(url) {
        if (!grid || !grid.layout.isAcceptableUrl(url))
            return false
        grid.addNewLocalFiles([url], false, 0, 0)
        return true
    }
    // Empties the grid without asking (the program closes the window).
    function closeFile() {
        if (grid)
            grid.cleanUpForSequence()
    }
    function closeWithoutAsking() {
        closingConfirmed = true
        close()
    }
    // x, y, width, height as fractions of the picture.
    function addMask(kind, x, y, w, h) {
        if (player)
            player.addMask(nextMaskId++, kind, [x, y, w, h])
    }

    // A new file starts its masks from 1 and gets the drawing layer.
    onTileChanged: {
        nextMaskId = 1
        trackingFailText.visible = false
        refreshSpan()
        if (tile)
            overlayComponent.createObject(tile, { tile: tile, view: maskingView })
    }
    Component { id: overlayComponent; MaskDrawingOverlay {} }

    Connections {
        target: maskingView.player
        function onShowTrackingFailMessage() { trackingFailText.visible = true }
        function onDurationChanged() { maskingView.refreshSpan() }
        function onStatusChanged() {
            if (maskingView.player.status === CorvaneMediaPlayer.Loaded)
                maskingView.refreshSpan()
        }
    }

    onClosing: {
        if (!closingConfirmed && grid && grid.masksAtRisk()) {
            close.accepted = false
            grid.confirmMaskDrop(function () { maskingView.closeWithoutAsking() })
            return
        }
        closingConfirmed = false
        closeFile()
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
                    enabled: maskingView.grid !== null
                    onClicked: maskingView.grid.openMediaFileDialog()
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "maskingFileName"
                    Layout.fillWidth: true
                    color: "#dddddd"
                    elide: Text.ElideMiddle
                    text: maskingView.player ? maskingView.player.mediaName : ""
                }
                Button {
                    objectName: "maskingPlayButton"
                    readonly property bool playing: maskingView.player !== null
                                                    && maskingView.player.playbackState === CorvaneMediaPlayer.PlayingState
                    enabled: maskingView.player !== null
                    text: playing ? qsTranslate("CorvaneLinguist", "Pause") : qsTranslate("CorvaneLinguist", "Play")
                    onClicked: {
                        var player = maskingView.player
                        if (playing) {
                            player.pause()
                        } else {
                            trackingFailText.visible = false
                            if (maskList.currentIndex >= 0)
                                player.startTracking()
                            player.play()
                        }
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                // The masking grid: one file at a time, only ours, never
                // asleep. A protected file asks for its password in the
                // grid; the masked export reads it with the same one.
                Loader {
                    id: gridLoader
                    objectName: "maskingGridLoader"
                    anchors.fill: parent
                    source: "qrc:/CorvaneViewingGrid/ViewingGrid.qml"
                    onLoaded: {
                        item.isMaskingMode = true
                        item.sleepModeDuration = 0
                    }
                }

                Label {
                    textFormat: Text.PlainText
                    id: trackingFailText
                    objectName: "maskingTrackingFailText"
                    visible: false
                    z: 20
                    anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 12 }
                    color: "#ff6060"
                    text: qsTranslate("CorvaneLinguist", "Tracking failed. Place the mask again.")
                }
            }

            MaskingExportSettingView {
                id: exportSettings
                Layout.fillWidth: true
                enabled: maskingView.player !== null
                player: maskingView.player
                span: maskingView.span
                fileSupported: maskingView.suffix !== ""
            }
        }

        // Tools, the mask list and the export.
        ColumnLayout {
            Layout.preferredWidth: 340
            Layout.maximumWidth: 340
            Layout.fillHeight: true
            spacing: 6
            enabled: maskingView.player !== null

            Label { textFormat: Text.PlainText; color: "#dddddd"; text: qsTranslate("CorvaneLinguist", "New mask") }
            ComboBox {
                id: maskKind
                objectName: "maskingKindBox"
                Layout.fillWidth: true
                model: [qsTranslate("CorvaneLinguist", "Fixed"), qsTranslate("CorvaneLinguist", "Manual"),
                        qsTranslate("CorvaneLinguist", "Auto")]
                currentIndex: MaskType.Fixed
                onCurrentIndexChanged: maskingView.newMaskKind = currentIndex
            }
            CheckBox {
                objectName: "maskingPreviewBox"
                text: qsTranslate("CorvaneLinguist", "Preview")
                checked: maskingView.player ? maskingView.player.maskPreviewOn : false
                onToggled: maskingView.player.maskPreviewOn = checked
                palette.windowText: "#dddddd"
            }
            RowLayout {
                RadioButton {
                    objectName: "maskingMosaicButton"
                    text: qsTranslate("CorvaneLinguist", "Mosaic")
                    checked: maskingView.player ? maskingView.player.maskPaintType === MaskPaintType.Mosaic : true
                    onToggled: if (checked) maskingView.player.setMaskPaintType(MaskPaintType.Mosaic)
                    palette.windowText: "#dddddd"
                }
                RadioButton {
                    objectName: "maskingSolidButton"
                    text: qsTranslate("CorvaneLinguist", "Solid")
                    checked: maskingView.player ? maskingView.player.maskPaintType === MaskPaintType.Solid : false
                    onToggled: if (checked) maskingView.player.setMaskPaintType(MaskPaintType.Solid)
                    palette.windowText: "#dddddd"
                }
            }
            RowLayout {
                ButtonGroup { id: includeGroup }
                RadioButton {
                    objectName: "maskingInsideButton"
                    ButtonGroup.group: includeGroup
                    text: qsTranslate("CorvaneLinguist", "Inside")
                    checked: maskingView.player ? maskingView.player.maskInclude : true
                    onToggled: if (checked) maskingView.player.setMaskInclude(true)
                    palette.windowText: "#dddddd"
                }
                RadioButton {
                    objectName: "maskingOutsideButton"
                    ButtonGroup.group: includeGroup
                    text: qsTranslate("CorvaneLinguist", "Outside")
                    checked: maskingView.player ? !maskingView.player.maskInclude : false
                    onToggled: if (checked) maskingView.player.setMaskInclude(false)
                    palette.windowText: "#dddddd"
                }
            }
            RowLayout {
                Label { textFormat: Text.PlainText; color: "#dddddd"; text: qsTranslate("CorvaneLinguist", "Colour") }
                TextField {
                    objectName: "maskingColorField"
                    Layout.fillWidth: true
                    text: maskingView.player ? maskingView.player.maskRGBColor : ""
                    onEditingFinished: maskingView.player.setMaskRGBColor(text)
                }
            }

            MaskItemListView {
                id: maskList
                Layout.fillWidth: true
                Layout.fillHeight: true
                player: maskingView.player
                span: maskingView.span
            }

        }
    }
}
