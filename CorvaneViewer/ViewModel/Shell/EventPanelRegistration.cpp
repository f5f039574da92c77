#include "EventPanelRegistration.h"

#include "BookmarkListModel.h"
#include "BookmarkListSortFilterProxyModel.h"
#include "BookmarkListViewModel.h"
#include "EventListFilterProxyModel.h"
#include "EventListViewModel.h"

#include <QtQml>

// A static library's resources are linked in only when named.
static void InitEventPanelResources()
{
    Q_INIT_RESOURCE(event_panel_views);
}

void RegisterEventPanelQmlTypes()
{
    InitEventPanelResources();
    qmlRegisterUncreatableType<EventListViewModel>("Corvane.Shell", 1, 0, "EventListViewModel",
                                                   QStringLiteral("published as eventListViewModel"));
    qmlRegisterUncreatableType<EventListFilterProxyModel>("Corvane.Shell", 1, 0, "EventListFilterProxyModel",
                                                          QStringLiteral("owned by its view model"));
    qmlRegisterUncreatableType<BookmarkListViewModel>("Corvane.Shell", 1, 0, "BookmarkListViewModel",
                                                      QStringLiteral("published as bookmarkListViewModel"));
    qmlRegisterUncreatableType<BookmarkListModel>("Corvane.Shell", 1, 0, "BookmarkListModel",
                                                  QStringLiteral("owned by its view model"));
    qmlRegisterUncreatableType<BookmarkListSortFilterProxyModel>("Corvane.Shell", 1, 0,
                                                                 "BookmarkListSortFilterProxyModel",
                                                                 QStringLiteral("owned by its view model"));
}
