import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Corvane.Setup 1.0
import CorvaneStyle 1.0

// The user editor window: the user's fields beside the group block, which
// either picks an existing group or makes a new one on the way.
Window {
    id: window
    objectName: "addUserView"
    width: 1000
    height: 560
    visible: false
    color: "#1f2126"
    modality: Qt.ApplicationModal
    title: tr(userGuid === "" ? "Add User" : "Edit User") + (user.isLdapUser ? " (LDAP)" : "")

    property string userGuid: ""
    property alias userModel: user
    property alias fields: fields
    property alias groupBlock: groupBlock
    property alias messageDialog: messageDialog
    readonly property bool partnerEdition: typeof versionManager !== "undefined" && versionManager
                                           && versionManager.z4Support === 1
    // Waiting for the new group's save before the user is saved.
    property bool savingGroup: false

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    function openUser(userId) {
        userGuid = userId
        user.readUser(userId)
        groupBlock.locked = user.isOwner
        groupBlock.load(user.groupId)
        fields.load()
        show()
        raise()
    }

    function passwordFollowsRules() {
        if (partnerEdition && typeof z4PasswordStrengthChecker !== "undefined" && z4PasswordStrengthChecker)
            return z4PasswordStrengthChecker.getPasswordLevel(fields.idField.text, fields.passwordField.text) === 0
        if (typeof passwordStrengthChecker !== "undefined" && passwordStrengthChecker)
            return passwordStrengthChecker.test(fields.passwordField.text) === 0
        return fields.passwordField.text.length > 0
    }

    function accept() {
        var failure = ""
        if (fields.idField.text.trim() === "")
            failure = "Input ID"
        else if (fields.duplicate)
            failure = "Duplicate ID is not allowed."
        else if (fields.passwordField.text !== fields.confirmField.text)
            failure = "Passwords didn't matched."
        else if (!user.isLdapUser && !passwordFollowsRules())
            failure = "The password doesn't follow the rules."
        else if (!groupBlock.isNewGroup && groupBlock.chosenGroupId() === "")
            failure = "Please select user group."
        if (failure !== "") {
            messageDialog.show(tr(failure))
            return
        }
        if (groupBlock.isNewGroup) {
            savingGroup = groupBlock.save()
            return
        }
        saveUser(groupBlock.chosenGroupId())
    }

    function saveUser(groupId) {
        user.loginId = fields.idField.text
        user.password = user.isLdapUser ? "" : fields.passwordField.text
        user.name = fields.nameField.text
        user.description = fields.descriptionField.text
        user.groupId = groupId
        user.email = fields.emailField.text
        user.saveUser()
    }

    AddUserViewModel { id: user }

    Connections {
        target: user
        function onResultMessage(msg) {
            if (msg === "Success")
                window.hide()
            else
                messageDialog.show(msg)
        }
    }
    Connections {
        target: groupBlock.groupModel
        function onResultMessage(msg, groupId) {
            if (!window.savingGroup)
                return
            window.savingGroup = false
            if (msg === "Success")
                window.saveUser(groupId)
            else
                messageDialog.show(msg)
        }
    }

    Column {
        id: fields
        anchors { left: parent.left; top: parent.top; margins: 16 }
        width: 420
        spacing: 8

        property alias idField: idField
        property alias passwordField: passwordField
        property alias confirmField: confirmField
        property alias nameField: nameField
        property alias emailField: emailField
        property alias descriptionField: descriptionField
        property bool duplicate: false
        readonly property int passwordLimit: window.partnerEdition ? 15 : 64
        // The captions' column: as wide as the widest caption, in whatever
        // language, so that none runs under its field.
        readonly property real labelWidth: Math.max(120, confirmCaption.implicitWidth, passwordCaption.implicitWidth,
                                                    descriptionCaption.implicitWidth, emailCaption.implicitWidth,
                                                    nameCaption.implicitWidth, idCaption.implicitWidth) + 4

        function load() {
            idField.text = user.loginId
            passwordField.text = ""
            confirmField.text = ""
            nameField.text = user.name
            emailField.text = user.email
            descriptionField.text = user.description
            duplicate = false
        }

        Row {
            spacing: 8
            Label { textFormat: Text.PlainText; id: idCaption; text: window.tr("ID"); color: "white"; width: fields.labelWidth; anchors.verticalCenter: parent.verticalCenter }
            CorvaneTextField {
                id: idField
                objectName: "userIdField"
                width: 200
                enabled: !user.isOwner && !user.isLdapUser
                onTextChanged: fields.duplicate = user.isDuplicateLoginId(text)
            }
            Label {
                textFormat: Text.PlainText
                objectName: "userDuplicateNote"
                visible: fields.duplicate
                text: window.tr("Duplicate ID is not allowed.")
                color: "#ff8080"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Row {
            visible: !user.isLdapUser
            spacing: 8
            Label { textFormat: Text.PlainText; id: passwordCaption; text: window.tr("Password"); color: "white"; width: fields.labelWidth; anchors.verticalCenter: parent.verticalCenter }
            CorvaneTextField {
                id: passwordField
                objectName: "userPasswordField"
                width: 200
                echoMode: TextInput.Password
                maximumLength: fields.passwordLimit
            }
        }
        Row {
            visible: !user.isLdapUser
            spacing: 8
            Label { textFormat: Text.PlainText; id: confirmCaption; objectName: "userConfirmCaption"; text: window.tr("Confirm password")
                    color: "white"; width: fields.labelWidth; anchors.verticalCenter: parent.verticalCenter }
            CorvaneTextField {
                id: confirmField
                objectName: "userConfirmField"
                width: 200
                echoMode: TextInput.Password
                maximumLength: fields.passwordLimit
            }
        }
        Row {
            spacing: 8
            Label { textFormat: Text.PlainText; id: nameCaption; text: window.tr("Name"); color: "white"; width: fields.labelWidth; anchors.verticalCenter: parent.verticalCenter }
            CorvaneTextField { id: nameField; objectName: "userNameField"; width: 200 }
        }
        Row {
            spacing: 8
            Label { textFormat: Text.PlainText; id: emailCaption; text: window.tr("E-mail"); color: "white"; width: fields.labelWidth; anchors.verticalCenter: parent.verticalCenter }
            CorvaneTextField { id: emailField; objectName: "userEmailField"; width: 200; enabled: !user.isLdapUser }
        }
        Row {
            visible: user.isLdapUser
            spacing: 8
            Label { textFormat: Text.PlainText; text: "DN"; color: "white"; width: fields.labelWidth; anchors.verticalCenter: parent.verticalCenter }
            CorvaneTextField { objectName: "userDnField"; width: 260; readOnly: true; text: user.dn }
        }
        Row {
            spacing: 8
            Label { textFormat: Text.PlainText; id: descriptionCaption; text: window.tr("Description"); color: "white"; width: fields.labelWidth; anchors.verticalCenter: parent.verticalCenter }
            CorvaneTextField { id: descriptionField; objectName: "userDescriptionField"; width: 260 }
        }
    }

    AddUserGroupComponentView {
        id: groupBlock
        groupView: false
        anchors { left: fields.right; right: parent.right; top: parent.top; margins: 16 }
        onFailed: messageDialog.show(text)
    }

    Row {
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        spacing: 8
        Button { objectName: "userOk"; text: window.tr("OK"); onClicked: window.accept() }
        Button { objectName: "userCancel"; text: window.tr("Cancel"); onClicked: window.hide() }
    }
    CorvaneMessageDialog { id: messageDialog; objectName: "userMessage" }
}
