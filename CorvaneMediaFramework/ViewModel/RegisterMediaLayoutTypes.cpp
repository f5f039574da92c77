#include "RegisterMediaLayoutTypes.h"

#include "DragItemListModel.h"
#include "DragItemModel.h"
#include "MediaLayoutItemViewModel.h"
#include "MediaLayoutViewModel.h"
#include "OpenLayoutItem.h"

#include <QtQml>

namespace Corvane::Media {

void RegisterMediaLayoutTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    constexpr const char* uri = "CorvaneMediaFramework";
    qmlRegisterType<MediaLayoutViewModel>(uri, 1, 0, "MediaLayoutViewModel");
    qmlRegisterType<MediaLayoutItemViewModel>(uri, 1, 0, "MediaLayoutItemViewModel");
    qmlRegisterType<DragItemListModel>(uri, 1, 0, "DragItemListModel");
    qmlRegisterUncreatableType<DragItemModel>(uri, 1, 0, "DragItemModel",
                                              QStringLiteral("DragItemModel is made by DragItemListModel"));
    // QML reads OpenLayoutItem's fields and its kinds (OpenLayoutItem.Channel ...).
    qmlRegisterUncreatableMetaObject(OpenLayoutItem::staticMetaObject, uri, 1, 0, "OpenLayoutItem",
                                     QStringLiteral("OpenLayoutItem is a value"));

    qRegisterMetaType<MediaLayoutItemViewModel::ItemType>("MediaLayoutItemViewModel::ItemType");
    qRegisterMetaType<MediaLayoutItemViewModel::ItemFillMode>("MediaLayoutItemViewModel::ItemFillMode");
    qRegisterMetaType<MediaLayoutItemViewModel::ItemProfile>("MediaLayoutItemViewModel::ItemProfile");
    qRegisterMetaType<MediaLayoutItemViewModel::FisheyeViewMode>("MediaLayoutItemViewModel::FisheyeViewMode");
    qRegisterMetaType<MediaLayoutItemViewModel::FisheyeLensLocation>(
        "MediaLayoutItemViewModel::FisheyeLensLocation");
    qRegisterMetaType<OpenLayoutItem>("OpenLayoutItem");
    qRegisterMetaType<MediaLayoutViewModel*>("MediaLayoutViewModel*");
    qRegisterMetaType<MediaLayoutItemViewModel*>("MediaLayoutItemViewModel*");
    qRegisterMetaType<DragItemListModel*>("DragItemListModel*");
}

} // namespace Corvane::Media
