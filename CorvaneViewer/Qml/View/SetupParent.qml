import QtQuick 2.15

// Root document of the set-up host, shared by every viewer window. It holds
// the set-up screens that are built: so far the "Add Device" window, opened
// by any window's setupMainView_SelectAddDevice. The window is made on first
// use; it needs the registration screens, and without them nothing opens.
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

    function closeDeviceRegister() {
        if (deviceRegister.item)
            deviceRegister.item.close()
    }

    Connections {
        target: setupService
        ignoreUnknownSignals: true
        function onSetupMainView_SelectAddDevice() {
            if (deviceRegister.item)
                deviceRegister.item.openWindow()
            else
                deviceRegister.active = true
        }
        // Hiding the set-up (the login view shows it on logout) and closing
        // everything take the add-device window along.
        function onSetupMainView_SetSetupVisible(visible) {
            if (!visible)
                setupParent.closeDeviceRegister()
        }
        function onCloseAll() { setupParent.closeDeviceRegister() }
    }
}
