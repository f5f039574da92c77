/*
 * Registers the view resources and the QML-facing pointer types behind a one-time flag.
 */
#include "ObjectSearchRegistration.h"

#include "BestShotViewModel.h"
#include "BestshotFilterTooltipModel.h"
#include "GridListViewModel.h"
#include "ObjectSearchFilterViewModel.h"

#include <BestShotItemModel.h>
#include <BestShotListModel.h>
#include <QMetaAttribute.h>

#include <QMetaType>

// Q_INIT_RESOURCE must be called outside any namespace.
static void initObjectSearchViewResources()
{
    Q_INIT_RESOURCE(corvane_object_search_views);
}

namespace Corvane::Viewer {

void RegisterObjectSearchViews()
{
    // Goes through the file-level function because the resource macro cannot be expanded inside
    // this namespace.
    initObjectSearchViewResources();
}

void RegisterObjectSearchTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterObjectSearchViews();
    // The string is the name under which the type is looked up, so it has to match the spelling in
    // the view models' property declarations.
    qRegisterMetaType<BestShotViewModel*>("BestShotViewModel*");
    qRegisterMetaType<BestShotListModel*>("BestShotListModel*");
    qRegisterMetaType<BestShotItemModel*>("BestShotItemModel*");
    qRegisterMetaType<ObjectSearchFilterViewModel*>("ObjectSearchFilterViewModel*");
    qRegisterMetaType<BestshotFilterTooltipModel*>("BestshotFilterTooltipModel*");
    qRegisterMetaType<GridListViewModel*>("GridListViewModel*");
    QMetaAttribute::RegisterMetaType();
}

} // namespace Corvane::Viewer
