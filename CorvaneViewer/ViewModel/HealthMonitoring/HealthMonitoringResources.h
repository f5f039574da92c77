#pragma once

// Links in the QML of the health-monitoring and dashboard windows (a static
// library's resources are linked only when named).
void initHealthMonitoringResources();
