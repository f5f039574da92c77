import QtQuick 2.15
import QtQuick.Window 2.15

// Stands in for the health-monitoring screen (built later): a window the
// host shows and hides on healthMonitoringView_SetVisible.
Window {
    id: healthWindow
    objectName: "testHealthMonitoringWindow"
    width: 320
    height: 200
    visible: false
    color: "#204060"

    Connections {
        target: healthMonitoringService
        function onHealthMonitoringView_SetVisible(visible) { healthWindow.visible = visible }
    }
}
