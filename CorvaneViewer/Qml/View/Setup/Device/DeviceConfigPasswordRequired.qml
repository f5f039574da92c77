import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import CorvaneStyle 1.0

// The key of an encrypted backup or restore; with `confirm`, typed twice.
// The key is handed on once and the fields are cleared.
Popup {
    id: dialog
    objectName: "configPasswordDialog"
    property bool confirm: true
    signal passwordGiven(string password)
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: 340

    onAboutToShow: { first.text = ""; second.text = ""; error.text = "" }

    function accept() {
        var ok = first.text !== "" && (!confirm || first.text === second.text)
        if (ok && typeof passwordStrengthChecker !== "undefined" && passwordStrengthChecker)
            ok = passwordStrengthChecker.test(first.text) === 0
        if (!ok) {
            error.text = qsTranslate("CorvaneLinguist", "Please check password.")
            return
        }
        var key = first.text
        first.text = ""
        second.text = ""
        close()
        passwordGiven(key)
    }

    contentItem: ColumnLayout {
        spacing: 10
        // Each field says what it takes.
        Label { objectName: "configPasswordCaption"; text: qsTranslate("CorvaneLinguist", "Password") }
        CorvaneTextField {
            id: first
            objectName: "configPassword"
            echoMode: TextInput.Password
            Layout.fillWidth: true
        }
        Label {
            objectName: "configPasswordConfirmCaption"
            visible: dialog.confirm
            text: qsTranslate("CorvaneLinguist", "Confirm password")
        }
        CorvaneTextField {
            id: second
            objectName: "configPasswordConfirm"
            visible: dialog.confirm
            echoMode: TextInput.Password
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            visible: dialog.confirm
            text: qsTranslate("CorvaneLinguist", "Only devices that support encryption are supported.")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label { textFormat: Text.PlainText; id: error; objectName: "configPasswordError"; color: "#e53935" }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button { objectName: "configPasswordOk"; text: qsTranslate("CorvaneLinguist", "OK"); onClicked: dialog.accept() }
            Button { text: qsTranslate("CorvaneLinguist", "Cancel"); onClicked: dialog.close() }
        }
    }
}
