/*
 * Hands work to a strand until closed, with one mutex ordering posts against the close.
 */
#include "StrandGate.h"

#include <boost/asio/post.hpp>

#include <utility>

namespace Corvane::Device {

StrandGate::StrandGate(const Strand& strand)
    : m_strand(&strand)
{
}

bool StrandGate::post(std::function<void()> handler)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_strand)
        return false;
    // post only queues, so the handler never runs inside this call with the mutex held.
    boost::asio::post(*m_strand, std::move(handler));
    return true;
}

void StrandGate::close()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    m_strand = nullptr;
}

} // namespace Corvane::Device
