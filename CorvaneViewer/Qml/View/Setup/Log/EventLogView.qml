import QtQuick 2.15

// The event log page of the setup window: the local event log of a range of
// days, all channels and all events; the camera menu opens it for one
// channel through setChannelFilter and searchToday.
Rectangle {
    id: page
    objectName: "eventLogView"
    color: "#1a1c20"

    property bool channelFiltered: false

    function search() {
        result.search(titleBar.fromDate(), titleBar.toDate(), true, [], true, [])
        result.scrollToTop()
    }
    function searchToday() {
        titleBar.reset()
        search()
    }
    function setChannelFilter(channelGuids) {
        channelFiltered = true
        result.externalChannelFilter = channelGuids
    }

    onVisibleChanged: {
        if (visible && !channelFiltered)
            searchToday()
        else if (!visible)
            result.externalChannelFilter = []
        channelFiltered = false
    }
    Component.onCompleted: if (visible) searchToday()

    LogTitleAndSearchView {
        id: titleBar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: qsTranslate("CorvaneLinguist", "Event log")
        onSearchButonClicked: {
            result.externalChannelFilter = []
            page.search()
        }
    }
    EventSearchResultView {
        id: result
        anchors { top: titleBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom; margins: 20 }
        searchFromDevice: false
    }
}
