/*
 * Makes the timeline types creatable from QML under one module name and registers the extra types
 * that travel through variants and queued signals. The resources are initialised first, then the
 * timeline and menu helpers run, then each model or item is bound to the same uri and version 1.0.
 */
#include "MenuRegistration.h"
#include "TimelineMenuModel.h"
#include "MediaControllerRegistration.h"

#include "BookmarkModel.h"
#include "CalendarTimelineModel.h"
#include "DateAreaModel.h"
#include "GraphAreaModel.h"
#include "MediaControlModel.h"
#include "MultiGraphAreaModel.h"
#include "ExportAuthenticationLock.h"
#include "ExportVideoModel.h"
#include "PlaybackSpeedModel.h"
#include "RecordTypeFilterViewModel.h"
#include "ThumbnailDelegates.h"
#include "ThumbnailImage.h"
#include "ThumbnailModel.h"
#include "TimeAreaModel.h"
#include "TimelineTypes.h"

#include <QtQml>

// Q_INIT_RESOURCE must run outside any namespace.
static void initMediaControllerResources()
{
    // The macro calls a function that the resource compiler generates in the global namespace,
    // which is why this small wrapper stands outside Corvane::Media.
    Q_INIT_RESOURCE(MediaController);
}

namespace Corvane::Media {

void RegisterMediaControllerTypes()
{
    // The flag is a plain bool, so calls are expected one after another from one thread, ahead of
    // loading any QML that imports the module.
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    initMediaControllerResources();
    RegisterTimelineMetaTypes();
    constexpr const char* uri = "Corvane.MediaController";
    RegisterMenuTypes();
    qmlRegisterType<TimelineMenuModel>(uri, 1, 0, "TimelineMenuModel");
    qmlRegisterType<CalendarTimelineModel>(uri, 1, 0, "CalendarTimelineModel");
    qmlRegisterType<MediaControlModel>(uri, 1, 0, "MediaControlModel");
    qmlRegisterType<TimeAreaModel>(uri, 1, 0, "TimeAreaModel");
    qmlRegisterType<DateAreaModel>(uri, 1, 0, "DateAreaModel");
    qmlRegisterType<GraphAreaModel>(uri, 1, 0, "GraphAreaModel");
    qmlRegisterType<RecordTypeFilterViewModel>(uri, 1, 0, "RecordTypeFilterViewModel");
    qmlRegisterType<PlaybackSpeedModel>(uri, 1, 0, "PlaybackSpeedModel");
    qmlRegisterType<ThumbnailModel>(uri, 1, 0, "ThumbnailModel");
    qmlRegisterType<ThumbnailImage>(uri, 1, 0, "ThumbnailImage");
    qmlRegisterType<ThumbnailDelegates>(uri, 1, 0, "ThumbnailDelegates");
    qRegisterMetaType<GraphAreaModel::qRecordType>("GraphAreaModel::qRecordType");
    qmlRegisterType<MultiGraphAreaModel>(uri, 1, 0, "MultiGraphAreaModel");
    qmlRegisterType<BookmarkModel>(uri, 1, 0, "BookmarkModel");
    qmlRegisterType<ExportVideoModel>(uri, 1, 0, "ExportVideoModel");
    qmlRegisterType<ExportAuthenticationLock>(uri, 1, 0, "ExportAuthenticationLock");
    // The pointer is registered under a name without the namespace, so a lookup by that short
    // spelling finds it.
    qRegisterMetaType<MediaControlModel*>("MediaControlModel*");
}

} // namespace Corvane::Media
