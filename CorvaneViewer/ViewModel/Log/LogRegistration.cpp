/*
 * Makes the log pages usable from QML: the resources holding their documents are initialised
 * first, then the queued signal types and the three view models are registered.
 */
#include "LogRegistration.h"

#include "AuditLogViewModel.h"
#include "EventLogViewModel.h"
#include "LogTableTypes.h"
#include "SystemLogViewModel.h"

#include <QtQml>

// Q_INIT_RESOURCE must be called outside any namespace.
static void initLogViewResources()
{
    Q_INIT_RESOURCE(corvane_log_views);
    Q_INIT_RESOURCE(corvane_search_views);
}

namespace Corvane::Viewer {

void RegisterLogViews()
{
    initLogViewResources();
}

// Must run before a QML document importing one of these modules is loaded, as the import fails
// until its type is registered.
void RegisterLogTypes()
{
    RegisterLogViews();
    RegisterLogTableMetaTypes();
    qmlRegisterType<EventLogViewModel>("Corvane.EventLogViewModel", 1, 0, "EventLogViewModel");
    qmlRegisterType<AuditLogViewModel>("Corvane.AuditLogViewModel", 1, 0, "AuditLogViewModel");
    qmlRegisterType<SystemLogViewModel>("Corvane.SystemLogViewModel", 1, 0, "SystemLogViewModel");
}

} // namespace Corvane::Viewer
