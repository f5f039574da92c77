import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.Setup 1.0
import "qrc:/Setup/Event/EventRule.js" as EventRule

// The notifications page: for each event type and system event type, whether
// this computer pops up its notifications.
Rectangle {
    id: page
    objectName: "eventNotificationsView"
    color: "#1f2126"

    property alias notifications: notifications
    property var eventNames: []
    property var systemNames: []

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    function load() {
        eventAll.checked = notifications.isCheckedShowAll("event")
        systemAll.checked = notifications.isCheckedShowAll("system")
        eventNames = notifications.getEventsList("event")
        systemNames = notifications.getEventsList("system")
    }

    EventNotificationsViewModel { id: notifications }
    // Only for the names' texts.
    AddEventRuleViewModel { id: texts }

    Component.onCompleted: load()
    onVisibleChanged: if (visible) load()

    Label {
        textFormat: Text.PlainText
        id: title
        x: 16; y: 12
        text: page.tr("Notifications")
        color: "white"; font.pixelSize: 20; font.bold: true
    }

    TabBar {
        id: tabs
        anchors { left: parent.left; top: title.bottom; margins: 16 }
        width: 320
        TabButton { objectName: "notificationsEventTab"; text: page.tr("Event") }
        TabButton { objectName: "notificationsSystemTab"; text: page.tr("System") }
    }

    Component {
        id: tabPage
        Column {
            id: column
            property var names: []
            property string kind: "event"
            property CheckBox allBox: null
            spacing: 4
            Repeater {
                model: column.names
                Row {
                    spacing: 6
                    Image { source: EventRule.getResourceIcon(modelData); width: 16; height: 16
                            anchors.verticalCenter: parent.verticalCenter }
                    CheckBox {
                        id: box
                        objectName: "notification_" + modelData
                        checked: notifications.isCheckedEvent(modelData)
                        text: texts.translate(modelData)
                        palette.windowText: "white"
                        // A device's own event names are shown as they are.
                        contentItem: Text {
                            text: box.text
                            textFormat: Text.PlainText
                            color: box.palette.windowText
                            leftPadding: box.indicator.width + box.spacing
                            verticalAlignment: Text.AlignVCenter
                        }
                        onCheckedChanged: {
                            notifications.setEventNotification(modelData, checked)
                            if (!checked && column.allBox)
                                column.allBox.checked = false
                        }
                        Connections {
                            target: column.allBox
                            function onClicked() { box.checked = column.allBox.checked }
                        }
                    }
                }
            }
        }
    }

    Item {
        anchors { left: parent.left; right: parent.right; top: tabs.bottom; bottom: accept.top; margins: 16 }
        Column {
            visible: tabs.currentIndex === 0
            spacing: 8
            CheckBox { id: eventAll; objectName: "notificationsEventAll"; text: page.tr("Show all notifications"); palette.windowText: "white" }
            Loader {
                sourceComponent: tabPage
                onLoaded: { item.kind = "event"; item.allBox = eventAll; item.names = Qt.binding(function () { return page.eventNames }) }
            }
        }
        Column {
            visible: tabs.currentIndex === 1
            spacing: 8
            CheckBox { id: systemAll; objectName: "notificationsSystemAll"; text: page.tr("Show all notifications"); palette.windowText: "white" }
            Loader {
                sourceComponent: tabPage
                onLoaded: { item.kind = "system"; item.allBox = systemAll; item.names = Qt.binding(function () { return page.systemNames }) }
            }
        }
    }

    Button {
        id: accept
        objectName: "notificationsApply"
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        text: page.tr("Apply")
        onClicked: notifications.saveSettings(eventAll.checked, systemAll.checked)
    }
}
