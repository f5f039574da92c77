import QtQuick 2.15
import "qrc:/Qml/View/Masking"

// Root document of the masking host, shared by every viewer window: the
// masking window, made hidden and shown by `maskingService`.
Item {
    id: maskingParent
    objectName: "maskingParent"

    property alias maskingWindow: maskingView

    MaskingView { id: maskingView }

    Connections {
        target: typeof maskingService !== "undefined" ? maskingService : null
        ignoreUnknownSignals: true
        function onMaskingView_Open() {
            maskingView.show()
            maskingView.raise()
            maskingView.requestActivate()
        }
        function onCloseAll() { maskingView.closeWithoutAsking() }
    }
}
