import QtQuick 2.15
import QtQuick.Controls 2.15
import Corvane.Define 1.0

// Which smart-search results the timeline shows and skips to, and whether
// playback jumps from one shown result to the next.
Rectangle {
    id: root
    objectName: "smartSearchFilterView"
    width: 280
    height: 270
    color: "#262626"
    border.color: "#4a4a4a"

    // The smart-search graph (a GraphAreaModel) of the media controller.
    property var smartSearchGraph: null

    // The control bar recomputes its auto-skip times at the play position.
    signal filterChanged()
    // The "playFilteredSection" switch: auto-skip on or off.
    signal autoskipModeChanged(bool on)

    readonly property var types: [SmartSearchResultType.Pass, SmartSearchResultType.Motion,
                                  SmartSearchResultType.Enter, SmartSearchResultType.Exit]

    function checkedTypes() {
        var list = []
        for (var i = 0; i < boxes.count; ++i)
            if (boxes.itemAt(i).checked)
                list.push(types[i])
        return list
    }

    function apply() {
        if (!smartSearchGraph)
            return
        var list = checkedTypes()
        allBox.checked = list.length === boxes.count
        var current = smartSearchGraph.smartSearchTypeFilter
        var same = current.length === list.length
        for (var i = 0; same && i < list.length; ++i)
            same = current[i] === list[i]
        if (same)
            return
        smartSearchGraph.smartSearchTypeFilter = list
        filterChanged()
    }

    Column {
        x: 12
        y: 10
        spacing: 2

        CheckBox {
            id: allBox
            objectName: "smartSearchFilterAll"
            text: qsTranslate("CorvaneLinguist", "all")
            palette.windowText: "#ffffff"
            checked: true
            onToggled: {
                for (var i = 0; i < boxes.count; ++i)
                    boxes.itemAt(i).checked = checked
                root.apply()
            }
        }
        Repeater {
            id: boxes
            model: [QT_TRANSLATE_NOOP("CorvaneLinguist", "smartSearchPassing"),
                    QT_TRANSLATE_NOOP("CorvaneLinguist", "motionDetection"),
                    QT_TRANSLATE_NOOP("CorvaneLinguist", "smartSearchEntering"),
                    QT_TRANSLATE_NOOP("CorvaneLinguist", "smartSearchExiting")]
            delegate: CheckBox {
                objectName: "smartSearchFilter_" + index
                leftPadding: 24
                text: qsTranslate("CorvaneLinguist", modelData)
                palette.windowText: "#ffffff"
                checked: true
                onToggled: root.apply()
            }
        }
        Switch {
            objectName: "smartSearchPlayFiltered"
            text: qsTranslate("CorvaneLinguist", "playFilteredSection")
            palette.windowText: "#ffffff"
            checked: false
            onToggled: root.autoskipModeChanged(checked)
        }
    }
}
