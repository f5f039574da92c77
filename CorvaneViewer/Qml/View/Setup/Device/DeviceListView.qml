import QtQuick 2.15
import QtQml.Models 2.15
import Corvane.DeviceListTreeSourceModel 1.0
import Corvane.Setup 1.0

// The device list page: every device with its channels and their live
// states, and beside the tree the panel of what is selected (a click
// selects, Ctrl+click adds or removes).
Rectangle {
    id: page
    objectName: "deviceListView"
    color: "#1f2126"

    property alias treeModel: deviceTree
    property alias deviceViewModel: deviceViewModel
    property alias devicePanel: devicePanel
    property var selectedIds: []
    property alias webPageLoader: webPageLoader

    function stateColor(status) {
        // 1 Normal, 2 Abnormal, 3 Unused
        return status === 1 ? "#4caf50" : (status === 2 ? "#e53935" : "#7a7f87")
    }

    function select(uuid, add) {
        var ids = add ? selectedIds.slice() : []
        var at = ids.indexOf(uuid)
        if (at >= 0)
            ids.splice(at, 1)
        else
            ids.push(uuid)
        selectedIds = ids
        deviceViewModel.selectDevices(ids)
        channelViewModel.selectChannels(ids)
        // The device panel when a device was taken or no channel was.
        showChannels = deviceViewModel.deviceCount === 0 && channelViewModel.channelCount > 0
        devicePanel.refresh()
        channelPanel.refresh()
    }

    // Set while a menu's selection is being shown, so the page's own
    // clearing on becoming visible leaves it.
    property bool selectedFromMenu: false
    function selectFromMenu(ids) {
        selectedFromMenu = true
        selectedIds = []
        for (var i = 0; i < ids.length; ++i)
            select(ids[i], true)
        Qt.callLater(function() { page.selectedFromMenu = false })
    }

    property bool showChannels: false
    property alias channelViewModel: channelViewModel
    property alias channelPanel: channelPanel

    DeviceListViewModel { id: deviceViewModel }
    ChannelListViewModel { id: channelViewModel }

    DeviceListTreeSourceModel {
        id: deviceTree
        // A rebuild resets the model, which drops the list's root; the tree
        // asks for expansion after every rebuild, so the root is set again.
        onExpand: {
            devices.rootIndex = deviceTree.index(0, 0)
            treeArea.model = devices
        }
    }

    Connections {
        target: typeof setupService !== "undefined" ? setupService : null
        ignoreUnknownSignals: true
        function onInitializeTree() { deviceTree.readDevices() }
        // A resource menu's settings entry opened this page for its devices
        // (device ids) or cameras (channel keys).
        function onSetupMainView_SelectDeviceList(devices) { page.selectFromMenu(devices) }
        function onSetupMainView_SelectDeviceListChannel(channels) { page.selectFromMenu(channels) }
    }
    // While the tree is rebuilt the list lets go of it: the reset drops the
    // list's root, and a list still bound would make a row for the root
    // with every device under it before the root is set again.
    Connections {
        target: deviceTree
        function onModelAboutToBeReset() { treeArea.model = null }
    }
    Connections {
        target: deviceViewModel
        function onRemovedDevice() {
            // The removed devices leave the selection and the panel.
            page.selectedIds = []
            page.showChannels = false
            deviceViewModel.selectDevices([])
            channelViewModel.selectChannels([])
            deviceTree.readDevices()
        }
    }
    Component.onCompleted: deviceTree.readDevices()
    onVisibleChanged: if (visible && !selectedFromMenu) { selectedIds = []; showChannels = false; deviceViewModel.selectDevices([]) }

    // Only the device rows in view (and a screen's worth around them) are
    // made: a page of 500 recorders would otherwise build some 40,000 items
    // before its first frame.
    ListView {
        id: treeArea
        objectName: "deviceTreeList"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; margins: 12 }
        width: Math.min(360, parent.width * 0.4)
        clip: true
        cacheBuffer: 800
        boundsBehavior: Flickable.StopAtBounds
        model: DelegateModel {
            id: devices
            model: deviceTree
            rootIndex: deviceTree.index(0, 0)
            delegate: Column {
                width: treeArea.width
                Rectangle {
                    width: treeArea.width
                    height: 22
                    color: page.selectedIds.indexOf(model.display.uuid) >= 0 ? "#35507a" : "transparent"
                    Row {
                        spacing: 6
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle { objectName: "deviceState_" + model.display.uuid
                                    width: 10; height: 10; radius: 5; anchors.verticalCenter: parent.verticalCenter
                                    color: page.stateColor(model.display.itemStatus) }
                        Text { textFormat: Text.PlainText; objectName: "deviceRow_" + model.display.uuid; text: model.display.displayName
                               color: "white"; font.pixelSize: 14; font.bold: true }
                    }
                    MouseArea { anchors.fill: parent
                                onClicked: page.select(model.display.uuid, mouse.modifiers & Qt.ControlModifier) }
                }
                Repeater {
                    model: DelegateModel {
                        model: deviceTree
                        rootIndex: devices.modelIndex(index)
                        delegate: Rectangle {
                            width: treeArea.width
                            height: 20
                            color: page.selectedIds.indexOf(model.display.uuid) >= 0 ? "#35507a" : "transparent"
                            Row {
                                x: 22
                                spacing: 6
                                anchors.verticalCenter: parent.verticalCenter
                                Rectangle { objectName: "channelState_" + model.display.uuid
                                            width: 8; height: 8; radius: 4; anchors.verticalCenter: parent.verticalCenter
                                            color: page.stateColor(model.display.itemStatus) }
                                Text { textFormat: Text.PlainText; objectName: "channelRow_" + model.display.uuid; text: model.display.displayName
                                       color: "#d0d4da"; font.pixelSize: 13 }
                            }
                            MouseArea { anchors.fill: parent
                                        onClicked: page.select(model.display.uuid, mouse.modifiers & Qt.ControlModifier) }
                        }
                    }
                }
            }
        }
    }

    DeviceListDeviceView {
        id: devicePanel
        anchors { left: treeArea.right; right: parent.right; top: parent.top; bottom: parent.bottom; margins: 12 }
        // Below the setup window's Home and close buttons (top right, 40 px
        // high with 8 px around): nothing of the panel lies under them.
        anchors.topMargin: 56
        viewModel: deviceViewModel
        visible: !page.showChannels
        onOpenWebPage: {
            webPageLoader.active = true
            var window = webPageLoader.item
            window.deviceId = deviceViewModel.deviceGuid
            window.url = deviceViewModel.url
            window.url2 = deviceViewModel.url2
            window.supportWebSocket = deviceViewModel.supportWebSocket
            window.openPage()
        }
    }

    DeviceListChannelView {
        id: channelPanel
        anchors { left: treeArea.right; right: parent.right; top: parent.top; bottom: parent.bottom; margins: 12 }
        // Below the setup window's Home and close buttons (top right, 40 px
        // high with 8 px around): nothing of the panel lies under them.
        anchors.topMargin: 56
        viewModel: channelViewModel
        visible: page.showChannels
        // The fisheye rows follow the local setting that enables fisheye support.
        fisheyeSupport: typeof localSettingViewModel !== "undefined" && localSettingViewModel !== null
                        && localSettingViewModel.enableFisheye === true
    }

    Text {
        textFormat: Text.PlainText
        id: resultText
        objectName: "deviceResultMessage"
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        color: "white"
        font.pixelSize: 14
        opacity: 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        Timer { id: resultTimer; interval: 3000; onTriggered: resultText.opacity = 0 }
    }
    Connections {
        target: deviceViewModel
        function onResultMessage(success, msg) {
            resultText.text = success ? qsTranslate("CorvaneLinguist", "Success") : msg
            resultText.opacity = 1
            resultTimer.restart()
        }
    }

    // The web page window and its engine load only when first opened.
    Loader {
        id: webPageLoader
        active: false
        source: "DeviceListWebPage.qml"
    }
}
