#include "ViewingGridRegistration.h"

#include "GridEditRules.h"
#include "GridTileCaption.h"
#include "LayoutMenuModel.h"
#include "MenuRegistration.h"
#include "Player/MediaFrameworkRegistration.h"
#include "RegisterMediaLayoutTypes.h"
#include "SmartSearchDrawing.h"
#include "TileControlsModel.h"
#include "TileMenuModel.h"
#include "VideoPicture.h"
#include "VideoTileStatus.h"
#include "ViewingGridHelper.h"
#include "WebPageAuthenticator.h"
#include "ZoomAreaColorCycle.h"
#include "ZoomAreaMapping.h"
#include "ZoomAreaVisibility.h"

#include <QUrl>
#include <QtQml>

// Q_INIT_RESOURCE must run outside any namespace.
static void initViewingGridResources()
{
    Q_INIT_RESOURCE(ViewingGrid);
}

namespace Corvane::Media {

void RegisterViewingGridTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    initViewingGridResources();
    registerMediaFrameworkTypes();
    RegisterMediaLayoutTypes();
    RegisterMenuTypes();

    constexpr const char* uri = "CorvaneMediaFramework";
    qmlRegisterType<ViewingGridHelper>(uri, 1, 0, "ViewingGridHelper");
    qmlRegisterType<WebPageAuthenticator>(uri, 1, 0, "WebPageAuthenticator");
    qmlRegisterType<ZoomAreaColorCycle>(uri, 1, 0, "ZoomAreaColorCycle");
    qmlRegisterType<ZoomAreaMapping>(uri, 1, 0, "ZoomAreaMapping");
    qmlRegisterType<ZoomAreaVisibility>(uri, 1, 0, "ZoomAreaVisibility");
    qmlRegisterType<VideoTileStatus>(uri, 1, 0, "VideoTileStatus");
    qmlRegisterType<VideoPicture>(uri, 1, 0, "VideoPicture");
    qmlRegisterType<GridEditRules>(uri, 1, 0, "GridEditRules");
    qmlRegisterType<GridTileCaption>(uri, 1, 0, "GridTileCaption");
    qmlRegisterType<SmartSearchDrawing>(uri, 1, 0, "SmartSearchDrawing");
    qmlRegisterType<TileControlsModel>(uri, 1, 0, "TileControlsModel");
    qmlRegisterType<TileMenuModel>(uri, 1, 0, "TileMenuModel");
    qmlRegisterType<LayoutMenuModel>(uri, 1, 0, "LayoutMenuModel");

    const char* files[] = {"ViewingGrid",      "GridItemBase",         "VideoItem",       "ZoomTargetItem",
                           "ImageItem",        "WebItem",              "VideoItemStatus", "VideoItemErrorStatus",
                           "VideoItemZoomArea", "LayoutSaveAsMediaDialog", "ContextMenu_Layout", "ContextMenu_Item", "GridPasswordDialog",
                           "MaskDropDialog", "FisheyePtzControls", "TileControlButtons",
                           "SmartSearchDrawingControls"};
    for (const char* name : files)
        qmlRegisterType(QUrl(QStringLiteral("qrc:/CorvaneViewingGrid/%1.qml").arg(QLatin1String(name))), uri, 1, 0,
                        name);
}

} // namespace Corvane::Media
