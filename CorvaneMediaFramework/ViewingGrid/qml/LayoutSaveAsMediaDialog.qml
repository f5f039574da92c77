import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneMediaFramework 1.0

// Asks for a layout's name before a save, a save as or a lock of a layout
// the core does not know yet. A name of blanks, or one the database would
// store as another name, is refused.
Popup {
    id: dialog
    objectName: "layoutSaveDialog"

    property string title: ""
    property string purpose: "save" // "save", "saveAs" or "lock"
    property string errorText: ""

    signal nameAccepted(string name, string purpose)

    modal: true
    focus: true
    anchors.centerIn: parent
    width: 320
    height: 160
    closePolicy: Popup.CloseOnEscape

    function openWith(titleText, initialName, why) {
        title = titleText
        purpose = why
        nameField.text = initialName
        errorText = ""
        open()
        nameField.forceActiveFocus()
    }

    function accept() {
        var problem = gridRules.nameProblem(nameField.text)
        if (problem !== "") {
            errorText = problem
            return
        }
        var name = nameField.text.trim()
        close()
        nameAccepted(name, purpose)
    }

    GridEditRules { id: gridRules }

    Column {
        anchors.fill: parent
        spacing: 8
        Text { textFormat: Text.PlainText; objectName: "layoutSaveDialogTitle"; text: dialog.title; font.bold: true }
        TextField {
            id: nameField
            objectName: "layoutNameField"
            width: parent.width
            maximumLength: 32
            onAccepted: dialog.accept()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "layoutNameError"
            text: dialog.errorText
            color: "#d9534f"
            visible: text !== ""
        }
        Row {
            spacing: 8
            Button { objectName: "layoutNameOk"; text: qsTranslate("CorvaneLinguist", "OK"); onClicked: dialog.accept() }
            Button { objectName: "layoutNameCancel"; text: qsTranslate("CorvaneLinguist", "Cancel"); onClicked: dialog.close() }
        }
    }
}
