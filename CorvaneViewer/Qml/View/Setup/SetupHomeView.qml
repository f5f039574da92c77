import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneStyle 1.0

// The setup home: one tile per menu group with its pages as links, the
// shortcut tiles, and the search box.
Rectangle {
    id: home
    objectName: "setupHomeView"
    color: "#1f2126"

    property bool partnerEdition: false
    property string ddnsRegisterText: home.tr("DDNS/P2P register")
    property var searchWords: []
    signal pageRequested(int page)

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    TextField {
        id: search
        objectName: "setupHomeSearch"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 24
        width: 360
        placeholderText: home.tr("Search")
        onAccepted: {
            for (var i = 0; i < home.searchWords.length; ++i)
                if (home.searchWords[i].word.toLowerCase().indexOf(text.toLowerCase()) >= 0) {
                    home.pageRequested(home.searchWords[i].page)
                    return
                }
        }
    }

    Flow {
        anchors.top: search.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 24
        spacing: 16

        SetupHomeViewItem {
            objectName: "homeTileDevice"
            title: home.tr("Device"); subtitle: home.tr("Device setup")
            links: [{ text: home.tr("Device List"), page: CorvaneSetupTree.DeviceList },
                    { text: home.tr("Maintenance"), page: CorvaneSetupTree.DeviceMainteance }]
            onLinkClicked: home.pageRequested(page)
        }
        SetupHomeViewItem {
            objectName: "homeTileUser"
            title: home.tr("User"); subtitle: home.tr("User setup")
            links: {
                var list = [{ text: home.tr("User List"), page: CorvaneSetupTree.UserList },
                            { text: home.tr("User group"), page: CorvaneSetupTree.UserGroup }]
                if (!home.partnerEdition)
                    list.push({ text: "LDAP", page: CorvaneSetupTree.Ldap })
                return list
            }
            onLinkClicked: home.pageRequested(page)
        }
        SetupHomeViewItem {
            objectName: "homeTileEvent"
            title: home.tr("Event"); subtitle: home.tr("Event setup")
            links: [{ text: home.tr("EventRules"), page: CorvaneSetupTree.EventRules },
                    { text: home.tr("Event schedule"), page: CorvaneSetupTree.EventSchedule },
                    { text: home.tr("E-mail"), page: CorvaneSetupTree.Email }]
            onLinkClicked: home.pageRequested(page)
        }
        SetupHomeViewItem {
            objectName: "homeTileLog"
            title: home.tr("Log"); subtitle: home.tr("Log detail")
            links: [{ text: home.tr("Event log"), page: CorvaneSetupTree.EventLog },
                    { text: home.tr("System log"), page: CorvaneSetupTree.SystemLog },
                    { text: home.tr("Audit log"), page: CorvaneSetupTree.AuditLog }]
            onLinkClicked: home.pageRequested(page)
        }
        SetupHomeViewItem {
            objectName: "homeTileSystem"
            title: home.tr("System"); subtitle: home.tr("System setup")
            links: [{ text: home.tr("Local Settings"), page: CorvaneSetupTree.LocalSettings },
                    { text: home.tr("Notifications"), page: CorvaneSetupTree.EventNotifications },
                    { text: home.tr("Maintenance"), page: CorvaneSetupTree.SystemMaintenance }]
            onLinkClicked: home.pageRequested(page)
        }
        // Shortcuts.
        SetupHomeViewItem {
            objectName: "homeTileShortcuts"
            title: home.tr("Shortcut"); subtitle: ""
            links: [{ text: home.ddnsRegisterText, page: CorvaneSetupTree.DdnsP2pRegister },
                    { text: home.tr("Add Device"), page: CorvaneSetupTree.DeviceListAddDevice },
                    { text: home.tr("Add User"), page: CorvaneSetupTree.UserListAddUser },
                    { text: home.tr("Add user group"), page: CorvaneSetupTree.UserGroupAddUserGroup },
                    { text: home.tr("Add event rule"), page: CorvaneSetupTree.EventRulesAddEventRule }]
            onLinkClicked: home.pageRequested(page)
        }
    }
}
