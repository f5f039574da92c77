#include "HealthMonitoringParentWindow.h"

#include "HealthMonitoringResources.h"

namespace Corvane::Viewer {

HealthMonitoringParentWindow::HealthMonitoringParentWindow(QObject* parent)
    : QObject(parent)
{
    initHealthMonitoringResources();
    // The one view model of the window, made on the first request.
    m_host.publishShared({"logoManager", "healthMonitoringViewModel"});
    m_host.publish("healthMonitoringService", this);
    m_host.loadRoot(QString::fromLatin1(RootDocument));
}

} // namespace Corvane::Viewer
