#include "CoreEventInbox.h"

#include <iterator>
#include <utility>

namespace Corvane::Core {

void CoreEventInbox::take()
{
    m_draining.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Drains run in the order they were posted: the oldest closed one is
    // this one; with none closed, this is the open one, closed now.
    std::uint64_t end = m_pushed;
    if (!m_closedDrainEnds.empty()) {
        end = m_closedDrainEnds.front();
        m_closedDrainEnds.pop_front();
    } else {
        m_open = false;
    }
    const auto count = static_cast<std::size_t>(end - m_taken);
    m_taken = end;
    if (count == m_entries.size()) {
        // The usual case under load: everything. The two queues trade
        // places.
        m_entries.swap(m_draining);
        return;
    }
    const auto last = m_entries.begin() + static_cast<std::ptrdiff_t>(count);
    m_draining.assign(std::make_move_iterator(m_entries.begin()), std::make_move_iterator(last));
    m_entries.erase(m_entries.begin(), last);
}

} // namespace Corvane::Core
