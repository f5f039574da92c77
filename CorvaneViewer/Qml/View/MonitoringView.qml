import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The monitoring view below the header: the resource panel on the left and
// the current layout's viewing grid. Each part is loaded from the program's
// resources when that part is built, so a build without it shows an empty
// area instead of failing.
Item {
    id: monitoringView
    objectName: "monitoringView"

    property bool fullScreen: false
    property bool leftPanelFolded: false
    property bool rightPanelFolded: false
    property bool mediaControllerVisible: true
    signal fullScreenToggled(bool onOff)

    function showCurrentLayout() {
        if (viewingGrid.item && layoutNavigationViewModel && layoutNavigationViewModel.layoutViewModel)
            viewingGrid.item.setLayout(layoutNavigationViewModel.layoutViewModel)
    }

    function changeFullScreenMode(onOff) {
        fullScreen = onOff
        fullScreenToggled(onOff)
    }

    RowLayout {
        anchors.fill: parent
        spacing: 1

        Loader {
            id: resourcePanel
            objectName: "resourcePanelLoader"
            Layout.fillHeight: true
            Layout.preferredWidth: monitoringView.leftPanelFolded || monitoringView.fullScreen ? 0 : 280
            visible: Layout.preferredWidth > 0 && status === Loader.Ready
            // The panel shows the window's resource view model's trees.
            active: typeof resourceViewModel !== "undefined" && resourceViewModel !== null
            source: "qrc:/Qml/View/ResourcePanel/ResourceView.qml"
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: "#000000"

            // The window's current layout: the layout navigation's reusable
            // layout model, shown by the viewing grid.
            Loader {
                id: viewingGrid
                objectName: "viewingGridLoader"
                anchors.fill: parent
                active: monitoringView.visible && typeof layoutNavigationViewModel !== "undefined"
                        && layoutNavigationViewModel !== null
                source: "qrc:/CorvaneViewingGrid/ViewingGrid.qml"
                onLoaded: monitoringView.showCurrentLayout()
            }
            Connections {
                target: typeof layoutNavigationViewModel !== "undefined" ? layoutNavigationViewModel : null
                ignoreUnknownSignals: true
                function onLayoutViewModelChanged() { monitoringView.showCurrentLayout() }
            }
        }
    }
}
