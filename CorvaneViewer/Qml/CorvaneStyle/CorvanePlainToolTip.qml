import QtQuick 2.15
import QtQuick.Controls 2.15

// A tool tip that shows its text as plain text. The standard one reads its
// text as markup (and fetches the pictures markup names); the texts shown
// here may come from a device or a directory.
ToolTip {
    id: tip
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.palette.toolTipText
    }
}
