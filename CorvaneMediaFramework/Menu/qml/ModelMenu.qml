import QtQuick 2.15
import QtQuick.Controls 2.15

// A menu drawn from a MenuModel: one entry per row, a sub-menu for a row
// with entries of its own, and the rows that have a glyph as buttons in a
// row at the top. It is drawn again whenever its model is reset (each
// opening), and choosing an entry only asks the model to run its action:
// what an entry does and when it is shown is the model's table.
Menu {
    id: menu

    property var model: null
    // The entries drawn for the model's rows, by row name (for tests).
    readonly property var drawn: drawnNames

    property var drawnNames: []
    property var subMenuComponent: null
    // The items drawn for the rows, by row (a sub-menu row: its menu).
    property var drawnItems: []

    // The opener of a sub-menu is named after it ("x" opens from "xItem").
    delegate: MenuItem { objectName: subMenu ? subMenu.objectName + "Item" : "" }

    // An entry's text in the current language; what follows a tab (a key
    // to press) is shown as it is.
    function label(text) {
        var at = text.indexOf("\t")
        return at < 0 ? qsTranslate("CorvaneLinguist", text)
                      : qsTranslate("CorvaneLinguist", text.substring(0, at)) + text.substring(at)
    }
    function clearEntries() {
        while (count > 0) {
            var item = itemAt(0)
            if (item && item.subMenu)
                removeMenu(item.subMenu)
            else
                removeItem(item)
        }
    }
    function rebuild() {
        clearEntries()
        var names = []
        var items = []
        if (!model) {
            drawnNames = names
            drawnItems = items
            return
        }
        var buttons = []
        for (var i = 0; i < model.count; ++i) {
            var entry = model.entry(i)
            names.push(entry.name)
            if (entry.glyph !== "") {
                buttons.push({ row: i, name: entry.name, glyph: entry.glyph, text: entry.text, enabled: entry.enabled })
            } else if (entry.submenu) {
                if (!subMenuComponent)
                    subMenuComponent = Qt.createComponent("ModelMenu.qml")
                var sub = subMenuComponent.createObject(menu, {
                    objectName: entry.name, title: label(entry.text), model: entry.submenu })
                sub.enabled = entry.enabled
                addMenu(sub)
                items[i] = sub
            } else {
                var item = entryComponent.createObject(menu.contentItem, {
                    row: i, objectName: entry.name, text: label(entry.text),
                    enabled: entry.enabled, checkable: entry.checkable, checked: entry.checked })
                addItem(item)
                items[i] = item
            }
        }
        if (buttons.length > 0)
            insertItem(0, buttonsComponent.createObject(menu.contentItem, { entries: buttons }))
        drawnNames = names
        drawnItems = items
    }
    // The same entries in another state: the drawn items follow.
    function refresh() {
        for (var i = 0; model && i < model.count && i < drawnItems.length; ++i) {
            var item = drawnItems[i]
            if (!item)
                continue
            var entry = model.entry(i)
            item.enabled = entry.enabled
            if (entry.submenu) {
                item.title = label(entry.text)
            } else {
                item.text = label(entry.text)
                item.checkable = entry.checkable
                item.checked = entry.checked
            }
        }
    }

    onModelChanged: rebuild()
    Connections {
        target: menu.model
        function onModelReset() { menu.rebuild() }
        function onDataChanged() { menu.refresh() }
    }

    Component {
        id: entryComponent
        MenuItem {
            property int row: -1
            // The model's action runs once the menu has closed, so that what
            // it opens is not covered by the closing menu.
            onTriggered: {
                var model = menu.model
                var at = row
                menu.close()
                model.trigger(at)
            }
        }
    }
    Component {
        id: buttonsComponent
        Row {
            id: buttonRow
            property var entries: []
            spacing: 2
            leftPadding: 6
            height: 30
            Repeater {
                model: buttonRow.entries
                ToolButton {
                    objectName: modelData.name
                    text: modelData.glyph
                    enabled: modelData.enabled
                    ToolTip.visible: hovered
                    ToolTip.text: qsTranslate("CorvaneLinguist", modelData.text)
                    onClicked: {
                        var model = menu.model
                        menu.close()
                        model.trigger(modelData.row)
                    }
                }
            }
        }
    }
}
