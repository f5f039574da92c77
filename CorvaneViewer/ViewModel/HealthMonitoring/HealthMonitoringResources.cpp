/*
 * Registers the health_monitoring_views and dashboard_views resource collections with Qt's
 * resource system.
 */
#include "HealthMonitoringResources.h"

#include <QtGlobal>

static void initHealthMonitoringViews()
{
    Q_INIT_RESOURCE(health_monitoring_views);
    Q_INIT_RESOURCE(dashboard_views);
}

void initHealthMonitoringResources()
{
    initHealthMonitoringViews();
}
