#pragma once

#include "HostEngine.h"

#include <QObject>

namespace Corvane::Viewer {

// Host of the health-monitoring window (its own QML engine), shared by all
// viewer windows. Its QML reacts to healthMonitoringView_SetVisible.
class HealthMonitoringParentWindow : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* RootDocument = "qrc:/Qml/View/HealthMonitoringParent.qml";

    explicit HealthMonitoringParentWindow(QObject* parent = nullptr);
    QQmlApplicationEngine* engine() const { return m_host.engine(); }
    // Closes the host's windows (the exit of the program); not part of the
    // QML interface.
    void closeWindows() { m_host.closeWindows(); }

signals:
    void healthMonitoringView_SetVisible(bool visible);

private:
    HostEngine m_host;
};

} // namespace Corvane::Viewer
