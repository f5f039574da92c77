import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneMediaFramework 1.0
import Corvane.Define 1.0
import Corvane.Shell 1.0

// The strip of tabs above the viewing grid: one button per tab (at most 130
// pixels wide, "* " before an unsaved layout's name), the add button and
// each tab's menu. It only raises requests; LayoutTabArea carries them out.
Rectangle {
    id: bar
    objectName: "layoutTabBar"

    property var area
    property var tabModel: null
    property int currentIndex: 0

    color: "#1b1b1b"
    implicitHeight: 28

    Row {
        id: tabsRow
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; leftMargin: 2 }
        spacing: 1

        Repeater {
            id: buttons
            model: bar.tabModel
            delegate: Rectangle {
                id: tabButton
                objectName: "layoutTab_" + index
                readonly property bool current: index === bar.currentIndex
                // Found again whenever pages come or go.
                readonly property var page: bar.area ? (bar.area.pagesVersion, bar.area.pageAt(index)) : null
                readonly property bool pageSaved: page ? page.saveStatus : true
                height: tabsRow.height
                width: Math.min(130, tabText.implicitWidth + 36)
                color: current ? "#3a3a3a" : (tabMouse.containsMouse ? "#2c2c2c" : "#242424")

                Text {
                    textFormat: Text.PlainText
                    id: tabText
                    objectName: "layoutTabText"
                    anchors { left: parent.left; right: closeButton.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                    text: (tabButton.pageSaved || model.itemType === ItemType.Sequence ? "" : "* ") + model.tabText
                    color: "#f0f0f0"
                    elide: Text.ElideRight
                    font.pixelSize: 12
                }
                MouseArea {
                    id: tabMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: {
                        bar.area.selectTab(index)
                        if (mouse.button === Qt.RightButton)
                            tabMenu.openFor(index, model.uuid, model.itemType, tabButton, mouse.x, mouse.y)
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    id: closeButton
                    objectName: "layoutTabClose"
                    anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                    text: "\u2715"
                    color: closeMouse.containsMouse ? "#ffffff" : "#9a9a9a"
                    font.pixelSize: 11
                    MouseArea {
                        id: closeMouse
                        anchors.fill: parent
                        anchors.margins: -4
                        hoverEnabled: true
                        onClicked: bar.area.closeTabAt(index)
                    }
                }
            }
        }

        ToolButton {
            objectName: "layoutTabAdd"
            height: tabsRow.height
            width: 28
            text: "+"
            onClicked: bar.area.newTab()
        }
    }

    // Each tab's menu: its entries are TabMenuModel's table.
    ModelMenu {
        id: tabMenu
        objectName: "layoutTabMenu"
        model: TabMenuModel {
            id: tabMenuModel
            area: bar.area
            actions: bar.area ? bar.area.actions : null
        }
        // At the pointer, over the tab it was opened on.
        function openFor(index, uuid, type, at, x, y) {
            tabMenuModel.prepare(index, bar.area ? bar.area.pageAt(index) : null)
            popup(at, x, y)
        }
    }
}
