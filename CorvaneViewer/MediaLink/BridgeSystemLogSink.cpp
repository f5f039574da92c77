#include "BridgeSystemLogSink.h"

#include <Interfaces/ICoreService.h>
#include <QCoreServiceManager.h>

#include <QMetaObject>

namespace Corvane::Viewer {

BridgeSystemLogSink::BridgeSystemLogSink(QCoreServiceManager* bridge)
    : m_bridge(bridge)
{
}

void BridgeSystemLogSink::AddLog(const std::shared_ptr<Core::AddLogRequest>& request)
{
    QCoreServiceManager* bridge = m_bridge.data();
    if (!bridge || !request)
        return;
    QMetaObject::invokeMethod(
        bridge,
        [bridge = QPointer<QCoreServiceManager>(bridge), request] {
            if (bridge)
                bridge->RequestToCoreService(&Core::ICoreService::AddLog, nullptr, request);
        },
        Qt::QueuedConnection);
}

} // namespace Corvane::Viewer
