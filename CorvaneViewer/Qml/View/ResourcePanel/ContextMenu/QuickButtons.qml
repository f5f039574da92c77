import QtQuick 2.15
import QtQuick.Controls 2.15

// The row of quick buttons at the top of a layout or sequence menu: open in
// a new tab, open in a new window, delete, edit (rename) and settings.
Row {
    id: buttons
    spacing: 2
    leftPadding: 6
    height: 30

    property bool deleteShown: true
    property bool editShown: true
    property bool settingsShown: false

    signal openInNewTab()
    signal openInNewWindow()
    signal deleteClicked()
    signal editClicked()
    signal settingsClicked()

    ToolButton {
        objectName: "menuQuickNewTab"
        text: "\u2750"
        ToolTip.visible: hovered
        ToolTip.text: qsTranslate("CorvaneLinguist", "Open in new tab")
        onClicked: buttons.openInNewTab()
    }
    ToolButton {
        objectName: "menuQuickNewWindow"
        text: "\u29C9"
        ToolTip.visible: hovered
        ToolTip.text: qsTranslate("CorvaneLinguist", "Open in new window")
        onClicked: buttons.openInNewWindow()
    }
    ToolButton {
        objectName: "menuQuickDelete"
        text: "\u2715"
        visible: buttons.deleteShown
        ToolTip.visible: hovered
        ToolTip.text: qsTranslate("CorvaneLinguist", "Delete")
        onClicked: buttons.deleteClicked()
    }
    ToolButton {
        objectName: "menuQuickEdit"
        text: "\u270E"
        visible: buttons.editShown
        ToolTip.visible: hovered
        ToolTip.text: qsTranslate("CorvaneLinguist", "Rename")
        onClicked: buttons.editClicked()
    }
    ToolButton {
        objectName: "menuQuickSettings"
        text: "\u2699"
        visible: buttons.settingsShown
        ToolTip.visible: hovered
        ToolTip.text: qsTranslate("CorvaneLinguist", "Settings")
        onClicked: buttons.settingsClicked()
    }
}
