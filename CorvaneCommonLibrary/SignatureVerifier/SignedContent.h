#pragma once

// The signed range of a .kvx file: its bytes without the 256-byte signature
// placeholder. Signing and verification read it the same way.

#include "SignatureVerifier/KvxLayout.h"

#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Corvane {

template <typename Feed, typename KeepGoing>
bool FeedSignedContent(QIODevice& file, int64_t placeholder, Feed feed, KeepGoing keepGoing)
{
    // Large blocks: the block size does not change the digest, only the
    // number of reads.
    constexpr int64_t kBlock = 1 << 20;
    std::vector<char> buffer(static_cast<size_t>(kBlock));
    while (true) {
        if (!keepGoing())
            return false;
        const int64_t position = file.pos();
        int64_t want = kBlock;
        if (position < placeholder)
            want = std::min<int64_t>(want, placeholder - position);
        const qint64 got = file.read(buffer.data(), want);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!feed(buffer.data(), static_cast<size_t>(got)))
            return false;
        if (file.pos() == placeholder && !file.seek(placeholder + Kvx::SignatureSize))
            return false;
    }
}

} // namespace Corvane
