import QtQuick 2.15
import QtQuick.Controls 2.15

// The text box of every screen: the backquote is never accepted, neither
// typed nor pasted.
TextField {
    id: field
    selectByMouse: true
    validator: RegularExpressionValidator { regularExpression: /[^`]*/ }
}
