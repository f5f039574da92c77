#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Corvane::Rtsp {

// Reassembly buffer of one depacketiser. The allocation is kept across
// frames; growth is bounded by a maximum frame size so that a peer that never
// ends a frame cannot make us allocate without limit.
class MediaFrame
{
public:
    MediaFrame(size_t initialCapacity, size_t maxSize);

    // False (and nothing appended) when the frame would exceed the maximum.
    bool Append(const uint8_t* bytes, size_t count);
    void Clear() { m_bytes.clear(); }

    const uint8_t* Data() const { return m_bytes.data(); }
    size_t Length() const { return m_bytes.size(); }
    bool Empty() const { return m_bytes.empty(); }
    size_t MaxSize() const { return m_maxSize; }
    void SetMaxSize(size_t maxSize) { m_maxSize = maxSize; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_initialCapacity;
    size_t m_maxSize;
};

} // namespace Corvane::Rtsp
