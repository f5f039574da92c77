/*
 * Collects the bytes of one frame in a vector that grows on demand up to a fixed maximum and keeps
 * its memory when cleared.
 */
#include "RtpSource/MediaFrame.h"

#include <algorithm>

namespace Corvane::Rtsp {

MediaFrame::MediaFrame(size_t initialCapacity, size_t maxSize)
    : m_initialCapacity(initialCapacity)
    , m_maxSize(maxSize)
{
}

bool MediaFrame::Append(const uint8_t* bytes, size_t count)
{
    if (count == 0)
        return true;
    if (count > m_maxSize - m_bytes.size())
        return false;
    if (m_bytes.capacity() == 0) // allocated on first use, then kept across frames
        m_bytes.reserve(std::min(m_initialCapacity, m_maxSize));
    // Doubling keeps repeated appends cheap. Capping at m_maxSize still leaves enough room,
    // because the check above has bounded the new size.
    if (m_bytes.size() + count > m_bytes.capacity())
        m_bytes.reserve(std::min(m_maxSize, 2 * m_bytes.size() + count));
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
    return true;
}

} // namespace Corvane::Rtsp
