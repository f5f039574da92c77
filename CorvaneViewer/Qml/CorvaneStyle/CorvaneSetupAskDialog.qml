import QtQuick 2.15
import QtQuick.Controls 2.15

// The setup pages' confirmation: a message, OK and Cancel, and the
// "Don't ask again." box the page reads after OK.
Dialog {
    id: dialog
    objectName: "corvaneSetupAskDialog"
    modal: true
    standardButtons: Dialog.Ok | Dialog.Cancel

    property string msg
    property alias dontAskAgain: dontAsk.checked
    // A question that must be asked every time offers no "Don't ask again.".
    property bool offerDontAskAgain: true

    onAboutToShow: dontAsk.checked = false

    Column {
        spacing: 10
        Label { textFormat: Text.PlainText; objectName: "askMessage"; text: dialog.msg; wrapMode: Text.Wrap; width: Math.max(260, implicitWidth) }
        CheckBox {
            id: dontAsk
            objectName: "askDontAskAgain"
            visible: dialog.offerDontAskAgain
            text: qsTranslate("CorvaneLinguist", "Don't ask again.")
        }
    }
}
