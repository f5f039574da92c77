import QtQuick 2.15
import QtQuick.Controls 2.15

// The resource root's menu (administrators only: the chooser opens none
// for anyone else).
ResourceMenuBase {
    id: menu
    objectName: "rootMenu"

    ShownMenuItem {
        objectName: "resourceMenuAddGroup"
        text: qsTranslate("CorvaneLinguist", "Add group")
        onTriggered: menu.view.makeGroup()
    }
    ShownMenuItem {
        objectName: "resourceMenuAddDevice"
        text: qsTranslate("CorvaneLinguist", "Add Device")
        onTriggered: menu.view.openAddDevice()
    }
    ShownMenuItem {
        objectName: "resourceMenuAddWebpage"
        text: qsTranslate("CorvaneLinguist", "Add web page")
        onTriggered: menu.view.openNewWebpage()
    }
    SortMenu { view: menu.view }
    ShownMenuItem {
        objectName: "resourceMenuAutoRegister"
        text: qsTranslate("CorvaneLinguist", "Auto register")
        onTriggered: menu.view.autoRegisterRequested()
    }
    ShownMenuItem {
        objectName: "resourceMenuInitialPassword"
        text: qsTranslate("CorvaneLinguist", "Initial password")
        onTriggered: menu.view.initializeDeviceCredentialRequested()
    }
    ShownMenuItem {
        objectName: "resourceMenuExpandAll"
        text: qsTranslate("CorvaneLinguist", "Expand all")
        onTriggered: menu.view.expandAll()
    }
    ShownMenuItem {
        objectName: "resourceMenuCollapseAll"
        text: qsTranslate("CorvaneLinguist", "Collapse all")
        onTriggered: menu.view.collapseAll()
    }
}
