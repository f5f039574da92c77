#pragma once

// The way back from a blocking job to its client's strand.
//
// A job on the process-wide blocking pool must not hold the client: if it
// held the last reference, the client would be destroyed on the pool, after
// the io_context of its strand and timers may be gone. The job holds the
// gate instead. The client closes it first thing when it is destroyed, and
// a job posts only while the gate is open and under its lock, so the client
// and its io_context are there while it posts.

#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include <functional>
#include <mutex>

namespace Corvane::Device {

class StrandGate
{
public:
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

    explicit StrandGate(const Strand& strand);
    StrandGate(const StrandGate&) = delete;
    StrandGate& operator=(const StrandGate&) = delete;

    // Posts the handler to the strand; false, and the handler dropped, once
    // the gate is closed.
    bool post(std::function<void()> handler);
    // From then on nothing is posted; waits for a post under way.
    void close();

private:
    std::mutex m_mutex;
    const Strand* m_strand;
};

} // namespace Corvane::Device
