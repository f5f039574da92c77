#pragma once

#include <DecoderManager/SystemLogSink.h>

#include <QPointer>

#include <memory>

class QCoreServiceManager;

namespace Corvane::Viewer {

// Where the media framework's system-log entries (the decoders' key-frames
// only mode switched on and off) go in the viewer: the core's system log,
// through the bridge. The decoder manager writes them from whichever thread
// ended or began the mode (a decoder opening or closing can end it), with
// its lock held: each request is posted to the bridge's thread and sent
// from there without waiting for the core. With the bridge gone nothing is
// sent.
class BridgeSystemLogSink : public Media::ISystemLogSink
{
public:
    explicit BridgeSystemLogSink(QCoreServiceManager* bridge);

    void AddLog(const std::shared_ptr<Core::AddLogRequest>& request) override;

private:
    QPointer<QCoreServiceManager> m_bridge;
};

} // namespace Corvane::Viewer
