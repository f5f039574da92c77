import QtQuick 2.15
import QtQuick.Window 2.15
import CorvanePlayer 1.0

// The window's header: logo, clock and the window buttons. Dragging it
// moves the window and a double click maximizes, in the windowed state.
Rectangle {
    id: header
    property var hostWindow: null
    signal closeRequested()
    color: "#1e1e1e"
    clip: true

    MouseArea {
        anchors.fill: parent
        onPressed: if (header.hostWindow && header.hostWindow.viewerMode === MainViewModel.Windowed) header.hostWindow.startSystemMove()
        onDoubleClicked: if (header.hostWindow) header.hostWindow.toggleMaximized()
    }

    Item {
        id: logoArea
        width: 240
        height: parent.height
        Image {
            objectName: "headerLogo"
            anchors.centerIn: parent
            width: 80
            height: 20
            sourceSize: Qt.size(80, 20)
            fillMode: Image.PreserveAspectFit
            source: typeof logoManager !== "undefined" && logoManager && logoManager.useCustomLogo
                    ? logoManager.customLogoUrl : "qrc:/images/corvane_logo.svg"
        }
    }

    Text {
        textFormat: Text.PlainText
        id: clock
        objectName: "headerClock"
        anchors { right: buttons.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
        width: 117
        horizontalAlignment: Text.AlignRight
        font.pixelSize: 12
        color: "#cfcfcf"
        property int ticks: 0
        text: typeof localeManager !== "undefined" ? localeManager.getClock() : ""
        Timer {
            interval: 1000
            running: true
            repeat: true
            onTriggered: {
                clock.text = localeManager.getClock()
                clock.ticks += 1
                if (clock.ticks % 60 === 0)
                    gc()
            }
        }
    }

    Row {
        id: buttons
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        spacing: 14
        Repeater {
            model: [
                { name: "minimizeButton", glyph: "\u2013" },
                { name: "maximizeButton", glyph: "" },
                { name: "closeButton", glyph: "\u2715" }
            ]
            Rectangle {
                objectName: modelData.name
                width: 16
                height: 16
                color: area.pressed ? "#505050" : (area.containsMouse ? "#3a3a3a" : "transparent")
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    font.pixelSize: 12
                    color: "#e0e0e0"
                    text: modelData.name === "maximizeButton"
                          ? (header.hostWindow && header.hostWindow.viewerMode === MainViewModel.Maximized ? "\u2750" : "\u25a1")
                          : modelData.glyph
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        if (!header.hostWindow)
                            return
                        if (modelData.name === "minimizeButton")
                            header.hostWindow.setViewerMode(MainViewModel.Minimized)
                        else if (modelData.name === "maximizeButton")
                            header.hostWindow.toggleMaximized()
                        else
                            header.closeRequested()
                    }
                }
            }
        }
    }
}
