import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import Corvane.Setup 1.0
import "qrc:/Registration"

// The "Add Device" window: the devices discovery finds on the network
// ("Auto") and devices typed in by address ("Manual"). The window keeps its
// own two table models, so a second window or the monitoring page's
// automatic registration never share rows with it. Every opening starts on
// the Auto tab; the pages reset their tables when they become visible.
Window {
    id: deviceRegisterView
    objectName: "deviceRegisterView"

    width: 1200
    height: 780
    minimumWidth: 1000
    minimumHeight: 600
    visible: false
    color: "#1f2126"
    title: tr("Add Device")

    readonly property bool autoTabShown: tabBar.currentIndex === 0
    // The Auto page's result: "Registering", then "Register completed" or
    // "Register failed"; emptied by every new attempt, so that an attempt
    // that sends nothing (every checked device registered already) is not
    // headed by the last one's result.
    property string resultText: ""
    property bool resultFailed: false
    readonly property bool partnerEdition: typeof versionManager !== "undefined" && versionManager !== null
                                           && versionManager.z4Support

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    function openWindow() {
        tabBar.currentIndex = 0
        resultText = ""
        resultFailed = false
        show()
        raise()
        requestActivate()
    }

    function showManualPage() { tabBar.currentIndex = 1 }

    AutoDiscoveryViewModel { id: autoModel }
    ManualDiscoveryViewModel { id: manualModel }

    Connections {
        target: autoModel
        function onDeviceRegistering() {
            deviceRegisterView.resultFailed = false
            deviceRegisterView.resultText = deviceRegisterView.tr("Registering")
        }
        function onDeviceRegisterCompleted(success) {
            deviceRegisterView.resultFailed = !success
            deviceRegisterView.resultText = success ? deviceRegisterView.tr("Register completed")
                                                    : deviceRegisterView.tr("Register failed")
        }
    }

    Shortcut {
        sequence: "Escape"
        context: Qt.WindowShortcut
        onActivated: deviceRegisterView.close()
    }

    // Hidden with the window, so that each opening is a fresh "becomes
    // visible" for the page on top.
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        visible: deviceRegisterView.visible
        // Escape from a focused page item also closes the window.
        Keys.onEscapePressed: deviceRegisterView.close()

        Label {
            textFormat: Text.PlainText
            objectName: "deviceRegisterTitle"
            text: deviceRegisterView.title
            color: "white"
            font.pixelSize: 18
            font.bold: true
        }

        RowLayout {
            Layout.fillWidth: true
            TabBar {
                id: tabBar
                objectName: "deviceRegisterTabBar"
                TabButton { objectName: "autoTabButton"; text: deviceRegisterView.tr("Auto"); width: 140 }
                TabButton { objectName: "manualTabButton"; text: deviceRegisterView.tr("Manual"); width: 140 }
            }
            Item { Layout.fillWidth: true }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabBar.currentIndex

            AutoDiscoveryPageView {
                id: autoPage
                viewModel: autoModel
                partnerEdition: deviceRegisterView.partnerEdition
                onRegisterRequested: {
                    deviceRegisterView.resultText = ""
                    deviceRegisterView.resultFailed = false
                }
            }
            ManualDiscoveryPageView {
                id: manualPage
                viewModel: manualModel
                partnerEdition: deviceRegisterView.partnerEdition
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Label {
                textFormat: Text.PlainText
                objectName: "deviceRegisterResultText"
                text: deviceRegisterView.resultText
                color: deviceRegisterView.resultFailed ? "#ff5a5a" : "#8fd18f"
                visible: deviceRegisterView.autoTabShown
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "deviceRegisterApplyButton"
                text: deviceRegisterView.tr("Register")
                // The manual page has its own Register button.
                visible: deviceRegisterView.autoTabShown
                onClicked: autoPage.register()
            }
            Button {
                objectName: "deviceRegisterCloseButton"
                text: deviceRegisterView.tr("Close")
                onClicked: deviceRegisterView.close()
            }
        }
    }
}
