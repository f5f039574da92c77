import QtQuick 2.15
import QtQuick.Controls 2.15

// A modal pop-up at a table header holding one filter control.
Popup {
    id: popup
    modal: true
    width: 300
    height: 500
    padding: 6
    background: Rectangle { color: "#2b2f36"; border.color: "#4a505a" }
    function openAt(x, y) { popup.x = x; popup.y = y; open() }
}
