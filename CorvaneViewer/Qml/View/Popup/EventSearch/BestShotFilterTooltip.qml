import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneStyle 1.0
import "ObjectSearchOptions.js" as Options

// The attribute pop-up that every best-shot tile of a result view shares:
// one row of option buttons for the values of the tile's result, ticked as
// the filter pane is, and "Apply", which narrows every view at once.
// Toggling only changes the pop-up's model; closing without Apply discards.
Popup {
    id: tooltip
    objectName: "bestShotFilterTooltip"

    property var filterModel: (typeof objectSearchViewModel !== "undefined" && objectSearchViewModel)
                              ? objectSearchViewModel.bestshotFilterTooltipModel : null
    // While set, a move of the pop-up closes it (its tile scrolled away).
    property bool closeY: false
    // The buttons by property stem, and the handlers tied to the model's
    // visible-changed signals.
    property var buttons: ({})
    property var connectedModel: null
    property var handlers: []

    signal resetIcon()

    width: 372
    height: 48
    padding: 0
    background: Rectangle { color: "#1b1d21"; border.width: 1; border.color: "#4a505a" }

    function setFilterVisible(meta) { if (filterModel) filterModel.setFilterVisible(meta) }
    function register(stem, button) { buttons[stem] = button }
    function showRowOf(type) {
        if (personRow) personRow.visible = type === 0
        if (vehicleRow) vehicleRow.visible = type === 1
        if (faceRow) faceRow.visible = type === 2
    }
    // The buttons follow the model's announcements, not bindings: an
    // opening announces exactly the buttons of the tile's object type.
    function connectModel() {
        if (connectedModel) {
            for (var i = 0; i < handlers.length; ++i)
                connectedModel[handlers[i].signal].disconnect(handlers[i].handler)
            connectedModel.objectTypeChanged.disconnect(showRowOf)
        }
        handlers = []
        connectedModel = filterModel
        if (!connectedModel)
            return
        var list = []
        for (var type = 0; type < 3; ++type) {
            var options = Options.optionsOf(type)
            for (var j = 0; j < options.length; ++j) {
                var entry = { signal: Options.visibleSignal(options[j].stem), handler: visibleHandler(options[j].stem) }
                connectedModel[entry.signal].connect(entry.handler)
                list.push(entry)
            }
        }
        handlers = list
        connectedModel.objectTypeChanged.connect(showRowOf)
        showRowOf(connectedModel.objectType)
    }
    function visibleHandler(stem) {
        return function(visible) { if (tooltip.buttons[stem]) tooltip.buttons[stem].visible = visible }
    }

    onFilterModelChanged: connectModel()
    Component.onCompleted: connectModel()
    Component.onDestruction: { filterModel = null }
    // The placement made while opening is not a move: only moves after the
    // pop-up has opened close it.
    property bool placed: false
    onYChanged: if (closeY && placed) close()
    onOpened: placed = true
    onClosed: { placed = false; closeY = false }

    contentItem: Item {
        Row {
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 2
            Repeater {
                // 0 person, 1 vehicle, 2 face: one row each, one shown.
                model: 3
                Row {
                    id: typeRow
                    readonly property int type: index
                    objectName: "bestShotFilterRow_" + index
                    spacing: 2
                    visible: tooltip.connectedModel !== null && tooltip.connectedModel.objectType === type
                    Component.onCompleted: {
                        if (type === 0) tooltip.personRow = typeRow
                        else if (type === 1) tooltip.vehicleRow = typeRow
                        else tooltip.faceRow = typeRow
                    }
                    Repeater {
                        model: Options.rows[typeRow.type]
                        Row {
                            spacing: 2
                            Rectangle {
                                visible: index > 0
                                width: 1
                                height: 14
                                anchors.verticalCenter: parent.verticalCenter
                                color: "#4a505a"
                            }
                            Repeater {
                                model: modelData.options
                                CorvaneDualImageCheckButton {
                                    objectName: "bestShotFilterOption_" + modelData.stem
                                    visible: false
                                    checked: tooltip.filterModel ? tooltip.filterModel[Options.checkedProperty(modelData.stem)] : false
                                    swatch: modelData.swatch
                                    mark: modelData.mark
                                    toolTipText: qsTranslate("CorvaneLinguist", modelData.text)
                                    Component.onCompleted: tooltip.register(modelData.stem, this)
                                    onClicked: {
                                        var property = Options.checkedProperty(modelData.stem)
                                        tooltip.filterModel[property] = !tooltip.filterModel[property]
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
        Button {
            objectName: "bestShotFilterApply"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            width: 120
            height: 28
            text: qsTranslate("CorvaneLinguist", "Apply")
            onClicked: {
                if (tooltip.filterModel) tooltip.filterModel.applyFilter()
                tooltip.close()
            }
        }
    }
    property Item personRow: null
    property Item vehicleRow: null
    property Item faceRow: null
}
