#include "HealthMonitoringParentWindow.h"

#include "HealthMonitoringResources.h"
#include "HealthMonitoringViewModel.h"

namespace Corvane::Viewer {

HealthMonitoringParentWindow::HealthMonitoringParentWindow(QObject* parent)
    : QObject(parent)
{
    initHealthMonitoringResources();
    m_host.publishShared({"logoManager"});
    // The one view model of the window, made with its first host.
    m_host.publish("healthMonitoringViewModel", HealthMonitoringViewModel::instance());
    m_host.publish("healthMonitoringService", this);
    m_host.loadRoot(QString::fromLatin1(RootDocument));
}

} // namespace Corvane::Viewer
