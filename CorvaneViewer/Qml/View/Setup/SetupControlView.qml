import QtQuick 2.15
import QtQuick.Controls 2.15

// The setup window's own buttons: home and close.
Row {
    id: control
    spacing: 4
    signal homeClicked()
    signal closeClicked()

    Button { objectName: "setupHomeButton"; text: qsTranslate("CorvaneLinguist", "Home"); onClicked: control.homeClicked() }
    Button { objectName: "setupCloseButton"; text: "\u2715"; onClicked: control.closeClicked() }
}
