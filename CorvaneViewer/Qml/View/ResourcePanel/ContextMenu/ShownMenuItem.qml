import QtQuick 2.15
import QtQuick.Controls 2.15

// A menu entry that takes no room while it is not offered.
MenuItem {
    property bool shown: true
    visible: shown
    height: shown ? implicitHeight : 0
}
