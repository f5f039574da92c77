import QtQuick 2.15
import QtQuick.Controls 2.15

// The menu of the sequences branch. A sequence is made of layouts: without
// one the operator is told so instead of getting an empty editor.
Menu {
    id: menu
    objectName: "sequenceTreeRootMenu"

    property var view

    function newSequence() {
        if (typeof windowService === "undefined" || !windowService)
            return
        var count = typeof sequenceAddViewModel !== "undefined" && sequenceAddViewModel
                ? sequenceAddViewModel.getLayoutCount() : 0
        if (count > 0)
            windowService.addNewSequence()
        else
            windowService.openSequenceAddCancelDialog()
    }

    MenuItem {
        objectName: "sequenceRootMenuNewSequence"
        text: qsTranslate("CorvaneLinguist", "New sequence")
        onTriggered: menu.newSequence()
    }
    MenuItem {
        text: qsTranslate("CorvaneLinguist", "Expand all")
        onTriggered: menu.view.expandAll()
    }
    MenuItem {
        text: qsTranslate("CorvaneLinguist", "Collapse all")
        onTriggered: menu.view.collapseAll()
    }
}
