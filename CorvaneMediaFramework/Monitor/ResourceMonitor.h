#pragma once

#include "Monitor/ResourceSampler.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace Corvane {
class ThreadPool;
}

namespace Corvane::Media {

// Samples the machine's processor and memory load five times a second on a
// thread of its own and publishes every sample (normalPeriod) and every fifth
// one (longtermPeriod). Receivers in other threads get the signals through
// queued connections.
class ResourceMonitor : public QObject
{
    Q_OBJECT
public:
    explicit ResourceMonitor(QObject* parent = nullptr);
    // Tests give their own sampler and period. A period of zero starts no
    // thread: the owner steps the monitor with takeSample(), one call for each
    // period that passed, so tests run in simulated time.
    ResourceMonitor(std::unique_ptr<IResourceSampler> sampler, std::chrono::milliseconds period,
                    QObject* parent = nullptr);
    ~ResourceMonitor() override;

    // The process-wide monitor, created on first use.
    static ResourceMonitor* instance();

    // Takes one sample and publishes it. The sampling thread calls it once
    // per period; with a period of zero its owner does, from one thread at a
    // time.
    void takeSample();

signals:
    void normalPeriod(double cpuUsage, qlonglong usedMem, qlonglong totalMem, double currentProcess);
    void longtermPeriod(double cpuUsage, qlonglong usedMem, qlonglong totalMem);

private:
    struct Timer;
    void arm();

    std::unique_ptr<IResourceSampler> m_sampler;
    std::chrono::milliseconds m_period;
    int m_fastCount = 0;
    std::unique_ptr<ThreadPool> m_pool;
    std::unique_ptr<Timer> m_timer;
};

} // namespace Corvane::Media
