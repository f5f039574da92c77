import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import QtQuick.Dialogs 1.3 as Dialogs

// The search window: a frameless window over four search pages (event 0,
// AI 1, smart 2, text 3), its page menu, title-bar drag, double-click
// maximise and edge resizing. Pages whose screens this build does not carry
// are empty loaders.
Window {
    id: window
    objectName: "eventSearchView"
    title: "Event Search"
    flags: Qt.Window | Qt.FramelessWindowHint
    width: 1220
    height: 660
    minimumWidth: 1220
    minimumHeight: 660
    color: "#1a1c20"
    visible: false

    property string windowState: "normal"
    property real previousX: 0
    property real previousY: 0
    readonly property int eventSearchTitleHeight: 72
    readonly property alias currentPage: pages.currentIndex
    readonly property var titles: [qsTranslate("CorvaneLinguist", "Event Search"), qsTranslate("CorvaneLinguist", "AI search"),
                                   qsTranslate("CorvaneLinguist", "Smart search"), qsTranslate("CorvaneLinguist", "Text search")]
    // The view and size of the AI and text pages, shown in the title bar.
    property int objectView: 0
    property int objectTileSize: 200
    onObjectTileSizeChanged: {
        var page = pageItem(1)
        if (page && page.setBestShotHeight) page.setBestShotHeight(objectTileSize)
    }
    property int textView: 0
    property int textZoom: 50

    function resetFilter() { eventPage.resetFilter() }
    function setChannelFilter(channels) { eventPage.setChannelFilter(channels) }
    function setDateFilter(from, to) { eventPage.setDateFilter(from, to) }
    function searchByFilter() { eventPage.searchByFilter() }
    function initializeTree() {
        eventPage.initializeTree()
        for (var i = 1; i < 4; ++i) {
            var page = pageItem(i)
            if (page && page.initializeTree) page.initializeTree()
        }
    }
    function setSearchMenu(menuNumber) {
        if (menuNumber >= 0 && menuNumber <= 3)
            pages.currentIndex = menuNumber
    }
    function toggleMaximized() {
        if (windowState === "maximized") { window.showNormal(); windowState = "normal" }
        else { window.showMaximized(); windowState = "maximized" }
    }
    function minimize() {
        // Minimised on Windows; elsewhere the window is hidden instead.
        if (Qt.platform.os === "windows") window.showMinimized()
        else window.hide()
    }

    // The page shown in the search page pages[1..3] (null while loading).
    function pageItem(index) {
        var loader = index >= 1 && index <= 3 ? pageLoaders.itemAt(index - 1) : null
        return loader ? loader.item : null
    }

    onClosing: eventPage.cleanUp()
    // A hidden window plays nothing on its search pages, and the AI and
    // smart search pages forget their results (the text search keeps its
    // receipts).
    onVisibleChanged: {
        if (visible) return
        eventPage.cleanUp()
        for (var i = 1; i < 4; ++i) {
            var page = pageItem(i)
            if (page && page.clear) page.clear()
            else if (page && page.cleanUp) page.cleanUp()
        }
    }

    Rectangle { anchors.fill: parent; color: "transparent"; border.color: "#3a3f47"; z: 10 }

    Rectangle {
        id: titleBar
        objectName: "eventSearchTitleBar"
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: window.eventSearchTitleHeight
        color: "#202328"

        MouseArea {
            objectName: "eventSearchTitleDrag"
            anchors.fill: parent
            onPressed: { window.previousX = mouse.x; window.previousY = mouse.y }
            onPositionChanged: {
                if (window.windowState === "maximized")
                    return
                window.x += mouse.x - window.previousX
                window.y += mouse.y - window.previousY
            }
            onDoubleClicked: window.toggleMaximized()
        }
        Text {
            textFormat: Text.PlainText
            id: titleText
            objectName: "eventSearchTitle"
            anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
            width: Math.min(implicitWidth, 260)
            text: window.titles[pages.currentIndex]
            color: "white"
            font.pixelSize: 22
            font.bold: true
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
        }
        Button {
            id: menuButton
            objectName: "eventSearchMenuButton"
            anchors { left: titleText.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: "\u25BE"
            width: 32
            onClicked: menuPopup.open()
            ContentSelectPopup {
                id: menuPopup
                y: menuButton.height
                onCurrentIndexChanged: window.setSearchMenu(index)
            }
        }
        // Page 1: views and tile size of the AI search.
        Row {
            objectName: "objectSearchTitleControls"
            visible: pages.currentIndex === 1
            anchors { left: menuButton.right; leftMargin: 24; verticalCenter: parent.verticalCenter }
            spacing: 6
            Repeater {
                model: [qsTranslate("CorvaneLinguist", "View BestShot"), qsTranslate("CorvaneLinguist", "View list"),
                        qsTranslate("CorvaneLinguist", "View flags")]
                Button {
                    objectName: "objectSearchView_" + index
                    text: modelData; checkable: true; checked: window.objectView === index; onClicked: window.objectView = index
                }
            }
            // The shown tiles as PNG files, in a folder the operator picks.
            Button {
                objectName: "objectSearchExportImageButton"
                visible: window.objectView !== 1
                width: 36
                text: "\u21e9"
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: qsTranslate("CorvaneLinguist", "saveBestShotImageFile")
                onClicked: imageFolderDialog.open()
            }
            Slider {
                visible: window.objectView !== 1
                from: 100; to: 500; stepSize: 10; snapMode: Slider.SnapOnRelease
                value: window.objectTileSize
                onValueChanged: window.objectTileSize = value
            }
        }
        // Page 3: views and zoom of the text search.
        Row {
            objectName: "textSearchTitleControls"
            visible: pages.currentIndex === 3
            anchors { left: menuButton.right; leftMargin: 24; verticalCenter: parent.verticalCenter }
            spacing: 6
            Repeater {
                model: [qsTranslate("CorvaneLinguist", "View Text"), qsTranslate("CorvaneLinguist", "View list")]
                Button {
                    objectName: "textSearchView_" + index
                    text: modelData; checkable: true; checked: window.textView === index; onClicked: window.textView = index
                }
            }
            Slider {
                visible: window.textView === 0
                from: 0; to: 100; stepSize: 10; snapMode: Slider.SnapOnRelease
                value: window.textZoom
                onValueChanged: window.textZoom = value
            }
        }
        Row {
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 4
            Button { objectName: "eventSearchMinimize"; text: "\u2013"; width: 36; onClicked: window.minimize() }
            Button { objectName: "eventSearchMaximize"; text: window.windowState === "maximized" ? "\u2750" : "\u25A1"; width: 36; onClicked: window.toggleMaximized() }
            Button { objectName: "eventSearchClose"; text: "\u2715"; width: 36; onClicked: window.close() }
        }
        Rectangle {
            objectName: "eventSearchTitleDivider"
            anchors { bottom: parent.bottom; left: parent.left }
            width: 243
            height: 1
            color: "#3a3f47"
            visible: pages.currentIndex === 0 && eventPage.filterOpen
        }
    }

    // The chosen folder is the dialog's selection (fileUrl); "folder" is only
    // where it was looking when it closed.
    Dialogs.FileDialog {
        id: imageFolderDialog
        objectName: "objectSearchImageFolderDialog"
        title: qsTranslate("CorvaneLinguist", "saveBestShotImageFile")
        selectFolder: true
        folder: shortcuts.documents
        onAccepted: {
            var chosen = fileUrl.toString().length > 0 ? fileUrl : folder
            var page = window.pageItem(1)
            if (page && page.exportImage)
                page.exportImage(decodeURIComponent(chosen.toString().replace(/^file:\/\//, "")))
        }
    }

    StackLayout {
        id: pages
        objectName: "eventSearchPages"
        anchors { top: titleBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        currentIndex: 0
        // The AI page's pinned pop-ups stay with their page, and a page not
        // shown plays nothing: a recorder serves few playback users, and a
        // hidden page's sessions would refuse the shown page's.
        onCurrentIndexChanged: {
            var page = window.pageItem(1)
            if (page && page.closeAnchoredPopup) page.closeAnchoredPopup()
            for (var i = 0; i < 4; ++i) {
                var other = i === 0 ? eventPage : window.pageItem(i)
                if (i !== currentIndex && other && other.closePlayback) other.closePlayback()
            }
        }
        EventSearchContentView { id: eventPage }
        Repeater {
            id: pageLoaders
            model: 3
            // The AI, smart and text search pages come with their screens.
            Loader {
                objectName: "searchPageLoader_" + (index + 1)
                source: index === 0 ? "ObjectSearchContentView.qml" : index === 1 ? "SmartSearchContentView.qml"
                      : index === 2 ? "TextSearchContentView.qml" : ""
                Binding { target: item; property: "viewIndex"; value: window.objectView; when: index === 0 && item !== null }
                Connections {
                    target: index === 0 ? item : null
                    ignoreUnknownSignals: true
                    function onBestShotHeightChanged(height) { window.objectTileSize = height }
                }
                Binding { target: item; property: "viewIndex"; value: window.textView; when: index === 2 && item !== null }
                Binding { target: item; property: "zoom"; value: window.textZoom; when: index === 2 && item !== null }
            }
        }
    }

    // Edges and corners, 3 px, resize unless maximised; the top and left
    // ones move the window while they resize it.
    Repeater {
        model: [{ e: Qt.LeftEdge }, { e: Qt.RightEdge }, { e: Qt.TopEdge }, { e: Qt.BottomEdge },
                { e: Qt.LeftEdge | Qt.TopEdge }, { e: Qt.RightEdge | Qt.TopEdge },
                { e: Qt.LeftEdge | Qt.BottomEdge }, { e: Qt.RightEdge | Qt.BottomEdge }]
        MouseArea {
            readonly property int edges: modelData.e
            enabled: window.windowState !== "maximized"
            x: (edges & Qt.RightEdge) ? window.width - 3 : 0
            y: (edges & Qt.BottomEdge) ? window.height - 3 : 0
            width: (edges & (Qt.LeftEdge | Qt.RightEdge)) ? 3 : window.width
            height: (edges & (Qt.TopEdge | Qt.BottomEdge)) ? 3 : window.height
            z: 20
            cursorShape: (edges === Qt.LeftEdge || edges === Qt.RightEdge) ? Qt.SizeHorCursor
                         : (edges === Qt.TopEdge || edges === Qt.BottomEdge) ? Qt.SizeVerCursor
                         : (edges === (Qt.LeftEdge | Qt.TopEdge) || edges === (Qt.RightEdge | Qt.BottomEdge)) ? Qt.SizeFDiagCursor
                         : Qt.SizeBDiagCursor
            onPressed: window.startSystemResize(edges)
        }
    }
}
