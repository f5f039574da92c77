import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "qrc:/Qml/View/Popup/EventSearch"

// The AI search's filter pane beside the tiles of a BestShotListModel
// ("bestShotModel"), all tiles sharing the real filter pop-up; the page's
// view model is the test's stand-in ("objectSearchViewModel").
Window {
    id: window
    width: 1000
    height: 660
    visible: true
    color: "#1e2126"
    property QtObject tileViewObject: tileView

    ObjectSearchFilterView {
        id: pane
        x: 0
        y: 0
        width: 243
        height: window.height
    }
    Item {
        id: tileArea
        x: 253
        width: 740
        height: window.height
        QtObject {
            id: tileView
            property int selectedIndex: -1
            property int viewWidth: 740
        }
        BestShotFilterTooltip { id: tooltip }
        Repeater {
            model: bestShotModel
            BestShotItem {
                itemModel: model
                viewModel: tileView
                filterTooltip: tooltip
                parentHeight: tileArea.height
            }
        }
    }
}
