#pragma once

#include <Monitor/ResourceSampler.h>

#include <deque>
#include <mutex>
#include <utility>

namespace CorvaneTest {

// A resource sampler that gives the samples it was made with in turn, then
// "no reading" (which the monitor does not publish). Safe to read from the
// monitor's thread.
class ScriptedSampler : public Corvane::Media::IResourceSampler
{
public:
    explicit ScriptedSampler(std::deque<Corvane::Media::ResourceSample> samples)
        : m_samples(std::move(samples))
    {
    }
    Corvane::Media::ResourceSample sample() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_samples.empty())
            return Corvane::Media::ResourceSample{-1, 0, 0, 0};
        Corvane::Media::ResourceSample s = m_samples.front();
        m_samples.pop_front();
        return s;
    }

private:
    std::mutex m_mutex;
    std::deque<Corvane::Media::ResourceSample> m_samples;
};

} // namespace CorvaneTest
