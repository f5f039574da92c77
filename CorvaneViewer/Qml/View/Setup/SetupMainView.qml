import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import QtQml.Models 2.15
import Corvane.Setup 1.0
import CorvaneStyle 1.0

// The setup window: the home view with its tiles, and the page view with
// the menu tree, its search box and the page stack. Pages that are not
// built yet are declared in the menu but disabled; their stack entries are
// Loaders without a document.
Window {
    id: setupMainView
    objectName: "setupMainView"
    width: 1280
    height: 800
    minimumWidth: 1000
    minimumHeight: 600
    visible: false
    color: "#1f2126"
    title: tr("Setup")

    property bool partnerEdition: typeof versionManager !== "undefined" && versionManager ? versionManager.z4Support !== 0 : false
    property bool homeShown: true
    property int currentPage: -1
    // The documents of the built pages, by page number.
    readonly property var pageDocuments: ({ 0: "qrc:/Setup/Device/DeviceListView.qml",
                                            1: "qrc:/Setup/Device/DeviceMaintenanceView.qml",
                                            2: "qrc:/Setup/User/UserListView.qml",
                                            3: "qrc:/Setup/User/UserGroupView.qml",
                                            4: "qrc:/Setup/User/LdapView.qml",
                                            5: "qrc:/Setup/Event/EventRulesView.qml",
                                            6: "qrc:/Setup/Event/ScheduleView.qml",
                                            7: "qrc:/Setup/Event/EventEmailView.qml",
                                            8: "qrc:/Setup/Log/EventLogView.qml",
                                            9: "qrc:/Setup/Log/SystemLogView.qml",
                                            10: "qrc:/Setup/Log/AuditLogView.qml",
                                            11: "qrc:/Setup/System/SystemLocalSettingsView.qml",
                                            12: "qrc:/Setup/Event/EventNotificationsView.qml",
                                            13: "qrc:/Setup/System/SystemMaintenanceView.qml" })
    // The same by stack position (0 to 13): the partner edition has no LDAP page.
    readonly property var pageSources: {
        var sources = []
        for (var page = 0; page < 14; ++page)
            if (!partnerEdition || page !== CorvaneSetupTree.Ldap)
                sources.push(pageDocuments[page] || "")
        return sources
    }
    // The one-device registration of the edition: P2P, or the partner's SIP.
    readonly property string ddnsRegisterText: partnerEdition ? tr("DDNS/SIP register") : tr("DDNS/P2P register")
    // Search words and their pages.
    readonly property var searchWords: {
        var words = [{ word: tr("Device List"), page: CorvaneSetupTree.DeviceList },
                     { word: ddnsRegisterText, page: CorvaneSetupTree.DdnsP2pRegister },
                     { word: tr("Add Device"), page: CorvaneSetupTree.DeviceListAddDevice },
                     { word: tr("Maintenance"), page: CorvaneSetupTree.DeviceMainteance },
                     { word: tr("User List"), page: CorvaneSetupTree.UserList },
                     { word: tr("User group"), page: CorvaneSetupTree.UserGroup },
                     { word: tr("EventRules"), page: CorvaneSetupTree.EventRules },
                     { word: tr("Event schedule"), page: CorvaneSetupTree.EventSchedule },
                     { word: tr("E-mail"), page: CorvaneSetupTree.Email },
                     { word: tr("Event log"), page: CorvaneSetupTree.EventLog },
                     { word: tr("System log"), page: CorvaneSetupTree.SystemLog },
                     { word: tr("Audit log"), page: CorvaneSetupTree.AuditLog },
                     { word: tr("Local Settings"), page: CorvaneSetupTree.LocalSettings },
                     { word: tr("Notifications"), page: CorvaneSetupTree.EventNotifications }]
        if (!partnerEdition)
            words.push({ word: "LDAP", page: CorvaneSetupTree.Ldap })
        return words
    }

    signal openDdnsP2pSetup(int index)
    signal openAddDevice()

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    function gotoHome() {
        leaveThen(function () {
            homeShown = true
            show(); raise(); requestActivate()
        })
    }

    // A firmware update runs on the device maintenance page; leaving that
    // page for another one, for the home view or by closing the window asks
    // first, and going on suspends the update (its tabs ask the same).
    property var pendingLeave: null
    function firmwareUpdating() {
        var loader = pageRepeater.itemAt(CorvaneSetupTree.DeviceMainteance)
        return !!(loader && loader.item && loader.item.configModel && loader.item.configModel.isFirmwareUpdating)
    }
    function leaveThen(action) {
        if (!firmwareUpdating()) {
            action()
            return
        }
        pendingLeave = action
        leaveAsk.open()
    }
    // Going to `position` of the stack (-1: the home view) from the menu.
    function showPosition(position) {
        if (position === currentPage && !homeShown && visible)
            return
        leaveThen(function () {
            homeShown = position < 0
            if (position >= 0)
                currentPage = position
        })
    }
    function closeWindow() { leaveThen(function () { setupMainView.hide() }) }

    onClosing: function (close) {
        if (firmwareUpdating()) {
            close.accepted = false
            closeWindow()
        }
    }

    // The stack position of a page number: the partner edition has no LDAP
    // page, so the pages after it move up by one.
    function stackPosition(page) {
        return (partnerEdition && page >= CorvaneSetupTree.Ldap) ? page - 1 : page
    }

    function pageBuilt(position) {
        return position >= 0 && position < pageSources.length && !!pageSources[position]
    }

    function gotoSetup(index) {
        // Another tab of the maintenance page asks by itself.
        var staying = !homeShown && visible && currentPage === CorvaneSetupTree.DeviceMainteance
                      && (index === CorvaneSetupTree.DeviceMainteance
                          || index === CorvaneSetupTree.DeviceMainteanceChangePassword)
        if (staying)
            openSetupPage(index)
        else
            leaveThen(function () { openSetupPage(index) })
    }

    function openSetupPage(index) {
        if (index === CorvaneSetupTree.DdnsP2pRegister) {
            hide()
            openDdnsP2pSetup(index)
            return
        }
        var page = index
        if (index === CorvaneSetupTree.DeviceListAddDevice) page = CorvaneSetupTree.DeviceList
        else if (index === CorvaneSetupTree.UserListAddUser) page = CorvaneSetupTree.UserList
        else if (index === CorvaneSetupTree.UserGroupAddUserGroup) page = CorvaneSetupTree.UserGroup
        else if (index === CorvaneSetupTree.EventRulesAddEventRule) page = CorvaneSetupTree.EventRules
        else if (index === CorvaneSetupTree.DeviceMainteanceChangePassword) page = CorvaneSetupTree.DeviceMainteance
        homeShown = false
        currentPage = stackPosition(page)
        show(); raise(); requestActivate()
        if (index === CorvaneSetupTree.DeviceListAddDevice)
            openAddDevice()
        else if (index === CorvaneSetupTree.UserListAddUser || index === CorvaneSetupTree.UserGroupAddUserGroup
                 || index === CorvaneSetupTree.EventRulesAddEventRule)
            Qt.callLater(openPageEditor, currentPage)
        else if (index === CorvaneSetupTree.DeviceMainteanceChangePassword)
            Qt.callLater(openPageTab, currentPage, 3)
    }

    // The maintenance page's tab (its password change is the fourth).
    function openPageTab(position, tab) {
        var loader = pageRepeater.itemAt(position)
        if (loader && loader.item && loader.item.openTab)
            loader.item.openTab(tab)
    }

    // The user and user group pages' "Add": their editor, for a new entry.
    function openPageEditor(position) {
        var loader = pageRepeater.itemAt(position)
        if (loader && loader.item && loader.item.openEditor)
            loader.item.openEditor("")
    }

    TreeProxyModel { id: menuProxy; sourceModel: menuModel }
    SetupMenu { id: menuModel }

    SetupHomeView {
        anchors.fill: parent
        visible: setupMainView.homeShown
        partnerEdition: setupMainView.partnerEdition
        ddnsRegisterText: setupMainView.ddnsRegisterText
        searchWords: setupMainView.searchWords
        onPageRequested: setupMainView.gotoSetup(page)
    }

    Item {
        id: pageView
        objectName: "setupPageView"
        anchors.fill: parent
        visible: !setupMainView.homeShown

        Rectangle {
            id: menuPanel
            width: 260
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            color: "#25282e"

            TextField {
                id: menuSearch
                objectName: "setupMenuSearch"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 8
                placeholderText: setupMainView.tr("Search")
                onTextChanged: menuProxy.setFilterText(text)
            }

            Column {
                id: menuColumn
                anchors.top: menuSearch.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 8
                spacing: 2
                Repeater {
                    model: DelegateModel {
                        id: mainEntries
                        model: menuProxy
                        delegate: Column {
                            id: mainEntry
                            width: menuColumn.width
                            property bool expanded: true
                            readonly property var node: model.displayRole
                            Text {
                                textFormat: Text.PlainText
                                objectName: "menuMain_" + mainEntry.node.display
                                text: (mainEntry.expanded ? "\u25BE " : "\u25B8 ") + mainEntry.node.display
                                color: "white"; font.pixelSize: 15; font.bold: true
                                MouseArea { anchors.fill: parent; onClicked: mainEntry.expanded = !mainEntry.expanded }
                            }
                            Repeater {
                                model: DelegateModel {
                                    model: menuProxy
                                    rootIndex: mainEntries.modelIndex(index)
                                    delegate: Text {
                                        textFormat: Text.PlainText
                                        readonly property int position: menuModel.pagePosition(model.displayRole)
                                        readonly property bool built: setupMainView.pageBuilt(position)
                                        objectName: "menuPage_" + model.displayRole.display
                                        visible: mainEntry.expanded
                                        x: 18
                                        text: model.displayRole.display
                                        color: !built ? "#5c6068"
                                               : (position === setupMainView.currentPage ? "#5fa8ff" : "#d0d4da")
                                        font.pixelSize: 14
                                        MouseArea {
                                            anchors.fill: parent
                                            enabled: parent.built
                                            onClicked: setupMainView.showPosition(parent.position)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        StackLayout {
            id: pages
            objectName: "setupPageStack"
            anchors.left: menuPanel.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            currentIndex: setupMainView.currentPage
            Repeater {
                id: pageRepeater
                model: setupMainView.partnerEdition ? 13 : 14
                Loader {
                    objectName: "setupPageLoader_" + index
                    // Loaded when first shown; pages without a document stay empty.
                    active: setupMainView.pageBuilt(index) && (index === pages.currentIndex || status === Loader.Ready)
                    source: setupMainView.pageBuilt(index) ? setupMainView.pageSources[index] : ""
                }
            }
        }
    }

    SetupControlView {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        onHomeClicked: setupMainView.showPosition(-1)
        onCloseClicked: setupMainView.closeWindow()
    }

    CorvaneSetupAskDialog {
        id: leaveAsk
        objectName: "setupLeaveAsk"
        anchors.centerIn: parent
        offerDontAskAgain: false
        msg: qsTranslate("CorvaneLinguist", "Firmware update in progress.") + "\n"
             + qsTranslate("CorvaneLinguist", "Do you want to suspend the firmware upgrade?")
        onAccepted: {
            var loader = pageRepeater.itemAt(CorvaneSetupTree.DeviceMainteance)
            if (loader && loader.item && loader.item.configModel)
                loader.item.configModel.cancelFirmwareUpdate()
            var action = setupMainView.pendingLeave
            setupMainView.pendingLeave = null
            if (action)
                action()
        }
        onRejected: setupMainView.pendingLeave = null
    }
}
