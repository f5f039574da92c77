#include "HealthMonitoringParentWindow.h"

namespace Corvane::Viewer {

HealthMonitoringParentWindow::HealthMonitoringParentWindow(QObject* parent)
    : QObject(parent)
{
    m_host.publishShared({"logoManager", "healthMonitoringViewModel"});
    m_host.publish("healthMonitoringService", this);
    m_host.loadRoot(QString::fromLatin1(RootDocument));
}

} // namespace Corvane::Viewer
