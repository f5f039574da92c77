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

        ToolTip {
            id: alarmTip
            objectName: "notificationToolTip"
            // Below the header, so it never covers the button.
            y: notificationButton.height + 4
            timeout: 5000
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
