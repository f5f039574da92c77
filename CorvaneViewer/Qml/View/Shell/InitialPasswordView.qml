import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Corvane.Define 1.0
import Corvane.Shell 1.0

// First run: the operator chooses the password of the built-in "admin"
// account. Reads initialPasswordSettingViewModel and passwordStrengthChecker.
Rectangle {
    id: root
    objectName: "initialPasswordView"
    color: "#1e2228"
    implicitWidth: 800
    implicitHeight: 600

    readonly property string adminId: "admin"
    readonly property int rating: passwordStrengthChecker.test(passwordField.text)
    readonly property bool sameAsId: passwordField.text === adminId
    readonly property bool mismatch: confirmField.text.length > 0 && confirmField.text !== passwordField.text
    readonly property bool acceptable: rating === PasswordStrength.Success && !sameAsId
                                       && passwordField.text === confirmField.text
    readonly property string message: sameAsId
        ? qsTranslate("CorvaneLinguist", "This password is identical with the ID.")
        : mismatch ? qsTranslate("CorvaneLinguist", "Passwords didn't matched.")
                   : ShellTexts.passwordRatingText(rating, false)

    FontMetrics {
        id: ratingMetrics
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: 380
        spacing: 12

        Label {
            textFormat: Text.PlainText
            text: qsTranslate("CorvaneLinguist", "Set up admin password")
            color: "#ffffff"
            font.pixelSize: 22
            font.bold: true
        }
        Label {
            textFormat: Text.PlainText
            text: qsTranslate("CorvaneLinguist", "ID") + ": " + root.adminId
            color: "#b8c0cc"
        }
        TextField {
            id: passwordField
            objectName: "initialPasswordField"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            placeholderText: qsTranslate("CorvaneLinguist", "Password")
        }
        TextField {
            id: confirmField
            objectName: "initialConfirmField"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            placeholderText: qsTranslate("CorvaneLinguist", "Confirm password")
        }
        // The message keeps one height, the longest rule's, so the boxes and
        // buttons stay where they are while it changes with every key.
        Text {
            textFormat: Text.PlainText
            objectName: "passwordRatingText"
            Layout.fillWidth: true
            Layout.preferredHeight: ratingMetrics.lineSpacing * maximumLineCount
            verticalAlignment: Text.AlignTop
            wrapMode: Text.WordWrap
            maximumLineCount: 6
            elide: Text.ElideRight
            text: root.message
            color: root.acceptable ? "#6fcf97" : "#f2994a"
        }
        CheckBox {
            id: saveCheck
            objectName: "savePasswordCheckBox"
            text: qsTranslate("CorvaneLinguist", "Save ID/password")
            checked: initialPasswordSettingViewModel.savePasswordChecked
            onToggled: initialPasswordSettingViewModel.savePasswordChecked = checked
            contentItem: Text { textFormat: Text.PlainText; text: saveCheck.text; color: "#ffffff"; leftPadding: saveCheck.indicator.width + 6; verticalAlignment: Text.AlignVCenter }
        }
        Button {
            objectName: "initialOkButton"
            Layout.alignment: Qt.AlignRight
            text: qsTranslate("CorvaneLinguist", "OK")
            enabled: root.acceptable
            onClicked: initialPasswordSettingViewModel.initializePassword(passwordField.text)
        }
    }
}
