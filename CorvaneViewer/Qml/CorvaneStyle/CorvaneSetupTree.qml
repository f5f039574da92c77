pragma Singleton
import QtQuick 2.15

// The setup menu's kinds of entry and its page numbers. Pages 0 to 13 are
// the pages of the setup window's page stack, in this order; the others
// name actions that open a page with a dialog.
QtObject {
    enum MenuType { Main = 0, Sub = 1 }

    enum SubPageIndex {
        DeviceList = 0,
        DeviceMainteance = 1,
        UserList = 2,
        UserGroup = 3,
        Ldap = 4,
        EventRules = 5,
        EventSchedule = 6,
        Email = 7,
        EventLog = 8,
        SystemLog = 9,
        AuditLog = 10,
        LocalSettings = 11,
        EventNotifications = 12,
        SystemMaintenance = 13,
        SetupQuit = 14,
        DeviceListAddDevice = 15,
        UserListAddUser = 16,
        UserGroupAddUserGroup = 17,
        EventRulesAddEventRule = 18,
        DdnsP2pRegister = 19,
        DeviceMainteanceFirmwareUpdate = 20,
        DeviceMainteanceConfigRestore = 21,
        DeviceMainteanceConfigBackup = 22,
        DeviceMainteanceChangePassword = 23
    }
}
