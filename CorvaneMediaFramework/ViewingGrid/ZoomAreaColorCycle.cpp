#include "ZoomAreaColorCycle.h"

namespace Corvane::Media {

int ZoomAreaColorCycle::next()
{
    const int color = m_next;
    m_next = (m_next + 1) % 4;
    return color;
}

} // namespace Corvane::Media
