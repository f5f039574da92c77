import QtQuick 2.15
import QtQuick.Controls 2.15

// Asked before the masking grid's video leaves it with privacy masks drawn
// on it (another file opened, the tile deleted or closed, the window
// closed): the masks would be lost. The action waits for the answer.
Popup {
    id: dialog
    objectName: "maskDropDialog"

    // Set when the user accepted with "Don't ask again." ticked.
    property bool dontAskAgain: false
    property var pending: null

    modal: true
    focus: true
    anchors.centerIn: parent
    width: 380
    height: column.implicitHeight + 2 * padding
    closePolicy: Popup.CloseOnEscape

    function ask(action) {
        pending = action
        dontAskBox.checked = false
        open()
    }

    function accept() {
        var action = pending
        pending = null
        if (dontAskBox.checked)
            dontAskAgain = true
        close()
        if (action)
            action()
    }

    onClosed: pending = null

    Column {
        id: column
        width: parent.width
        spacing: 8
        Text {
            textFormat: Text.PlainText
            objectName: "maskDropText"
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTranslate("CorvaneLinguist", "All mask settings will be deleted after close video.") + "\n"
                  + qsTranslate("CorvaneLinguist", "Do you wish to continue?")
        }
        CheckBox {
            id: dontAskBox
            objectName: "maskDropDontAsk"
            text: qsTranslate("CorvaneLinguist", "Don't ask again.")
        }
        Row {
            spacing: 8
            Button { objectName: "maskDropOk"; text: qsTranslate("CorvaneLinguist", "OK"); onClicked: dialog.accept() }
            Button { objectName: "maskDropCancel"; text: qsTranslate("CorvaneLinguist", "Cancel"); onClicked: dialog.close() }
        }
    }
}
