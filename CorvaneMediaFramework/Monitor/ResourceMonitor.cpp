/*
 * Drives periodic load sampling from a timer on a one-thread pool. The constructor posts arm(),
 * whose wait handler takes a sample and arms again, so the chain keeps itself going until a wait
 * ends with an error. Timer and sampler are then touched on that thread alone. With a period of
 * zero or less neither pool nor timer exists, and takeSample() runs on the caller's thread.
 */
#include "Monitor/ResourceMonitor.h"

#include "ThreadPool.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <future>

namespace Corvane::Media {

struct ResourceMonitor::Timer
{
    explicit Timer(boost::asio::io_context& context)
        : timer(context)
    {
    }
    boost::asio::steady_timer timer;
};

ResourceMonitor::ResourceMonitor(QObject* parent)
    : ResourceMonitor(std::make_unique<ProcResourceSampler>(), std::chrono::milliseconds(200), parent)
{
}

ResourceMonitor::ResourceMonitor(std::unique_ptr<IResourceSampler> sampler, std::chrono::milliseconds period,
                                 QObject* parent)
    : QObject(parent)
    , m_sampler(std::move(sampler))
    , m_period(period)
{
    if (m_period <= std::chrono::milliseconds::zero())
        return; // stepped by its owner
    m_pool = std::make_unique<ThreadPool>(1);
    m_timer = std::make_unique<Timer>(m_pool->ioContext());
    m_pool->start();
    boost::asio::post(m_pool->ioContext(), [this] { arm(); });
}

ResourceMonitor::~ResourceMonitor()
{
    if (!m_pool)
        return;
    // Cancel on the sampling thread so that no handler runs concurrently with
    // the cancel, then join it.
    std::promise<void> cancelled;
    boost::asio::post(m_pool->ioContext(), [this, &cancelled] {
        m_timer->timer.cancel();
        cancelled.set_value();
    });
    cancelled.get_future().wait_for(std::chrono::seconds(5));
    m_pool->stop();
    // The timer refers to the pool's io_context, so it has to go before the pool does.
    m_timer.reset();
}

ResourceMonitor* ResourceMonitor::instance()
{
    static ResourceMonitor* monitor = new ResourceMonitor(); // samples until the process ends
    return monitor;
}

// The next wait starts only after a sample is done, so samples cannot overlap, and the time spent
// sampling adds to the period.
void ResourceMonitor::arm()
{
    const auto now = std::chrono::steady_clock::now();
    const auto latest = std::chrono::steady_clock::time_point::max();
    const auto expiry = (latest - now > m_period) ? now + m_period : latest;
    m_timer->timer.expires_at(expiry); // cancels a pending wait
    m_timer->timer.async_wait([this](const boost::system::error_code& error) {
        if (!error) {
            takeSample();
            arm();
        }
    });
}

void ResourceMonitor::takeSample()
{
    const ResourceSample sample = m_sampler->sample();
    if (sample.cpuUsage >= 0) {
        emit normalPeriod(sample.cpuUsage, sample.usedMem, sample.totalMem, sample.currentProcess);
        // The count reaches 5 on the fifth published sample and starts over: at 200 ms, about once
        // a second. Withheld samples do not count.
        if (++m_fastCount > 4) {
            m_fastCount = 0;
            emit longtermPeriod(sample.cpuUsage, sample.usedMem, sample.totalMem);
        }
    }
}

} // namespace Corvane::Media
