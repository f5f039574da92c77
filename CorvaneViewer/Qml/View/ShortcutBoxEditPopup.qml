import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.ViewerMenus 1.0

// The shortcut box's edit pop-up: one check box per entry of the shortcut
// box list, in its order. The last ticked box cannot be cleared; "OK"
// stores the choice, "Cancel" drops the edits (the list is read again).
Dialog {
    id: editor
    objectName: "shortcutEditPopup"
    modal: true
    title: qsTranslate("CorvaneLinguist", "Edit shortcuts")
    standardButtons: Dialog.NoButton

    property var list: null
    // The buttons' texts.
    ShortcutBoxModel { id: texts }
    // Ticked boxes as edited (not only as stored), so that the last one
    // stays ticked even before the choice is stored.
    property int ticked: 0
    function countTicked() {
        var n = 0
        for (var i = 0; list && i < list.rowCount(); ++i)
            if (list.data(list.index(i, 0), 256))
                ++n
        ticked = n
    }
    onOpened: { if (list) list.loadShortcutSetting(); countTicked() }
    Connections {
        target: editor.list
        function onSettingChanged() { editor.countTicked() }
        function onDataChanged() { editor.countTicked() }
        function onModelReset() { editor.countTicked() }
    }

    Column {
        spacing: 6
        ListView {
            objectName: "shortcutEditList"
            width: 260
            height: Math.min(contentHeight, 420)
            clip: true
            model: editor.list
            delegate: CheckBox {
                objectName: "shortcutEditBox_" + model.menuEnum
                width: 260
                text: qsTranslate("CorvaneLinguist", texts.textOf(model.menuEnum))
                checked: model.inUse
                enabled: !(model.inUse && editor.ticked <= 1)
                onToggled: editor.list.setData(editor.list.index(index, 0), checked, 256)
            }
        }
        Row {
            spacing: 8
            Button {
                objectName: "shortcutEditOk"
                text: qsTranslate("CorvaneLinguist", "OK")
                onClicked: { editor.list.saveShortcutSetting(); editor.close() }
            }
            Button {
                objectName: "shortcutEditCancel"
                text: qsTranslate("CorvaneLinguist", "Cancel")
                onClicked: { editor.list.loadShortcutSetting(); editor.close() }
            }
        }
    }
}
