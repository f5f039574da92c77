import QtQuick 2.15
import "qrc:/Qml/View/Popup/EventSearch"

// Root document of the search host, shared by every viewer window: the
// search window, made hidden and driven by the signals of `searchService`.
Item {
    id: searchParent
    objectName: "searchParent"

    property alias searchWindow: eventSearchView

    EventSearchView { id: eventSearchView }

    Connections {
        target: typeof searchService !== "undefined" ? searchService : null
        ignoreUnknownSignals: true
        function onEventSearchView_SetVisible(visible) {
            if (visible) { eventSearchView.show(); eventSearchView.raise(); eventSearchView.requestActivate() }
            else eventSearchView.hide()
        }
        function onEventSearchView_SetSearchMenu(menu) { eventSearchView.setSearchMenu(menu) }
        function onEventSearchView_ResetFilter() { eventSearchView.resetFilter() }
        function onEventSearchView_SetChannelFilter(channelGuids) { eventSearchView.setChannelFilter(channelGuids) }
        function onEventSearchView_SetDateFilter(start, end) { eventSearchView.setDateFilter(start, end) }
        function onEventSearchView_SearchByFilter() { eventSearchView.searchByFilter() }
        function onEventSearchPopupOpenShortcutClicked(menu) {
            eventSearchView.setSearchMenu(menu)
            if (eventSearchView.visible) {
                eventSearchView.raise()
            } else {
                eventSearchView.show()
                eventSearchView.resetFilter()
                eventSearchView.searchByFilter()
            }
        }
        function onCloseAll() { eventSearchView.close() }
        function onInitializeTree() { eventSearchView.initializeTree() }
    }
}
