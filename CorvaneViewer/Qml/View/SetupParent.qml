import QtQuick 2.15

// Root document of the set-up host, shared by every viewer window. It holds
// the set-up window (home view, menu tree and pages), opened by any window's
// setupMainView_GotoHome and setupMainView_GotoSetup, and the "Add Device"
// window, opened by setupMainView_SelectAddDevice or from the set-up window.
// Each window is made on first use.
Item {
    id: setupParent
    objectName: "setupParent"

    Loader {
        id: deviceRegister
        objectName: "deviceRegisterLoader"
        active: false
        source: "qrc:/Qml/View/DeviceRegisterView.qml"
        onLoaded: item.openWindow()
    }

    Loader {
        id: setupMain
        objectName: "setupMainViewLoader"
        active: false
        source: "qrc:/Setup/SetupMainView.qml"
    }

    Connections {
        target: setupMain.item
        ignoreUnknownSignals: true
        function onOpenAddDevice() { setupParent.openDeviceRegister() }
        function onOpenDdnsP2pSetup(index) { if (setupService) setupService.setupMainView_openP2p() }
    }

    // Runs `action` on the set-up window, making it first when needed.
    function withSetupMain(action) {
        if (!setupMain.active)
            setupMain.active = true
        if (setupMain.item)
            action(setupMain.item)
    }

    function openDeviceRegister() {
        if (deviceRegister.item)
            deviceRegister.item.openWindow()
        else
            deviceRegister.active = true
    }

    function closeDeviceRegister() {
        if (deviceRegister.item)
            deviceRegister.item.close()
    }

    Connections {
        target: setupService
        ignoreUnknownSignals: true
        function onSetupMainView_SelectAddDevice() { setupParent.openDeviceRegister() }
        function onSetupMainView_GotoHome() { setupParent.withSetupMain(function(view) { view.gotoHome() }) }
        function onSetupMainView_GotoSetup(menu) { setupParent.withSetupMain(function(view) { view.gotoSetup(menu) }) }
        // Hiding the set-up (the login view shows it on logout) and closing
        // everything take the add-device window along.
        function onSetupMainView_SetSetupVisible(visible) {
            if (!visible) {
                setupParent.closeDeviceRegister()
                if (setupMain.item)
                    setupMain.item.hide()
            }
        }
        function onCloseAll() {
            setupParent.closeDeviceRegister()
            if (setupMain.item)
                setupMain.item.hide()
        }
    }
}
