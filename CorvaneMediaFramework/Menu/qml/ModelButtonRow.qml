import QtQuick 2.15
import QtQuick.Controls 2.15

// A row of buttons drawn from a MenuModel (the shortcut box): one button per
// row; a row with entries of its own opens them as a menu below its
// button. A check row is drawn checked while its model says so. Like
// ModelMenu, a button only asks the model to run its action.
Row {
    id: buttons

    property var model: null
    spacing: 4

    Repeater {
        id: repeater
        model: buttons.model
        ToolButton {
            id: button
            objectName: model.name
            text: model.glyph !== "" ? model.glyph : qsTranslate("CorvaneLinguist", model.text)
            // A glyph's button is square; its text is its tool tip.
            width: model.glyph !== "" ? 30 : implicitWidth
            enabled: model.enabled
            checkable: model.checkable
            checked: model.checked
            ToolTip.visible: hovered && model.glyph !== ""
            ToolTip.text: qsTranslate("CorvaneLinguist", model.text)
            onClicked: {
                // The model's state, not the button's own toggle, decides
                // what it shows.
                checked = Qt.binding(function () { return model.checked })
                if (model.submenu) {
                    buttonMenu.model = model.submenu
                    buttonMenu.objectName = model.name + "Menu"
                    buttonMenu.popup(button, 0, button.height)
                } else {
                    // After this click has ended: the action may change
                    // what the row shows, which draws its buttons again.
                    var name = model.name
                    var rows = buttons.model
                    Qt.callLater(function () { rows.triggerNamed(name) })
                }
            }
        }
    }

    ModelMenu { id: buttonMenu }

}
