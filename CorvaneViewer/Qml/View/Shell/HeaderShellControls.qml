import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.Shell 1.0

// The shell's entries in a window's header: the notification button with
// its list and its tooltip for a new alarm, and the logout entry. Reads
// notificationViewModel, loginViewModel and menuViewModel.
Row {
    id: controls
    objectName: "headerShellControls"
    spacing: 4

    readonly property bool loggedIn: menuViewModel ? menuViewModel.LoginStatus : false
    readonly property var events: notificationViewModel ? notificationViewModel.eventListModel : null
    readonly property int count: events ? events.count : 0

    ToolButton {
        id: notificationButton
        objectName: "notificationButton"
        text: qsTranslate("CorvaneLinguist", "Notifications") + (controls.count > 0 ? " (" + controls.count + ")" : "")
        // Greyed while there is nothing to show.
        opacity: controls.count > 0 ? 1.0 : 0.4
        onClicked: {
            if (controls.loggedIn && controls.count > 0) {
                alarmTip.close()
                popup.open()
            }
        }

        NotificationPopup {
            id: popup
            y: notificationButton.height
            x: notificationButton.width - width
        }

        // The new notice, below the header so it never covers the button.
        // Drawn over the window but not a pop-up: it takes no press, so a
        // click where it lies (the shortcut box's buttons) reaches the
        // control beneath during its five seconds. Its text may carry a
        // device's name: shown as plain text.
        Rectangle {
            id: alarmTip
            objectName: "notificationToolTip"
            property string text: ""
            property int timeout: 5000
            function open() {
                var at = notificationButton.mapToItem(parent, 0, notificationButton.height + 4)
                x = Math.max(0, Math.min(at.x, parent.width - width))
                y = at.y
                visible = true
                closer.restart()
            }
            function close() {
                closer.stop()
                visible = false
            }
            parent: notificationButton.Overlay.overlay
            visible: false
            z: 1
            width: Math.min(tipText.implicitWidth + 16, 480)
            height: tipText.implicitHeight + 10
            color: notificationButton.palette.toolTipBase
            border.color: notificationButton.palette.mid
            Text {
                id: tipText
                anchors.fill: parent
                anchors.margins: 5
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                text: alarmTip.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: notificationButton.palette.toolTipText
            }
            Timer {
                id: closer
                interval: alarmTip.timeout
                onTriggered: alarmTip.visible = false
            }
        }
    }

    ToolButton {
        objectName: "logoutButton"
        visible: controls.loggedIn
        text: qsTranslate("CorvaneLinguist", "Logout") + " (" + (loginViewModel ? loginViewModel.loginId : "") + ")"
        onClicked: loginViewModel.logoutExecute()
    }

    Connections {
        target: notificationViewModel
        ignoreUnknownSignals: true
        function onNewSystemAlarmReceived(sourceName, alarmType) {
            if (popup.opened)
                return
            var title = ShellTexts.alarmTitle(alarmType)
            // The update and device-password notices name no source.
            if (sourceName.length > 0 && alarmType !== "SystemEvent.UpdateSoftware"
                    && alarmType !== "SystemEvent.DevicePasswordExpiry")
                title = "[" + sourceName + "] " + title
            alarmTip.text = title
            alarmTip.open()
        }
    }
}
