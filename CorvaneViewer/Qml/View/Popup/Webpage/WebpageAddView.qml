import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import CorvaneStyle 1.0

// The web-page editor window over webpageAddViewModel. The password box
// starts empty every time: the stored password is never shown, so a page
// with authorisation needs it typed again at every change.
Window {
    id: view
    objectName: "webpageAddView"
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    width: 550
    height: 422
    minimumWidth: 550
    maximumWidth: 550
    minimumHeight: 422
    maximumHeight: 422

    // The title is a key of the catalogue ("newWebpage", "modifyWebpage").
    function openWithTitle(windowTitle) {
        title = qsTranslate("CorvaneLinguist", windowTitle)
        show()
        raise()
    }

    onVisibleChanged: {
        if (!visible)
            return
        nameField.text = webpageAddViewModel.webpageName
        urlField.text = webpageAddViewModel.url
        authBox.checked = webpageAddViewModel.useAuth
        idField.text = webpageAddViewModel.userId
        passwordField.text = ""
    }

    function accept() {
        const error = webpageAddViewModel.inputError(nameField.text, urlField.text, authBox.checked, idField.text,
                                                     passwordField.text)
        if (error.length > 0) {
            message.show(qsTr(error))
            return
        }
        webpageAddViewModel.webpageName = nameField.text
        webpageAddViewModel.url = urlField.text
        webpageAddViewModel.useAuth = authBox.checked
        webpageAddViewModel.userId = idField.text
        webpageAddViewModel.userPassword = passwordField.text
        webpageAddViewModel.saveWebpage()
        passwordField.text = ""
        close()
    }

    Rectangle {
        anchors.fill: parent
        color: "#2b2d31"

        GridLayout {
            anchors.fill: parent
            anchors.margins: 16
            columns: 2
            rowSpacing: 12

            Label { textFormat: Text.PlainText; text: qsTr("Name"); color: "white" }
            CorvaneTextField {
                id: nameField
                objectName: "webpageNameField"
                Layout.fillWidth: true
                placeholderText: qsTr("Enter the name.")
            }
            Label { textFormat: Text.PlainText; text: qsTr("URL"); color: "white" }
            CorvaneTextField {
                id: urlField
                objectName: "webpageUrlField"
                Layout.fillWidth: true
                placeholderText: "http://"
            }
            Label { textFormat: Text.PlainText; text: qsTr("Digest Authorization"); color: "white" }
            CheckBox {
                id: authBox
                objectName: "webpageAuthBox"
                text: qsTr("Enable")
                palette.windowText: "white"
                onToggled: {
                    if (!checked) {
                        idField.text = ""
                        passwordField.text = ""
                    }
                }
            }
            Label { textFormat: Text.PlainText; text: qsTr("ID"); color: "white" }
            CorvaneTextField {
                id: idField
                objectName: "webpageIdField"
                Layout.fillWidth: true
                enabled: authBox.checked
            }
            Label { textFormat: Text.PlainText; text: qsTr("Password"); color: "white" }
            TextField {
                id: passwordField
                objectName: "webpagePasswordField"
                Layout.fillWidth: true
                enabled: authBox.checked
                echoMode: TextInput.Password
                maximumLength: 64
                validator: RegularExpressionValidator { regularExpression: /[!-~]{0,64}/ }
            }
            Item { Layout.fillHeight: true; Layout.columnSpan: 2 }
            RowLayout {
                Layout.columnSpan: 2
                Layout.alignment: Qt.AlignRight
                Button {
                    objectName: "webpageAddViewOk"
                    text: qsTr("OK")
                    onClicked: view.accept()
                }
                Button {
                    objectName: "webpageAddViewCancel"
                    text: qsTr("Cancel")
                    onClicked: view.close()
                }
            }
        }

        CorvaneMessageDialog {
            id: message
            objectName: "webpageAddViewMessage"
        }
    }
}
