import QtQuick 2.15
import "qrc:/Qml/View/HealthMonitoring"

// Root document of the health-monitoring host, shared by every viewer
// window: the health window, made hidden; each showing rebuilds its cards.
Item {
    id: healthMonitoringParent
    objectName: "healthMonitoringParent"

    property alias healthMonitoringWindow: healthMonitoringView

    HealthMonitoringView { id: healthMonitoringView }

    Connections {
        target: typeof healthMonitoringService !== "undefined" ? healthMonitoringService : null
        ignoreUnknownSignals: true
        function onHealthMonitoringView_SetVisible(visible) {
            if (visible) {
                if (typeof healthMonitoringViewModel !== "undefined" && healthMonitoringViewModel)
                    healthMonitoringViewModel.initialize()
                healthMonitoringView.show()
                healthMonitoringView.raise()
                healthMonitoringView.requestActivate()
            } else {
                healthMonitoringView.hide()
            }
        }
    }
}
