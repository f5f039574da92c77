import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Corvane.Define 1.0
import Corvane.ImageItem 1.0

// The masks of the masking screen's file, one row each: the part of the
// picture it covers, its kind, its name, whether it is shown, and the
// seconds of the file it covers (kept inside the file, start not after
// end). Choosing a row selects its mask (for tracking); choosing it again
// clears the choice.
ListView {
    id: maskList
    objectName: "maskingMaskList"

    property var player: null
    // The file's recorded span [first ms, last ms] (empty before it is known).
    property var span: []
    readonly property bool timed: span.length === 2
    readonly property real spanStart: timed ? span[0] : 0
    readonly property real spanEnd: timed ? span[1] : 0
    readonly property int spanSeconds: timed ? Math.ceil((spanEnd - spanStart) / 1000) : 0

    clip: true
    currentIndex: -1
    model: player ? player.maskItemListModel : null
    spacing: 2

    function typeIcon(type) {
        var name = type === MaskType.Fixed ? "fixed" : (type === MaskType.Manual ? "manual" : "auto")
        return "qrc:/CorvaneStyle/Icon/Masking/mask_" + name + ".svg"
    }
    function typeName(type) {
        return type === MaskType.Fixed ? qsTranslate("CorvaneLinguist", "Fixed")
             : type === MaskType.Manual ? qsTranslate("CorvaneLinguist", "Manual")
             : qsTranslate("CorvaneLinguist", "Auto")
    }
    function choose(row) {
        if (!player)
            return
        if (row === currentIndex) {
            currentIndex = -1
            player.maskItemListModel.setSelectedFalseAll()
        } else {
            currentIndex = row
            player.maskItemListModel.setSelectedTrueByIndex(row)
        }
        player.refreshMaskResult()
    }

    delegate: ItemDelegate {
        id: maskRow
        objectName: "maskRow" + model.maskId
        width: maskList.width
        height: rowLayout.implicitHeight + 8
        highlighted: model.selected
        contentItem: RowLayout {
            id: rowLayout
            spacing: 6
            // The part of the picture under the mask's first rectangle.
            Rectangle {
                Layout.preferredWidth: 64
                Layout.preferredHeight: 48
                Layout.alignment: Qt.AlignTop
                color: "black"
                ImageItem {
                    objectName: "maskCrop" + model.maskId
                    anchors.fill: parent
                    image: model.cropImage
                }
                Image {
                    objectName: "maskTypeIcon" + model.maskId
                    anchors { left: parent.left; top: parent.top; margins: 2 }
                    width: 16; height: 16
                    source: maskList.typeIcon(model.maskType)
                    readonly property string typeName: maskList.typeName(model.maskType)
                    ToolTip.text: typeName
                    ToolTip.visible: typeHover.containsMouse
                    MouseArea { id: typeHover; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    Layout.fillWidth: true
                    TextField {
                        objectName: "maskName" + model.maskId
                        Layout.fillWidth: true
                        text: model.maskName
                        onEditingFinished: if (text !== model.maskName) model.maskName = text
                    }
                    CheckBox {
                        objectName: "maskVisible" + model.maskId
                        Layout.preferredWidth: implicitIndicatorWidth + leftPadding + rightPadding
                        checked: model.visible
                        onToggled: {
                            model.visible = checked
                            maskList.player.refreshMaskResult()
                        }
                    }
                    Button {
                        objectName: "maskRemove" + model.maskId
                        Layout.preferredWidth: 32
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
                            maskList.player.removeMask(model.maskId, model.maskType)
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    enabled: maskList.timed
                    SpinBox {
                        id: maskStart
                        objectName: "maskStart" + model.maskId
                        Layout.fillWidth: true
                        editable: true
                        from: 0
                        to: maskEnd.value
                        value: Math.floor((model.startTime - maskList.spanStart) / 1000)
                        onValueModified: {
                            model.startTime = Math.max(maskList.spanStart,
                                                       Math.min(model.endTime, maskList.spanStart + value * 1000))
                            maskList.player.refreshMaskResult()
                        }
                    }
                    SpinBox {
                        id: maskEnd
                        objectName: "maskEnd" + model.maskId
                        Layout.fillWidth: true
                        editable: true
                        from: maskStart.value
                        to: maskList.spanSeconds
                        value: Math.ceil((model.endTime - maskList.spanStart) / 1000)
                        onValueModified: {
                            model.endTime = Math.max(model.startTime,
                                                     Math.min(maskList.spanEnd, maskList.spanStart + value * 1000))
                            maskList.player.refreshMaskResult()
                        }
                    }
                }
            }
        }
        onClicked: maskList.choose(index)
    }
}
